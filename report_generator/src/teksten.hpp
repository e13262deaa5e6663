// The report's fixed texts, in one place (internal).
#pragma once

#include <string_view>

namespace report_generator::teksten {

// Product name as a plain string; nothing else in this header refers to it.
inline constexpr std::string_view productnaam = "Morvane ZYL Triveld";
// The ellipsis character in UTF-8. The table in winansi.cpp maps it to the single byte 0x85, so it
// is drawn as one character.
inline constexpr std::string_view beletselteken = "\u2026";

// errors
inline constexpr std::string_view font_laden_mislukt = "Font laden mislukt: {}";
// Error texts are format strings whose {} takes the failure's own text. The one above gives "Font
// laden mislukt: geen vet" when the bold font fails.
inline constexpr std::string_view pdf_opslaan_mislukt = "PDF opslaan mislukt: {}";
inline constexpr std::string_view buffer_flush_mislukt = "Buffer flush mislukt: {}";

// frame
inline constexpr std::string_view kolom_artikel = "Artikel";
inline constexpr std::string_view kolom_titel = "Titel";
inline constexpr std::string_view kolom_status = "Status";
inline constexpr std::string_view kolom_risico = "Risico";
// Drawn at 7 pt from x 56 at y 61, left of the page number and below the footer rule.
inline constexpr std::string_view voettekst =
    "Dit rapport is een risico-indicatie, geen juridisch bindend advies. Raadpleeg een gespecialiseerd jurist bij "
    "twijfel.";
// Right-aligned to x 539 by its estimated width at 7 pt (3.5 points per character). "Pagina 10" is
// 9 characters, 31.5 points wide, so it starts at 507.5. "Pagina 2" starts at 511.
inline constexpr std::string_view pagina = "Pagina {}";

// cover
inline constexpr std::string_view scan_uitgevoerd_voor = "Scan uitgevoerd voor:";
inline constexpr std::string_view scan_id = "Scan-ID: {}";
inline constexpr std::string_view datum = "Datum: {}";
inline constexpr std::string_view uitgevoerd_door = "Uitgevoerd door: {}";
inline constexpr std::string_view logo_bestandsnaam = "morvane_logo_transparent.png";
// Ends in its own newline and has one placeholder.
inline constexpr std::string_view logo_regel = "[report_generator] voorblad-logo: {}\n";
inline constexpr std::string_view logo_geladen = "geladen van schijf";
inline constexpr std::string_view logo_niet_gevonden = "niet gevonden, lege ruimte getoond";

// summary
inline constexpr std::string_view samenvatting = "Samenvatting";
// Rounds to whole percent. For example, 50.0 gives "50%".
inline constexpr std::string_view conformiteit = "Conformiteit: {:.0f}%";
inline constexpr std::string_view hoog_risico = "Hoog risico: {}";
inline constexpr std::string_view midden_risico = "Midden risico: {}";
inline constexpr std::string_view laag_risico = "Laag risico: {}";
inline constexpr std::string_view top_bevindingen = "Top bevindingen";
inline constexpr std::string_view top_regel = "{} | {}";

// findings table
inline constexpr std::string_view bevindingen_per_artikel = "Bevindingen per artikel";
inline constexpr std::string_view label_bevinding = "Bevinding: ";
inline constexpr std::string_view label_aanbeveling = "Aanbeveling: ";

// action list
inline constexpr std::string_view actielijst = "Actielijst";
inline constexpr std::string_view actielijst_inleiding =
    "De onderstaande punten vereisen directe actie. Verwerk deze lijst als werkdocument.";
// Three fields: a number, then two texts separated by a bar, as in "1. A | B".
inline constexpr std::string_view actie_titel = "{}. {} | {}";
inline constexpr std::string_view afgehandeld_op = "Afgehandeld op: ";
inline constexpr std::string_view naam = "Naam: ";

}  // namespace report_generator::teksten
