/*
 * Draws the four report sections onto pages through a Tekenstaat, which carries the document, the
 * current layer, the page number, the fonts and the vertical position. The cover lays out the
 * organisation name in one or two centred lines, and the summary prints its counts at fixed
 * positions. The findings table and the action list flow downward from 746. Whenever past_niet
 * reports that the next piece does not fit, they close the page with its footer and continue at
 * BOVENGRENS_VERVOLG on a new one. Colours follow the status and risk strings, with fallbacks for
 * other values.
 */
#include <fmt/format.h>

#include "report_generator/secties.hpp"
#include "teksten.hpp"
#include "utf8.hpp"
#include "winansi.hpp"

namespace report_generator {

namespace {

float gecentreerd(std::string_view tekst, float grootte) {
    // Centres by the estimated width, so a text wider than the page gets a negative x.
    return (PAGINA_BREEDTE - geschatte_breedte(tekst, grootte)) * 0.5f;
}

bool heeft_inhoud(std::string_view tekst) {
    bool inhoud = false;
    utf8::voor_elk_teken(tekst, [&](char32_t c, std::string_view) {
        inhoud = !utf8::is_witruimte(c);
        // Returning false at the first non-whitespace character ends the walk with inhoud true;
        // text with only whitespace leaves it false.
        return !inhoud;
    });
    return inhoud;
}

struct Blokkleuren {
    Kleur achtergrond;
    Kleur balk;
};

// Risk decides first. A finding whose risk is none of the three takes the middle colours when its
// status is "deels" and the low colours otherwise.
Blokkleuren blokkleuren(const RapportBevinding& b) {
    if (b.risico == "hoog") return {KLEUR_HOOG_LICHT, KLEUR_HOOG};
    if (b.risico == "midden") return {KLEUR_MIDDEN_LICHT, KLEUR_MIDDEN};
    if (b.risico == "laag") return {KLEUR_LAAG_LICHT, KLEUR_LAAG};
    if (b.status == "deels") return {KLEUR_MIDDEN_LICHT, KLEUR_MIDDEN};
    return {KLEUR_LAAG_LICHT, KLEUR_LAAG};
}

Kleur statuskleur(std::string_view status) {
    if (status == "goed") return KLEUR_LAAG;
    if (status == "deels") return KLEUR_MIDDEN;
    if (status == "verkeerd") return KLEUR_HOOG;
    return KLEUR_TEKST;
}

Kleur risicokleur(std::string_view risico) {
    if (risico == "hoog") return KLEUR_HOOG;
    if (risico == "midden") return KLEUR_MIDDEN;
    if (risico == "laag") return KLEUR_LAAG;
    return KLEUR_TEKST;
}

// The organisation name on the cover, measured by the bold font's own widths
// so that it really stands between the margins. The name that does so at
// NAAM_GROOTTE where the estimate centres it is drawn there; any other is
// centred by its width, on one line as large as fits in steps of half a
// point down to NAAM_KLEINSTE (long Dutch foundation names reach 70
// characters and more), and below that on two lines at NAAM_KLEINSTE.
constexpr float NAAM_GROOTTE = 16, NAAM_KLEINSTE = 12, NAAM_STAP = 0.5f, NAAM_REGELAFSTAND = 15;
constexpr float NAAM_BREEDTE = RAND_RECHTS - MARGE_LINKS;

struct Naamregel {
    std::string tekst;
    float x;
};

struct Naamopmaak {
    float grootte;
    std::vector<Naamregel> regels;
};

Naamregel midden_op_de_pagina(std::string tekst, float grootte) {
    const float x = (PAGINA_BREEDTE - vette_breedte(tekst, grootte)) * 0.5f;
    return {std::move(tekst), x};
}

Naamopmaak naam_opmaak(const std::string& naam) {
    const float x = gecentreerd(naam, NAAM_GROOTTE);
    // A name that the estimate centres within the margins, and that also fits there by its bold
    // width, keeps the estimate's x.
    if (x >= MARGE_LINKS && x + vette_breedte(naam, NAAM_GROOTTE) <= RAND_RECHTS)
        return {NAAM_GROOTTE, {{naam, x}}};
    // Tries the sizes 16, 15.5 and so on down to 12, nine in all; halves are exact in float, so 12
    // is reached.
    for (float grootte = NAAM_GROOTTE; grootte >= NAAM_KLEINSTE; grootte -= NAAM_STAP)
        if (vette_breedte(naam, grootte) <= NAAM_BREEDTE) return {grootte, {midden_op_de_pagina(naam, grootte)}};

    // Two lines: the first holds the words that fit (a first word longer than
    // the line is broken where the line is full), the second the rest, cut
    // off with "…" where it does not fit.
    constexpr float grootte = NAAM_KLEINSTE;
    const auto w = woorden(naam);
    // A name made only of whitespace gives no lines.
    if (w.empty()) return {grootte, {}};
    std::string eerste, rest;
    std::size_t i = 0;
    for (; i < w.size(); ++i) {
        std::string kandidaat = eerste.empty() ? std::string(w[i]) : eerste + ' ' + std::string(w[i]);
        // Words are added while the bold width of the joined line stays within NAAM_BREEDTE; the
        // loop leaves i at the first word that did not fit.
        if (vette_breedte(kandidaat, grootte) > NAAM_BREEDTE) break;
        eerste = std::move(kandidaat);
    }
    if (eerste.empty()) {
        // Breaks the overlong first word after the last whole unit that fits; the rest of that
        // word leads the second line.
        std::size_t past = vet_passende_lengte(w[0], NAAM_BREEDTE, grootte);
        if (past == 0) {  // not even one character fits: it stands alone
            Tekeneenheden eenheid(w[0]);
            eenheid.volgende();
            past = eenheid.bron().size();
        }
        eerste = w[0].substr(0, past);
        rest = w[0].substr(past);
        i = 1;
    }
    // The remaining words are joined with single spaces, whatever whitespace stood between them.
    for (; i < w.size(); ++i) {
        if (!rest.empty()) rest += ' ';
        rest += w[i];
    }
    Naamopmaak uit{grootte, {midden_op_de_pagina(std::move(eerste), grootte)}};
    if (rest.empty()) return uit;
    if (vette_breedte(rest, grootte) > NAAM_BREEDTE) {
        const float beletsel = vette_breedte(teksten::beletselteken, grootte);
        // Room for the ellipsis is held back, and the cut falls after a whole drawing unit.
        rest.resize(vet_passende_lengte(rest, NAAM_BREEDTE - beletsel, grootte));
        rest += teksten::beletselteken;
    }
    uit.regels.push_back(midden_op_de_pagina(std::move(rest), grootte));
    return uit;
}

}  // namespace

// ------------------------------------------------------------ cover

void teken_voorblad(Tekenstaat& s, const RapportModel& model, const LogoKandidaten& kandidaten) {
    auto& doc = s.document;
    doc.vul_rechthoek(s.laag, Rechthoek{0, 0, PAGINA_BREEDTE, PAGINA_HOOGTE}, KLEUR_VOORBLAD);
    teken_tekst(doc, s.laag, teksten::productnaam, 20, gecentreerd(teksten::productnaam, 20), 746, s.fonts.vet,
                KLEUR_WIT);
    plaats_logo(doc, s.laag, kandidaten);
    teken_tekst(doc, s.laag, teksten::scan_uitgevoerd_voor, 11, gecentreerd(teksten::scan_uitgevoerd_voor, 11), 290,
                s.fonts.regulier, KLEUR_GRIJS);
    const Naamopmaak naam = naam_opmaak(model.organisatie_naam);
    // The first name line's baseline is 270, and each further line sits 15 points lower.
    float naam_y = 270;
    for (const auto& regel : naam.regels) {
        teken_tekst(doc, s.laag, regel.tekst, naam.grootte, regel.x, naam_y, s.fonts.vet, KLEUR_ACCENT);
        naam_y -= NAAM_REGELAFSTAND;
    }
    teken_tekst(doc, s.laag, fmt::format(teksten::scan_id, model.scan_id), 7, MARGE_LINKS, 100, s.fonts.regulier,
                KLEUR_GRIJS);
    teken_tekst(doc, s.laag, fmt::format(teksten::datum, model.datum), 7, MARGE_LINKS, 86, s.fonts.regulier,
                KLEUR_GRIJS);
    teken_tekst(doc, s.laag, fmt::format(teksten::uitgevoerd_door, model.uitgevoerd_door), 7, MARGE_LINKS, 72,
                s.fonts.regulier, KLEUR_GRIJS);
}

void teken_voorblad(Tekenstaat& staat, const RapportModel& model) {
    teken_voorblad(staat, model, standaard_logo_kandidaten());
}

// ------------------------------------------------------------ summary

void teken_samenvatting(Tekenstaat& s, const RapportModel& model) {
    auto& doc = s.document;
    teken_sectiekop(doc, s.laag, s.fonts.vet, teksten::samenvatting);
    teken_tekst(doc, s.laag, fmt::format(teksten::conformiteit, model.conformiteit), 12, MARGE_LINKS, 742,
                s.fonts.regulier, KLEUR_TEKST);
    teken_tekst(doc, s.laag, fmt::format(teksten::hoog_risico, model.hoog), 11, MARGE_LINKS, 720, s.fonts.regulier,
                KLEUR_HOOG);
    teken_tekst(doc, s.laag, fmt::format(teksten::midden_risico, model.midden), 11, MARGE_LINKS, 704,
                s.fonts.regulier, KLEUR_MIDDEN);
    teken_tekst(doc, s.laag, fmt::format(teksten::laag_risico, model.laag), 11, MARGE_LINKS, 688, s.fonts.regulier,
                KLEUR_LAAG);
    teken_tekst(doc, s.laag, teksten::top_bevindingen, 14, MARGE_LINKS, 660, s.fonts.vet, KLEUR_KOP);
    // Each top finding sits 15 points below the previous one: 640, 625 and 610 for three.
    for (std::size_t i = 0; i < model.top_bevindingen.size(); ++i) {
        const auto& b = model.top_bevindingen[i];
        teken_tekst(doc, s.laag, fmt::format(teksten::top_regel, b.artikel, b.titel), 10, MARGE_LINKS,
                    640.0f - 15.0f * static_cast<float>(i), s.fonts.vet, KLEUR_TEKST);
    }
    teken_voettekst(doc, s.laag, s.fonts.regulier, s.paginanummer);
}

// ------------------------------------------------------------ findings table

Detailregels detailregels(const RapportBevinding& bevinding) {
    const bool e = heeft_inhoud(bevinding.toelichting);
    const bool a = heeft_inhoud(bevinding.aanbeveling);
    // With both texts filled, each gets its own line cut to 468 points, in a 36-point block with
    // 11.5-point spacing.
    if (e && a) {
        return Detailregels{{kap_af(std::string(teksten::label_bevinding) + bevinding.toelichting, 468),
                             kap_af(std::string(teksten::label_aanbeveling) + bevinding.aanbeveling, 468)},
                            36,
                            11.5f};
    }
    // The recommendation is shown alone only when the explanation is blank and the recommendation
    // is not. In every other case the explanation is used, with its label even when it is blank.
    const std::string tekst = !e && a ? std::string(teksten::label_aanbeveling) + bevinding.aanbeveling
                                      : std::string(teksten::label_bevinding) + bevinding.toelichting;
    // Fewer than 81 drawn characters fit on one line, in an 18-point block.
    if (getekende_lengte(tekst) < 81) return Detailregels{{tekst}, 18, 10};

    // The last U+0020 among the first 81 characters as drawn; both labels end in one.
    std::size_t splits = 0, na_splits = 0;
    std::size_t teken = 0;
    Tekeneenheden eenheden(tekst);
    // Walks units until more than 80 drawn characters have passed. In a 120-character text drawn
    // one byte per character, with spaces at 70 and 85, the split falls at 70: the first line ends
    // before it and the second, which is not cut, starts after it.
    while (teken <= 80 && eenheden.volgende()) {
        if (eenheden.teken() == U' ') {
            splits = eenheden.begin();
            na_splits = splits + eenheden.bron().size();
        }
        teken += eenheden.getekend().size();
    }
    // A two-line block is 28 points high, with 10-point spacing.
    return Detailregels{{tekst.substr(0, splits), tekst.substr(na_splits)}, 28, 10};
}

void teken_bevindingen(Tekenstaat& s, const RapportModel& model) {
    auto& doc = s.document;
    teken_sectiekop(doc, s.laag, s.fonts.vet, teksten::bevindingen_per_artikel);
    s.y = teken_tabelkop(doc, s.laag, s.fonts.vet, 746);
    // k alternates the row shading and keeps counting across pages.
    std::uint64_t k = 0;
    for (const auto& b : model.alle_bevindingen) {
        const bool goed = b.status == "goed";
        std::optional<Detailregels> detail;
        if (!goed) detail = detailregels(b);
        // A finding's row and its detail block are measured together, so they move to a new page
        // together.
        const float h = 20 + (detail ? detail->blokhoogte : 0);
        if (past_niet(s.y, h)) {
            teken_voettekst(doc, s.laag, s.fonts.regulier, s.paginanummer);
            s.laag = nieuwe_pagina(doc, s.paginanummer);
            s.y = teken_tabelkop(doc, s.laag, s.fonts.vet, BOVENGRENS_VERVOLG);
        }
        doc.vul_rechthoek(s.laag, Rechthoek{MARGE_LINKS, s.y - 20, RAND_RECHTS, s.y},
                          k % 2 == 0 ? KLEUR_WIT : KLEUR_RIJ_ONEVEN);
        const float basislijn = s.y - 13;
        // Article and title are cut to their column widths, 59 and 194 points, so they stay clear
        // of the next column.
        teken_tekst(doc, s.laag, kap_af(b.artikel, 59), 8.5f, 59, basislijn, s.fonts.regulier, KLEUR_TEKST);
        teken_tekst(doc, s.laag, kap_af(b.titel, 194), 8.5f, 124, basislijn, s.fonts.regulier, KLEUR_TEKST);
        teken_tekst(doc, s.laag, hoofdletter(b.status), 8.5f, 324, basislijn, s.fonts.regulier, statuskleur(b.status));
        teken_tekst(doc, s.laag, hoofdletter(b.risico), 8.5f, 394, basislijn, s.fonts.regulier, risicokleur(b.risico));
        ++k;
        if (!detail) {
            s.y -= 20;
            continue;
        }
        const float t = s.y - 20;
        const float onder = t - detail->blokhoogte;
        const Blokkleuren kleuren = blokkleuren(b);
        doc.vul_rechthoek(s.laag, Rechthoek{MARGE_LINKS, onder, RAND_RECHTS, t}, kleuren.achtergrond);
        // The coloured bar covers the left edge up to x 59, drawn over the block's background.
        doc.vul_rechthoek(s.laag, Rechthoek{MARGE_LINKS, onder, 59, t}, kleuren.balk);
        float regel_y = t - 12;
        for (const auto& regel : detail->regels) {
            teken_tekst(doc, s.laag, regel, 8.5f, 65, regel_y, s.fonts.regulier, KLEUR_TEKST);
            regel_y -= detail->regelhoogte;
        }
        s.y = onder;
    }
    teken_voettekst(doc, s.laag, s.fonts.regulier, s.paginanummer);
}

// ------------------------------------------------------------ action list

void teken_actielijst(Tekenstaat& s, const RapportModel& model) {
    auto& doc = s.document;
    teken_sectiekop(doc, s.laag, s.fonts.vet, teksten::actielijst);
    s.y = 746;
    // The introduction wraps at 483 points with 13-point lines, followed by an extra 12-point gap.
    for (const auto& regel : wrap_tekst(teksten::actielijst_inleiding, 483, 10)) {
        teken_tekst(doc, s.laag, regel, 10, MARGE_LINKS, s.y, s.fonts.regulier, KLEUR_TEKST);
        s.y -= 13;
    }
    s.y -= 12;

    constexpr float titel_hoogte = 13, regel_hoogte = 12, afteken_hoogte = 11 + 10;
    // Advice lines that a split block keeps with its title and with its sign-off.
    constexpr std::size_t min_regels = 2;
    auto vervolgpagina = [&] {
        teken_voettekst(doc, s.laag, s.fonts.regulier, s.paginanummer);
        s.laag = nieuwe_pagina(doc, s.paginanummer);
        s.y = BOVENGRENS_VERVOLG;
    };
    const float afgehandeld_breedte = geschatte_breedte(teksten::afgehandeld_op, 8);
    const float naam_breedte = geschatte_breedte(teksten::naam, 8);
    std::uint64_t nummer = 0;
    for (const auto& b : model.actiepunten) {
        ++nummer;
        const auto advies = wrap_tekst(std::string(teksten::label_aanbeveling) + b.aanbeveling, 467, 9);
        // Block height is 12 per advice line plus 13 for the title and 21 for the sign-off, so
        // five lines give 94.
        const float h = 12.0f * static_cast<float>(advies.size()) + 13 + 11 + 10;
        // A block that fits a fresh continuation page is never split. A taller
        // one must be: it starts where it stands when its title and first
        // advice lines fit there, and its sign-off keeps some of its advice
        // lines with it on the last page.
        const bool te_hoog = h > BOVENGRENS_VERVOLG - ONDERGRENS;
        // A block that has to split only needs room for its title and two advice lines, 37 points,
        // before it starts.
        const float begin = te_hoog ? titel_hoogte + regel_hoogte * static_cast<float>(min_regels) : h;
        if (past_niet(s.y, begin)) vervolgpagina();
        // Draws an empty checkbox from MARGE_LINKS to x 66, spanning the title's baseline.
        doc.omlijn_rechthoek(s.laag, Rechthoek{MARGE_LINKS, s.y - 1.5f, 66, s.y + 8.5f}, KLEUR_KOP, 0.75f);
        teken_tekst(doc, s.laag, fmt::format(teksten::actie_titel, nummer, b.artikel, b.titel), 10, 78, s.y,
                    s.fonts.vet, KLEUR_TEKST);
        s.y -= titel_hoogte;
        std::size_t volgende = 0;
        while (volgende < advies.size()) {
            const std::size_t rest = advies.size() - volgende;
            // Lines that fit above the limit here, and whether the sign-off fits after all of them.
            const auto ruimte = static_cast<std::size_t>(std::max(0.0f, (s.y - ONDERGRENS) / regel_hoogte));
            std::size_t hier = rest;
            // If not everything fits together with the sign-off, at most ruimte lines are drawn
            // and at least two are held back. With 10 left and room for 6, six are drawn. With 3
            // left and room for 3 but none for the sign-off, only one is drawn.
            if (rest > ruimte || past_niet(s.y - regel_hoogte * static_cast<float>(rest), afteken_hoogte))
                hier = std::min(ruimte, rest - std::min(rest, min_regels));
            for (std::size_t i = 0; i < hier; ++i) {
                teken_tekst(doc, s.laag, advies[volgende + i], 9, 72, s.y, s.fonts.regulier, KLEUR_TEKST);
                s.y -= regel_hoogte;
            }
            volgende += hier;
            // Leftover lines continue on a new page, where the loop measures again.
            if (volgende < advies.size()) vervolgpagina();
        }
        const float lijn1 = 72 + afgehandeld_breedte;
        // The name label starts 20 points after the end of the 120-point date line.
        const float naam_x = lijn1 + 120 + 20;
        teken_tekst(doc, s.laag, teksten::afgehandeld_op, 8, 72, s.y, s.fonts.regulier, KLEUR_GRIJS);
        teken_schrijflijn(doc, s.laag, lijn1, s.y, 120);
        teken_tekst(doc, s.laag, teksten::naam, 8, naam_x, s.y, s.fonts.regulier, KLEUR_GRIJS);
        teken_schrijflijn(doc, s.laag, naam_x + naam_breedte, s.y, 140);
        s.y -= 11;
        // Together these two steps use the 21 points counted as afteken_hoogte.
        s.y -= 10;
    }
    teken_voettekst(doc, s.laag, s.fonts.regulier, s.paginanummer);
}

}  // namespace report_generator
