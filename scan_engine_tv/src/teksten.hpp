// The rule engine's own messages, in one place.
#pragma once

#include <string_view>

namespace scan_engine_tv::teksten {

// {} is the rule's rule_id.
inline constexpr std::string_view geen_geldig_koppelveld =
    "Regel {} heeft geen geldig koppelveld: precies één van gekoppeld_veld of vereist_document_type is vereist";

}  // namespace scan_engine_tv::teksten
