// The rule engine's own messages, in one place.
#pragma once

#include <string_view>

namespace scan_engine_tv::teksten {

// {} is the rule's rule_id.
inline constexpr std::string_view geen_geldig_koppelveld =
    "Regel {} heeft geen geldig koppelveld: precies één van gekoppeld_veld of vereist_document_type is vereist";

}  // namespace scan_engine_tv::teksten

namespace scan_engine_tv::teksten {

// Failures of a check expression; {} as each says.
inline constexpr std::string_view geen_array = "Veld {} is geen array";                // the for-each path
inline constexpr std::string_view onbekende_parameter = "Onbekende parameter: {}";     // the name in braces
inline constexpr std::string_view geen_geldige_datum = "Geen geldige datum in veld {}: {}";  // path, value
inline constexpr std::string_view datumberekening_mislukt = "Datumberekening mislukt";

// A run ended by an exception (out of memory, a throwing callback); {} is
// its text.
inline constexpr std::string_view scan_afgebroken = "Scan afgebroken: {}";

// The metrics line of a completed run.
inline constexpr std::string_view metrics_regel =
    "[SCAN-METRICS] doorlooptijd_seconden={:.3f} totaal_regels={} veldregels={} documentregels={} scan_modus={}\n";

}  // namespace scan_engine_tv::teksten
