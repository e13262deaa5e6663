// The frame of the report: colours, layout constants and the small drawing
// toolkit that every section uses. Positions and sizes are points on an A4
// page, origin bottom-left; a text is placed by the start of its baseline.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "report_generator/pdf_document.hpp"

namespace report_generator {

inline constexpr Kleur KLEUR_VOORBLAD{0.051f, 0.059f, 0.102f};
inline constexpr Kleur KLEUR_WIT{1.000f, 1.000f, 1.000f};
inline constexpr Kleur KLEUR_GRIJS{0.533f, 0.529f, 0.502f};
inline constexpr Kleur KLEUR_ACCENT{0.114f, 0.620f, 0.459f};
inline constexpr Kleur KLEUR_KOP{0.235f, 0.204f, 0.537f};
inline constexpr Kleur KLEUR_TEKST{0.102f, 0.102f, 0.102f};
inline constexpr Kleur KLEUR_HOOG{0.753f, 0.224f, 0.169f};
inline constexpr Kleur KLEUR_MIDDEN{0.729f, 0.459f, 0.090f};
inline constexpr Kleur KLEUR_LAAG{0.231f, 0.427f, 0.067f};
inline constexpr Kleur KLEUR_HOOG_LICHT{0.992f, 0.925f, 0.918f};
inline constexpr Kleur KLEUR_MIDDEN_LICHT{0.980f, 0.933f, 0.855f};
inline constexpr Kleur KLEUR_LAAG_LICHT{0.918f, 0.953f, 0.871f};
inline constexpr Kleur KLEUR_RIJ_ONEVEN{0.961f, 0.961f, 0.961f};

inline constexpr float PAGINA_BREEDTE = 595;
inline constexpr float PAGINA_HOOGTE = 842;
inline constexpr float MARGE_LINKS = 56;
inline constexpr float RAND_RECHTS = 539;
inline constexpr float ONDERGRENS = 81;
inline constexpr float BOVENGRENS_VERVOLG = 786;

inline constexpr std::string_view LAAG_NAAM = "Laag 1";
inline constexpr std::string_view FONT_REGULIER = "Helvetica";
inline constexpr std::string_view FONT_VET = "Helvetica-Bold";

struct Lettertypen {
    Lettertype regulier;
    Lettertype vet;
};

// What a section draws with: the document, the shared page counter, the
// layer of the page being drawn, the section's fonts and its current y.
struct Tekenstaat {
    PdfDocument& document;
    std::uint32_t& paginanummer;
    Laag laag;
    Lettertypen fonts;
    float y = 0;
};

// Appends an A4 page with its layer "Laag 1", counts it, returns the layer.
Laag nieuwe_pagina(PdfDocument& document, std::uint32_t& paginanummer);

// "Helvetica" then "Helvetica-Bold"; error "Font laden mislukt: {}".
std::expected<Lettertypen, std::string> laad_fonts(PdfDocument& document);

void teken_tekst(PdfDocument& document, Laag laag, std::string_view tekst, float grootte, float x, float y,
                 const Lettertype& lettertype, Kleur kleur);

// Characters as drawn (in the fonts' encoding: "Ĳ" is drawn as "IJ", a
// combining mark with its letter) × size × 0.5: the measure of text width
// everywhere but for the organisation name on the cover.
float geschatte_breedte(std::string_view tekst, float grootte);

// The width of the text in the bold font by that font's own advance widths
// (Helvetica-Bold's metrics, of the characters as drawn). The cover measures
// the organisation name with it: capitals and wide letters run well past the
// estimate, and a long name must really fit the page.
float vette_breedte(std::string_view tekst, float grootte);

// The byte length of the longest start of the text, in whole drawing units,
// that is no wider than max_breedte by vette_breedte.
std::size_t vet_passende_lengte(std::string_view tekst, float max_breedte, float grootte);

// The words of the text: the runs between White_Space, by drawing unit (so
// that a combining mark stays with its letter).
std::vector<std::string_view> woorden(std::string_view tekst);

// Greedy word wrap by the width estimate; words split at White_Space runs.
std::vector<std::string> wrap_tekst(std::string_view tekst, float max_breedte, float grootte);

// The text cut to max_breedte at 8.5 pt with a trailing "…".
std::string kap_af(std::string_view tekst, float max_breedte);

// The first character by its full Unicode upper-case mapping.
std::string hoofdletter(std::string_view tekst);

// Header band of the findings table with its top at y; returns y − 20.
float teken_tabelkop(PdfDocument& document, Laag laag, const Lettertype& vet, float y);

void teken_voettekst(PdfDocument& document, Laag laag, const Lettertype& regulier, std::uint32_t paginanummer);

// A dotted writing line from (x, y), `breedte` long; the dash is solid again after it.
void teken_schrijflijn(PdfDocument& document, Laag laag, float x, float y, float breedte);

// A section heading: bold 18 pt in KLEUR_KOP at (56, 768).
void teken_sectiekop(PdfDocument& document, Laag laag, const Lettertype& vet, std::string_view tekst);

// The page-break rule: a unit of height h at y does not fit above ONDERGRENS.
inline bool past_niet(float y, float h) { return y - h < ONDERGRENS; }

}  // namespace report_generator
