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

// The metrics line of a completed run.
inline constexpr std::string_view metrics_regel =
    "[SCAN-METRICS] doorlooptijd_seconden={:.3f} totaal_regels={} veldregels={} documentregels={} scan_modus={}\n";

}  // namespace scan_engine_tv::teksten

namespace scan_engine_tv::teksten {

// A document path that names no regular file: what follows "<path>: ".
inline constexpr std::string_view geen_gewoon_bestand = "geen gewoon bestand";
inline constexpr std::string_view geen_bestand_maar_fifo = "geen gewoon bestand maar een named pipe (FIFO)";
inline constexpr std::string_view geen_bestand_maar_tekenapparaat =
    "geen gewoon bestand maar een apparaatbestand (character device)";
inline constexpr std::string_view geen_bestand_maar_blokapparaat =
    "geen gewoon bestand maar een apparaatbestand (block device)";
inline constexpr std::string_view geen_bestand_maar_socket = "geen gewoon bestand maar een socket";

}  // namespace scan_engine_tv::teksten
