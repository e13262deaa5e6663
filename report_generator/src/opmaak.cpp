/*
 * Measures, wraps, truncates and capitalises text, and draws the recurring page parts (table
 * header, footer, dashed writing lines, section heads) through the PdfDocument interface. Two
 * width measures exist side by side. One is a rough estimate of half the font size per drawn
 * character, used for wrapping, truncation and centring. The other is the exact Helvetica-Bold
 * width, summed from a per-byte table over the bytes each drawing unit is drawn as. Both walk text
 * through Tekeneenheden, so the byte lengths they return fall on unit boundaries of the source.
 */
#include "report_generator/opmaak.hpp"

#include <fmt/format.h>
#include <unicode/ustring.h>

#include <array>
#include <cstdint>

#include "teksten.hpp"
#include "utf8.hpp"
#include "winansi.hpp"

namespace report_generator {

namespace {

// Estimated width: every drawn character counts half the size, so 12 characters at size 10 give 60
// points.
float breedte_van(std::size_t tekens, float grootte) { return static_cast<float>(tekens) * grootte * 0.5f; }

// Advance widths of Helvetica-Bold in thousandths of the size, by byte of
// WinAnsiEncoding: the standard font's metrics, with which PDF readers draw
// it. The bytes that texts are never drawn as (controls, the gaps of the
// encoding) have the width that the writer gives them.
constexpr std::array<std::uint16_t, 256> HELVETICA_VET{
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584, 278,
    556, 278, 278, 556, 500, 1000, 556, 556, 333, 1000, 667, 333, 1000, 278, 611, 278,
    278, 278, 278, 500, 500, 350, 556, 1000, 333, 1000, 556, 333, 944, 278, 500, 667,
    278, 333, 556, 556, 556, 556, 280, 556, 333, 737, 370, 556, 584, 278, 737, 333,
    400, 584, 333, 333, 333, 611, 556, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    722, 722, 722, 722, 722, 722, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 556, 556, 556, 556, 556, 278, 278, 278, 278,
    611, 611, 611, 611, 611, 611, 611, 584, 611, 611, 611, 611, 611, 556, 611, 556,
};

std::uint64_t vette_duizendsten(std::string_view winansi) {
    std::uint64_t som = 0;
    // The byte is cast to unsigned char first, so bytes above 127 index the upper half of the
    // table instead of going negative.
    for (const char b : winansi) som += HELVETICA_VET[static_cast<unsigned char>(b)];
    return som;
}

float uit_duizendsten(std::uint64_t duizendsten, float grootte) {
    // Converts thousandths of the size to points in double: 556 thousandths at size 9 give 5.004.
    return static_cast<float>(static_cast<double>(duizendsten) * grootte / 1000.0);
}

}  // namespace

Laag nieuwe_pagina(PdfDocument& document, std::uint32_t& paginanummer) {
    const Laag laag = document.voeg_pagina_toe(PAGINA_BREEDTE, PAGINA_HOOGTE, LAAG_NAAM);
    // The caller's counter is advanced here, so every new page raises the number the footer
    // prints.
    ++paginanummer;
    return laag;
}

std::expected<Lettertypen, std::string> laad_fonts(PdfDocument& document) {
    auto regulier = document.laad_lettertype(FONT_REGULIER);
    // The regular font is loaded first; if it fails, the bold one is not tried, and the error text
    // goes into the shared font-loading message.
    if (!regulier) return std::unexpected(fmt::format(teksten::font_laden_mislukt, regulier.error()));
    auto vet = document.laad_lettertype(FONT_VET);
    if (!vet) return std::unexpected(fmt::format(teksten::font_laden_mislukt, vet.error()));
    return Lettertypen{std::move(*regulier), std::move(*vet)};
}

void teken_tekst(PdfDocument& document, Laag laag, std::string_view tekst, float grootte, float x, float y,
                 const Lettertype& lettertype, Kleur kleur) {
    document.plaats_tekst(laag, tekst, grootte, x, y, lettertype, kleur);
}

float geschatte_breedte(std::string_view tekst, float grootte) {
    return breedte_van(getekende_lengte(tekst), grootte);
}

float vette_breedte(std::string_view tekst, float grootte) {
    std::uint64_t duizendsten = 0;
    // Sums the bold widths of the bytes each unit is drawn as, then converts once at the end, so
    // rounding does not pile up across units.
    Tekeneenheden eenheden(tekst);
    while (eenheden.volgende()) duizendsten += vette_duizendsten(eenheden.getekend());
    return uit_duizendsten(duizendsten, grootte);
}

std::size_t vet_passende_lengte(std::string_view tekst, float max_breedte, float grootte) {
    std::uint64_t duizendsten = 0;
    std::size_t lengte = 0;
    Tekeneenheden eenheden(tekst);
    while (eenheden.volgende()) {
        duizendsten += vette_duizendsten(eenheden.getekend());
        // Stops at the first unit that pushes the width past the limit. lengte then still holds
        // the byte end of the last unit that fit, or 0 if the first unit is already too wide.
        if (uit_duizendsten(duizendsten, grootte) > max_breedte) break;
        lengte = eenheden.begin() + eenheden.bron().size();
    }
    return lengte;
}

// Splits on characters that utf8::is_witruimte accepts, so runs of whitespace and leading or
// trailing whitespace yield no empty words. The views point into tekst, which must outlive the
// result.
std::vector<std::string_view> woorden(std::string_view tekst) {
    std::vector<std::string_view> uit;
    std::size_t begin = 0;
    bool in_woord = false;
    Tekeneenheden eenheden(tekst);
    while (eenheden.volgende()) {
        const bool wit = utf8::is_witruimte(eenheden.teken());
        if (wit && in_woord) uit.push_back(tekst.substr(begin, eenheden.begin() - begin));
        if (!wit && !in_woord) begin = eenheden.begin();
        in_woord = !wit;
    }
    if (in_woord) uit.push_back(tekst.substr(begin));
    return uit;
}

std::vector<std::string> wrap_tekst(std::string_view tekst, float max_breedte, float grootte) {
    std::vector<std::string> regels;
    std::string regel;
    std::size_t regel_tekens = 0;
    for (const std::string_view woord : woorden(tekst)) {
        const std::size_t woord_tekens = getekende_lengte(woord);
        // The candidate length counts one character for the joining space. At size 10 and width
        // 50, ten characters fit: "abcd efgh" is 9 and stays on one line, while adding "ij" makes
        // 12 and starts a new line.
        const std::size_t kandidaat = regel.empty() ? woord_tekens : regel_tekens + 1 + woord_tekens;
        // A word too long for an empty line is still placed on it whole. Words are never broken,
        // and the original whitespace collapses to single spaces.
        if (breedte_van(kandidaat, grootte) > max_breedte && !regel.empty()) {
            regels.push_back(std::move(regel));
            regel.assign(woord);
            regel_tekens = woord_tekens;
        } else {
            if (!regel.empty()) regel += ' ';
            regel += woord;
            regel_tekens = kandidaat;
        }
    }
    if (!regel.empty()) regels.push_back(std::move(regel));
    return regels;
}

std::string kap_af(std::string_view tekst, float max_breedte) {
    constexpr float grootte = 8.5f;
    // The size is fixed at the table's 8.5 points, so each estimated character is 4.25 wide and a
    // limit of 59 admits 13.
    if (geschatte_breedte(tekst, grootte) <= max_breedte) return std::string(tekst);
    static const std::size_t beletsel = getekende_lengte(teksten::beletselteken);
    // Whole drawing units, as many as fit with the ellipsis.
    std::size_t tekens = 0, lengte = 0;
    Tekeneenheden eenheden(tekst);
    while (eenheden.volgende()) {
        const std::size_t n = eenheden.getekend().size();
        // The ellipsis's length is reserved in every check, so the result with it appended stays
        // within the limit. If not even the first unit fits, only the ellipsis is returned.
        if (breedte_van(tekens + n + beletsel, grootte) > max_breedte) break;
        tekens += n;
        lengte = eenheden.begin() + eenheden.bron().size();
    }
    std::string uit;
    uit.reserve(lengte + teksten::beletselteken.size());
    uit.append(tekst.substr(0, lengte));
    uit += teksten::beletselteken;
    return uit;
}

std::string hoofdletter(std::string_view tekst) {
    if (tekst.empty()) return {};
    std::size_t lengte;
    const char32_t c = utf8::decodeer(tekst, 0, lengte);
    // Text that does not start with valid UTF-8 is returned unchanged, as is any text on a later
    // ICU failure.
    if (c == utf8::ongeldig) return std::string(tekst);

    UChar invoer[2] = {};
    int32_t invoer_lengte = 0;
    UBool fout_in_invoer = false;
    U16_APPEND(invoer, invoer_lengte, 2, static_cast<UChar32>(c), fout_in_invoer);
    UChar groot[16];
    UErrorCode status = U_ZERO_ERROR;
    // Upper-cases with ICU's root locale. One code point can become several, such as a sharp s
    // turning into two capitals, hence room for 16 units.
    const int32_t groot_lengte = u_strToUpper(groot, 16, invoer, invoer_lengte, "", &status);
    if (U_FAILURE(status) || fout_in_invoer) return std::string(tekst);

    char utf8_groot[64];
    int32_t utf8_lengte = 0;
    u_strToUTF8(utf8_groot, sizeof utf8_groot, &utf8_lengte, groot, groot_lengte, &status);
    if (U_FAILURE(status)) return std::string(tekst);
    std::string uit(utf8_groot, static_cast<std::size_t>(utf8_lengte));
    // Only the first code point changes; the remaining bytes are appended as they were.
    uit += tekst.substr(lengte);
    return uit;
}

float teken_tabelkop(PdfDocument& document, Laag laag, const Lettertype& vet, float y) {
    document.vul_rechthoek(laag, Rechthoek{MARGE_LINKS, y - 20, RAND_RECHTS, y}, KLEUR_KOP);
    const float basislijn = y - 13;
    teken_tekst(document, laag, teksten::kolom_artikel, 9, 59, basislijn, vet, KLEUR_WIT);
    teken_tekst(document, laag, teksten::kolom_titel, 9, 124, basislijn, vet, KLEUR_WIT);
    teken_tekst(document, laag, teksten::kolom_status, 9, 324, basislijn, vet, KLEUR_WIT);
    teken_tekst(document, laag, teksten::kolom_risico, 9, 394, basislijn, vet, KLEUR_WIT);
    // Returns the bottom of the 20-point band, so rows start directly under it. The column x
    // positions match the cells that teken_bevindingen draws.
    return y - 20;
}

void teken_voettekst(PdfDocument& document, Laag laag, const Lettertype& regulier, std::uint32_t paginanummer) {
    document.trek_lijn(laag, MARGE_LINKS, 71, RAND_RECHTS, 71, KLEUR_GRIJS, 0.5f);
    teken_tekst(document, laag, teksten::voettekst, 7, MARGE_LINKS, 61, regulier, KLEUR_GRIJS);
    const std::string nummer = fmt::format(teksten::pagina, paginanummer);
    teken_tekst(document, laag, nummer, 7, RAND_RECHTS - geschatte_breedte(nummer, 7), 61, regulier, KLEUR_GRIJS);
}

void teken_schrijflijn(PdfDocument& document, Laag laag, float x, float y, float breedte) {
    document.zet_streeppatroon(laag, Streeppatroon{1, 2, 0});
    document.trek_lijn(laag, x, y, x + breedte, y, KLEUR_GRIJS, 0.5f);
    // Clearing the pattern afterwards keeps later lines on the layer solid.
    document.zet_streeppatroon(laag, std::nullopt);
}

void teken_sectiekop(PdfDocument& document, Laag laag, const Lettertype& vet, std::string_view tekst) {
    teken_tekst(document, laag, tekst, 18, MARGE_LINKS, 768, vet, KLEUR_KOP);
}

}  // namespace report_generator
