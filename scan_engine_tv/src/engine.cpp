/*
 * Turns scan modes and scan failures into text: a mode is appended to the caller's string, and any
 * mode but Triveld is written as TriveldMetDocumentcontrole. A failure's kind yields its own enum
 * name.
 */
#include "scan_engine_tv/engine.hpp"

namespace scan_engine_tv {

void beschrijf_scanmodus(ScanModus modus, std::string& uit) {
    uit += modus == ScanModus::Triveld ? "Triveld" : "TriveldMetDocumentcontrole";
}

std::string_view ScanFout::naam() const {
    switch (soort) {
        case Soort::RulesetLaadfout: return "RulesetLaadfout";
        case Soort::ParametersLaadfout: return "ParametersLaadfout";
        case Soort::OngekendeSyntax: return "OngekendeSyntax";
        case Soort::PadOnbereikbaar: return "PadOnbereikbaar";
        case Soort::Geannuleerd: return "Geannuleerd";
    }
    // Reached only for a value outside the listed kinds, which gets an empty name.
    return "";
}

}  // namespace scan_engine_tv
