/*
 * Checks each section drawer on its own against an OpnameDocument recording. The drawers covered
 * are the detail lines of a finding, the findings table, the action list, the cover with its logo,
 * and the summary. Sectie starts a section on a fresh recording the way the assembly does. The
 * helpers filter recorded commands by type and page, so each test can assert exact positions,
 * colours, sizes and page breaks. Logo tests write PNG files with libpng into a temporary folder
 * and capture the single stderr status line that placing a logo prints.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "hulp.hpp"
#include "report_generator/secties.hpp"
#include "test_support/tijdelijke_map.hpp"

namespace report_generator {
namespace {

using test::alle;
using test::bevinding;
using test::op_pagina;
using test::teksten_van;
using test::zoek_tekst;

// A section drawn on a fresh recording, as the assembly starts it: the
// section's first page is page 3 of the report.
struct Sectie {
    // Declared before staat, which is built from them; their order must stay so.
    OpnameDocument doc{"t", 595, 842, "Laag 1"};
    std::uint32_t paginanummer = 2;
    Tekenstaat staat;

    // Fonts start empty because laad_fonts needs the document first; its result is dereferenced
    // unchecked. nieuwe_pagina raises the number from 2, so the section's first footer reads
    // Pagina 3 on recording page 1, after the recording's own page 0.
    Sectie() : staat{doc, paginanummer, Laag{}, {}} {
        staat.fonts = *laad_fonts(doc);
        staat.laag = nieuwe_pagina(doc, paginanummer);
    }
};

// Only the findings table is filled, the input of teken_bevindingen.
RapportModel tabel(std::vector<RapportBevinding> bevindingen) {
    RapportModel m;
    m.alle_bevindingen = std::move(bevindingen);
    return m;
}

// Only the action points are filled, the input of teken_actielijst.
RapportModel acties(std::vector<RapportBevinding> bevindingen) {
    RapportModel m;
    m.actiepunten = std::move(bevindingen);
    return m;
}

// Bands are the white / light grey row rectangles of 20 points.
std::vector<opname::Vlak> banden(const OpnameDocument& doc, std::uint32_t pagina) {
    // The header row uses KLEUR_KOP and the detail blocks their light risk colours, so only row
    // bands pass both the colour test and the 20-point height.
    std::vector<opname::Vlak> uit;
    for (const auto& v : op_pagina<opname::Vlak>(doc, pagina))
        if ((v.kleur == KLEUR_WIT || v.kleur == KLEUR_RIJ_ONEVEN) && v.r.y2 - v.r.y1 == 20) uit.push_back(v);
    return uit;
}

// Each footer text joined with its recording page index, for example Pagina 3@1.
std::vector<std::string> paginanummers(const OpnameDocument& doc) {
    std::vector<std::string> uit;
    for (const auto& t : alle<opname::Tekst>(doc))
        if (t.tekst.starts_with("Pagina ")) uit.push_back(t.tekst + "@" + std::to_string(t.laag.pagina));
    return uit;
}

// ------------------------------------------------------------ detailregels

TEST(Detailregels, GevallenVanHetDetailblok) {
    struct Geval {
        std::string toelichting, aanbeveling;
        std::vector<std::string> regels;
        float blok, regel;
    };
    // Together with the 11-character label "Bevinding: ", e69 gives 11 + 69 = 80 characters, the
    // most one line holds; e70 gives 81.
    const std::string e69(69, 'e');
    const std::string e70 = std::string(60, 'a') + " " + std::string(9, 'b');  // 70 characters
    // The text has no space, so the only split point is the label's own space: the label stands
    // alone and all 100 characters follow uncut.
    const std::string zonder_spatie(100, 'z');
    // With both texts present, each is cut to one line instead: 11 + 98 + 1 and 13 + 96 + 1
    // ("Aanbeveling: " is 13) both come to 110 drawn characters, the ellipsis included.
    const std::string lang_e(200, 'e'), lang_a(200, 'a');
    // A single text gives an 18-point block at line height 10, or 28 when it wraps to two lines;
    // both texts give 36 at line height 11.5. Whitespace-only texts, the no-break space included,
    // count as absent, and with both absent the label alone is drawn.
    const std::vector<Geval> gevallen{
        {"uitleg", "advies", {"Bevinding: uitleg", "Aanbeveling: advies"}, 36, 11.5f},
        {"kort", "", {"Bevinding: kort"}, 18, 10},
        {"", "alleen advies", {"Aanbeveling: alleen advies"}, 18, 10},
        {" \t\u00A0", "advies", {"Aanbeveling: advies"}, 18, 10},
        {"", "", {"Bevinding: "}, 18, 10},
        {"tekst", " \n", {"Bevinding: tekst"}, 18, 10},
        {e69, "", {"Bevinding: " + e69}, 18, 10},
        // 81 characters with the label: split at the last space within the first 81.
        {e70, "", {"Bevinding: " + std::string(60, 'a'), std::string(9, 'b')}, 28, 10},
        {zonder_spatie, "", {"Bevinding:", zonder_spatie}, 28, 10},
        {lang_e, lang_a,
         {"Bevinding: " + std::string(98, 'e') + "\u2026", "Aanbeveling: " + std::string(96, 'a') + "\u2026"}, 36,
         11.5f},
    };
    // Status deels and risk hoog in every case; only the two texts vary.
    for (const auto& g : gevallen) {
        const auto d = detailregels(bevinding("A", "deels", "hoog", g.toelichting, g.aanbeveling));
        EXPECT_EQ(d.regels, g.regels) << g.toelichting << "|" << g.aanbeveling;
        EXPECT_EQ(d.blokhoogte, g.blok) << g.toelichting;
        EXPECT_EQ(d.regelhoogte, g.regel) << g.toelichting;
    }
}

TEST(Detailregels, AlleenSpatiesTellenAlsSplitspunt) {
    // A tab and a no-break space after character 70 are not split points.
    const std::string e = std::string(50, 'a') + " " + std::string(20, 'b') + "\t" + "c\u00A0" + std::string(20, 'd');
    // The space after the 50 a's is the only split point within the first 80 drawn characters (11
    // + 50 = 61). The tab lies past 11 + 50 + 1 + 20 = 82, so the second line keeps the tab and
    // the no-break space as they are.
    const auto d = detailregels(bevinding("A", "deels", "hoog", e, ""));
    ASSERT_EQ(d.regels.size(), 2u);
    EXPECT_EQ(d.regels[0], "Bevinding: " + std::string(50, 'a'));
    EXPECT_EQ(d.regels[1], std::string(20, 'b') + "\tc\u00A0" + std::string(20, 'd'));
}

// The 81 characters of the rule are counted as drawn: Ĳ is two (IJ).
TEST(Detailregels, TeltDeGetekendeTekens) {
    const std::string ij = "\u0132";
    struct Geval {
        std::string toelichting;
        std::vector<std::string> regels;
    };
    // Case 1: 11 + 2 + 58 = 71 drawn before the space and 81 with the b's, so it breaks there.
    // Case 3: 11 + 2 + 66 = 79, one line.
    const std::vector<Geval> gevallen{
        // 80 characters in the text, 81 drawn: two lines.
        {ij + std::string(58, 'a') + " " + std::string(9, 'b'),
         {"Bevinding: " + ij + std::string(58, 'a'), std::string(9, 'b')}},
        // The space after the five Ĳ is the 82nd character drawn: the split falls on the label's.
        {std::string(60, 'a') + ij + ij + ij + ij + ij + " bbbbb",
         {"Bevinding:", std::string(60, 'a') + ij + ij + ij + ij + ij + " bbbbb"}},
        // 79 drawn: one line.
        {ij + std::string(66, 'c'), {"Bevinding: " + ij + std::string(66, 'c')}},
    };
    for (const auto& g : gevallen) {
        const auto d = detailregels(bevinding("A", "deels", "hoog", g.toelichting, ""));
        EXPECT_EQ(d.regels, g.regels) << g.toelichting;
        // The block height follows the line count: 18 for one line, 28 for two.
        EXPECT_EQ(d.blokhoogte, g.regels.size() == 1 ? 18 : 28) << g.toelichting;
    }
}

// ------------------------------------------------------------ findings table

TEST(Bevindingen, AlleenGoedGeeft32RijenOpDeEerstePaginaEn34Daarna) {
    // These goed rows have no detail block, so each takes 20 points. On the first page the bands
    // start at 726 and the 32nd tops at 726 − 31 × 20 = 106, ending at 86. Continuation pages
    // start at 766, and 34 rows end at the same 86. The 71 rows fill 32 + 34 and leave 5 for a
    // third page, and the page number rises from 3 to 5.
    Sectie s;
    std::vector<RapportBevinding> rijen;
    for (int i = 0; i < 32 + 34 + 5; ++i) rijen.push_back(bevinding("A", "goed", "laag"));
    teken_bevindingen(s.staat, tabel(rijen));

    const auto eerste = banden(s.doc, 1);
    ASSERT_EQ(eerste.size(), 32u);
    EXPECT_EQ(eerste.front().r.y2, 726);
    EXPECT_EQ(eerste.back().r.y2, 106);
    ASSERT_EQ(banden(s.doc, 2).size(), 34u);
    EXPECT_EQ(banden(s.doc, 2).front().r.y2, 766);
    EXPECT_EQ(banden(s.doc, 3).size(), 5u);
    EXPECT_EQ(s.paginanummer, 5u);

    // Every continuation page opens with the header at 786 and has no heading.
    for (std::uint32_t p : {2u, 3u}) {
        const auto vlakken = op_pagina<opname::Vlak>(s.doc, p);
        // The repeated header row spans the table width from x 56 to 539.
        EXPECT_EQ(vlakken.front().r, (Rechthoek{56, 766, 539, 786}));
        EXPECT_EQ(vlakken.front().kleur, KLEUR_KOP);
        const auto teksten = teksten_van(op_pagina<opname::Tekst>(s.doc, p));
        EXPECT_EQ(std::count(teksten.begin(), teksten.end(), "Bevindingen per artikel"), 0);
    }
    EXPECT_EQ(paginanummers(s.doc), (std::vector<std::string>{"Pagina 3@1", "Pagina 4@2", "Pagina 5@3"}));
}

TEST(Bevindingen, BandenWisselenOokOverDePaginagrensHeen) {
    Sectie s;
    std::vector<RapportBevinding> rijen(33, bevinding("A", "goed", "laag"));
    teken_bevindingen(s.staat, tabel(rijen));
    const auto eerste = banden(s.doc, 1);
    // Even indices are white and odd ones light grey, counted over the whole table and not
    // restarted per page.
    for (std::size_t k = 0; k < eerste.size(); ++k)
        EXPECT_EQ(eerste[k].kleur, k % 2 == 0 ? KLEUR_WIT : KLEUR_RIJ_ONEVEN) << k;
    // Row 32 (even) is the first of page 2.
    ASSERT_EQ(banden(s.doc, 2).size(), 1u);
    EXPECT_EQ(banden(s.doc, 2)[0].kleur, KLEUR_WIT);
}

TEST(Bevindingen, KopRijEnCellen) {
    // Texts 1 to 4 are the column headers and 5 to 8 the row's cells on baseline 713. The article
    // is cut to 12 characters plus an ellipsis and the 50-character title to 44 plus one. Status
    // and risk are shown capitalised, each in its colour.
    Sectie s;
    const std::string lang_artikel = "Art. 32 lid 1 sub b";
    const std::string lange_titel(50, 't');
    teken_bevindingen(s.staat, tabel({bevinding(lang_artikel, "goed", "midden", "", "", lange_titel)}));
    const auto teksten = op_pagina<opname::Tekst>(s.doc, 1);
    ASSERT_GE(teksten.size(), 9u);
    EXPECT_EQ(teksten[0].tekst, "Bevindingen per artikel");
    EXPECT_EQ(teksten[0].x, 56);
    EXPECT_EQ(teksten[0].y, 768);
    EXPECT_EQ(teksten[0].grootte, 18);
    EXPECT_EQ(teksten[0].kleur, KLEUR_KOP);
    EXPECT_EQ(teksten[0].lettertype, "Helvetica-Bold");

    const std::vector<std::tuple<std::string, float, Kleur>> cellen{
        {"Art. 32 lid \u2026", 59, KLEUR_TEKST},
        {std::string(44, 't') + "\u2026", 124, KLEUR_TEKST},
        {"Goed", 324, KLEUR_LAAG},
        {"Midden", 394, KLEUR_MIDDEN},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        // Index 5 is the first cell: it follows the heading and the four column headers.
        const auto& t = teksten[5 + i];
        EXPECT_EQ(t.tekst, std::get<0>(cellen[i]));
        EXPECT_EQ(t.x, std::get<1>(cellen[i]));
        EXPECT_EQ(t.kleur, std::get<2>(cellen[i]));
        EXPECT_EQ(t.y, 713);
        EXPECT_EQ(t.grootte, 8.5f);
        EXPECT_EQ(t.lettertype, "Helvetica");
    }
}

TEST(Bevindingen, DetailblokHoogteKleurenEnRegels) {
    Sectie s;
    teken_bevindingen(s.staat, tabel({bevinding("A", "deels", "hoog", "uitleg", "advies"),
                                      bevinding("B", "verkeerd", "laag", "kort", ""),
                                      bevinding("C", "deels", "midden", std::string(60, 'x') + " " + std::string(20, 'y'), "")}));
    // Each row adds three rectangles after the header: its band, the light detail block below it,
    // and a 3-point bar at the block's left edge in the full risk colour. Row 2 starts where row
    // 1's block ends (670), and row 3 where row 2's ends (632).
    const auto vlakken = op_pagina<opname::Vlak>(s.doc, 1);
    // header, then per row: band, block, bar.
    ASSERT_EQ(vlakken.size(), 1u + 3 * 3);
    EXPECT_EQ(vlakken[2].r, (Rechthoek{56, 670, 539, 706}));  // 20 + 36 = 56 from 726
    EXPECT_EQ(vlakken[2].kleur, KLEUR_HOOG_LICHT);
    EXPECT_EQ(vlakken[3].r, (Rechthoek{56, 670, 59, 706}));
    EXPECT_EQ(vlakken[3].kleur, KLEUR_HOOG);
    EXPECT_EQ(vlakken[4].r.y2, 670);                           // next band
    EXPECT_EQ(vlakken[5].r, (Rechthoek{56, 632, 539, 650}));  // 20 + 18 = 38
    EXPECT_EQ(vlakken[5].kleur, KLEUR_LAAG_LICHT);
    EXPECT_EQ(vlakken[6].kleur, KLEUR_LAAG);
    EXPECT_EQ(vlakken[8].r, (Rechthoek{56, 584, 539, 612}));  // 20 + 28 = 48
    EXPECT_EQ(vlakken[8].kleur, KLEUR_MIDDEN_LICHT);
    EXPECT_EQ(vlakken[9].kleur, KLEUR_MIDDEN);

    // Detail lines start at x 65, the first 32 points below the row's top and each later one a
    // line height lower: 11.5 with both texts, 10 otherwise.
    const auto* b1 = zoek_tekst(s.doc, "Bevinding: uitleg");
    const auto* a1 = zoek_tekst(s.doc, "Aanbeveling: advies");
    ASSERT_TRUE(b1 && a1);
    EXPECT_EQ(b1->x, 65);
    EXPECT_EQ(b1->y, 694);     // 726 − 32
    EXPECT_EQ(a1->y, 682.5f);  // 726 − 43.5
    EXPECT_EQ(b1->grootte, 8.5f);
    EXPECT_EQ(b1->kleur, KLEUR_TEKST);
    const auto* lang1 = zoek_tekst(s.doc, "Bevinding: " + std::string(60, 'x'));
    const auto* lang2 = zoek_tekst(s.doc, std::string(20, 'y'));
    ASSERT_TRUE(lang1 && lang2);
    EXPECT_EQ(lang1->y, 632 - 32);
    EXPECT_EQ(lang2->y, 632 - 42);  // second line at line height 10
}

TEST(Bevindingen, OnbekendeStatusEnRisicoKrijgenDeTerugvalkleuren) {
    struct Geval {
        std::string status, risico;
        Kleur status_kleur, risico_kleur, blok;
    };
    // Status and risk match only their exact lower-case words; a capitalised, unknown or empty
    // word gets KLEUR_TEKST. The last field gives the detail block's colour expected for each
    // pair.
    const std::vector<Geval> gevallen{
        {"Goed", "hoog", KLEUR_TEKST, KLEUR_HOOG, KLEUR_HOOG_LICHT},
        {"deels", "?", KLEUR_MIDDEN, KLEUR_TEKST, KLEUR_MIDDEN_LICHT},
        {"verkeerd", "", KLEUR_HOOG, KLEUR_TEKST, KLEUR_LAAG_LICHT},
        {"anders", "Laag", KLEUR_TEKST, KLEUR_TEKST, KLEUR_LAAG_LICHT},
    };
    for (const auto& g : gevallen) {
        Sectie s;
        teken_bevindingen(s.staat, tabel({bevinding("A", g.status, g.risico, "e", "")}));
        const auto teksten = op_pagina<opname::Tekst>(s.doc, 1);
        // Indices 7 and 8 are the status and risk cells, after the heading, the four headers, the
        // article and the title.
        EXPECT_EQ(teksten[7].kleur, g.status_kleur) << g.status;
        EXPECT_EQ(teksten[8].kleur, g.risico_kleur) << g.risico;
        const auto vlakken = op_pagina<opname::Vlak>(s.doc, 1);
        // Four rectangles: the header, the band, the detail block and its bar.
        ASSERT_EQ(vlakken.size(), 4u) << g.status;  // a block, also for "Goed"
        EXPECT_EQ(vlakken[2].kleur, g.blok) << g.status << "/" << g.risico;
    }
}

TEST(Bevindingen, RijMetDetailblokGaatHeelNaarDeVolgendePagina) {
    // 30 "goed" rows bring y to 126; a 56-point row would end at 70.
    Sectie s;
    // Row 30 needs 20 + 36 = 56 points; from 726 − 30 × 20 = 126 it would end at 70, below the 86
    // the table ends on, so the whole row goes to page 2 instead of being split.
    std::vector<RapportBevinding> rijen(30, bevinding("A", "goed", "laag"));
    rijen.push_back(bevinding("B", "deels", "hoog", "e", "a"));
    rijen.push_back(bevinding("C", "goed", "laag"));
    teken_bevindingen(s.staat, tabel(rijen));
    EXPECT_EQ(banden(s.doc, 1).size(), 30u);
    const auto tweede = banden(s.doc, 2);
    ASSERT_EQ(tweede.size(), 2u);
    EXPECT_EQ(tweede[0].r.y2, 766);
    EXPECT_EQ(tweede[0].kleur, KLEUR_WIT);  // row 30
    EXPECT_EQ(tweede[1].r.y2, 710);         // after 20 + 36
}

// An empty table still draws its heading, the header row, the disclaimer footer and the page
// number on one new page; the header is the only rectangle.
TEST(Bevindingen, LegeTabel) {
    Sectie s;
    teken_bevindingen(s.staat, tabel({}));
    EXPECT_EQ(teksten_van(op_pagina<opname::Tekst>(s.doc, 1)),
              (std::vector<std::string>{"Bevindingen per artikel", "Artikel", "Titel", "Status", "Risico",
                                        "Dit rapport is een risico-indicatie, geen juridisch bindend advies. "
                                        "Raadpleeg een gespecialiseerd jurist bij twijfel.",
                                        "Pagina 3"}));
    EXPECT_EQ(op_pagina<opname::Vlak>(s.doc, 1).size(), 1u);
    EXPECT_EQ(s.doc.aantal_paginas(), 2u);
}

// ------------------------------------------------------------ action list

std::vector<opname::Tekst> titels(const OpnameDocument& doc, std::uint32_t pagina) {
    // Bold texts other than the section heading are the action titles.
    std::vector<opname::Tekst> uit;
    for (const auto& t : op_pagina<opname::Tekst>(doc, pagina))
        if (t.lettertype == "Helvetica-Bold" && t.tekst != "Actielijst") uit.push_back(t);
    return uit;
}

// An action without advice takes 46 points. The first page holds 13 titles, from 721 down to 721 −
// 12 × 46 = 169, under the heading and the introduction. Continuation pages start at 786 and hold
// 15, down to 786 − 14 × 46 = 142. The 29th action goes to page 3.
TEST(Actielijst, DertienLegeActiesOpDeEerstePaginaEnVijftienDaarna) {
    Sectie s;
    std::vector<RapportBevinding> punten(13 + 15 + 1, bevinding("Art. 1", "deels", "hoog"));
    teken_actielijst(s.staat, acties(punten));
    const auto eerste = titels(s.doc, 1);
    ASSERT_EQ(eerste.size(), 13u);
    EXPECT_EQ(eerste.front().y, 721);
    EXPECT_EQ(eerste.back().y, 169);
    EXPECT_EQ(eerste.front().tekst, "1. Art. 1 | Titel");
    const auto tweede = titels(s.doc, 2);
    ASSERT_EQ(tweede.size(), 15u);
    EXPECT_EQ(tweede.front().y, 786);
    EXPECT_EQ(tweede.front().tekst, "14. Art. 1 | Titel");
    ASSERT_EQ(titels(s.doc, 3).size(), 1u);
    EXPECT_EQ(titels(s.doc, 3)[0].tekst, "29. Art. 1 | Titel");
    EXPECT_EQ(paginanummers(s.doc), (std::vector<std::string>{"Pagina 3@1", "Pagina 4@2", "Pagina 5@3"}));
    // No heading and no introduction on continuation pages.
    EXPECT_EQ(op_pagina<opname::Tekst>(s.doc, 2).front().tekst, "14. Art. 1 | Titel");
}

// The title sits at 721, x 78, right of the 10-point checkbox at 56–66. The advice is 13 lower at
// 708, x 72. The sign-off is 12 lower still at 696, with dashed writing lines on that baseline:
// 136–256 after "Afgehandeld op: " and 300–440 after "Naam: " at x 276. The eight texts are
// heading, introduction, the block's four, disclaimer and page number.
TEST(Actielijst, EenActieblok) {
    Sectie s;
    teken_actielijst(s.staat, acties({bevinding("Art. 28", "verkeerd", "hoog", "", "Sluit overeenkomsten.",
                                                "Verwerker")}));
    const auto teksten = op_pagina<opname::Tekst>(s.doc, 1);
    ASSERT_EQ(teksten.size(), 2u + 4 + 2);
    EXPECT_EQ(teksten[1].tekst, "De onderstaande punten vereisen directe actie. Verwerk deze lijst als werkdocument.");
    EXPECT_EQ(teksten[1].y, 746);
    EXPECT_EQ(teksten[1].grootte, 10);
    EXPECT_EQ(teksten[2].tekst, "1. Art. 28 | Verwerker");
    EXPECT_EQ(teksten[2].x, 78);
    EXPECT_EQ(teksten[2].y, 721);
    EXPECT_EQ(teksten[3].tekst, "Aanbeveling: Sluit overeenkomsten.");
    EXPECT_EQ(teksten[3].x, 72);
    EXPECT_EQ(teksten[3].y, 708);
    EXPECT_EQ(teksten[3].grootte, 9);
    EXPECT_EQ(teksten[4].tekst, "Afgehandeld op: ");
    EXPECT_EQ(teksten[4].x, 72);
    EXPECT_EQ(teksten[4].y, 696);
    EXPECT_EQ(teksten[4].kleur, KLEUR_GRIJS);
    EXPECT_EQ(teksten[5].tekst, "Naam: ");
    EXPECT_EQ(teksten[5].x, 276);

    const auto vakjes = alle<opname::Omlijning>(s.doc);
    ASSERT_EQ(vakjes.size(), 1u);
    EXPECT_EQ(vakjes[0].r, (Rechthoek{56, 719.5f, 66, 729.5f}));
    EXPECT_EQ(vakjes[0].kleur, KLEUR_KOP);
    EXPECT_EQ(vakjes[0].dikte, 0.75f);

    const auto lijnen = alle<opname::Lijn>(s.doc);
    ASSERT_EQ(lijnen.size(), 3u);  // two writing lines, the footer rule
    EXPECT_EQ(lijnen[0].x1, 136);
    EXPECT_EQ(lijnen[0].x2, 256);
    EXPECT_EQ(lijnen[0].y1, 696);
    EXPECT_EQ(lijnen[1].x1, 300);
    EXPECT_EQ(lijnen[1].x2, 440);
    EXPECT_TRUE(lijnen[0].streep && lijnen[1].streep);
    EXPECT_FALSE(lijnen[2].streep);
}

// Advice whose every word is 100 characters wide wraps one word per line,
// after a first line holding the label alone.
std::string advies_van_regels(std::size_t regels) {
    // Makes n − 1 words of 100 w's, each followed by a space. No word fits after the label, so
    // "Aanbeveling:" takes a line and each word one more, n lines in all.
    std::string a;
    for (std::size_t i = 1; i < regels; ++i) a += std::string(100, 'w') + " ";
    return a;
}

TEST(Actielijst, BlokDatPreciesOp81EindigtBlijftStaan) {
    // 4 blocks of 10, 10, 11 and 11 lines: 34 × 4 + 12 × 42 = 640, from 721 to 81.
    for (const bool een_regel_meer : {false, true}) {
        Sectie s;
        std::vector<RapportBevinding> punten;
        // One line more puts the fourth block's end 12 points lower, at 69. It then moves to a new
        // page, leaving three titles on the first action page and three recording pages.
        for (std::size_t n : {10u, 10u, 11u, 11u + (een_regel_meer ? 1u : 0u)})
            punten.push_back(bevinding("A", "deels", "hoog", "", advies_van_regels(n)));
        teken_actielijst(s.staat, acties(punten));
        EXPECT_EQ(titels(s.doc, 1).size(), een_regel_meer ? 3u : 4u);
        EXPECT_EQ(s.doc.aantal_paginas(), een_regel_meer ? 3u : 2u);
    }
}

TEST(Actielijst, BlokHogerDanEenPaginaLooptDoorOpDeVolgende) {
    // 70 advice lines make a block of 874 points; a page offers 705.
    Sectie s;
    teken_actielijst(s.staat, acties({bevinding("A", "deels", "hoog", "", advies_van_regels(70)),
                                      bevinding("B", "deels", "hoog", "", "kort")}));
    // Counts the label line and the w lines over all pages; every text except the footer's must
    // stay at or above ONDERGRENS.
    std::size_t adviesregels = 0;
    for (const auto& t : alle<opname::Tekst>(s.doc)) {
        if (t.tekst.starts_with("www") || t.tekst == "Aanbeveling:") ++adviesregels;
        if (!t.tekst.starts_with("Pagina ") && !t.tekst.starts_with("Dit rapport")) {
            EXPECT_GE(t.y, ONDERGRENS) << t.tekst;
        }
    }
    EXPECT_EQ(adviesregels, 70u);
    // It starts where it stands, below the introduction, and goes on on the next page.
    ASSERT_EQ(titels(s.doc, 1).size(), 1u);
    EXPECT_EQ(titels(s.doc, 1)[0].y, 721);
    // Each page after the recording's first carries one page number, however many pages the tall
    // block spans.
    EXPECT_EQ(paginanummers(s.doc).size(), s.doc.aantal_paginas() - 1);
    // Two checkboxes, one per action, so the tall block's box is drawn only once.
    EXPECT_EQ(alle<opname::Omlijning>(s.doc).size(), 2u);
}

// Where each page's advice lines of one action are, and where its sign-off is.
struct TeHoogBlok {
    // Advice lines counted per recording page, and the pages of the title and of the sign-off when
    // found.
    std::map<std::uint32_t, std::size_t> regels_per_pagina;
    std::optional<std::uint32_t> titel_pagina, aftekenpagina;
};

// Walks the recording in drawing order from the action's title to its sign-off, counting advice
// lines per page. Short advice reads "Aanbeveling: kort" as one text, so the other actions' lines
// never match.
TeHoogBlok verdeling(const OpnameDocument& doc, const std::string& titel) {
    TeHoogBlok uit;
    bool in_blok = false;
    for (const auto& t : alle<opname::Tekst>(doc)) {
        if (t.tekst == titel) {
            in_blok = true;
            uit.titel_pagina = t.laag.pagina;
        } else if (in_blok && (t.tekst.starts_with("www") || t.tekst == "Aanbeveling:")) {
            ++uit.regels_per_pagina[t.laag.pagina];
        } else if (in_blok && t.tekst == "Afgehandeld op: ") {
            uit.aftekenpagina = t.laag.pagina;
            break;
        }
    }
    return uit;
}

TEST(Actielijst, TeHoogBlokBegintWaarHetPastEnLaatDeAftekenregelNietAlleen) {
    // Actions taller than a page (56 advice lines or more), after 0 to 12
    // short actions: they start on the current page when the title and two
    // advice lines fit there, every line stays above the limit, and the page
    // of the sign-off holds at least two of its advice lines.
    for (std::size_t regels : {56u, 57u, 58u, 59u, 60u, 70u, 114u, 115u, 116u, 200u}) {
        for (std::size_t voor = 0; voor <= 12; ++voor) {
            Sectie s;
            std::vector<RapportBevinding> punten(voor, bevinding("K", "deels", "hoog", "", "kort"));
            punten.push_back(bevinding("L", "deels", "hoog", "", advies_van_regels(regels)));
            punten.push_back(bevinding("N", "deels", "hoog", "", "kort"));
            teken_actielijst(s.staat, acties(punten));
            const std::string waar = std::to_string(regels) + " regels na " + std::to_string(voor);

            // The short actions before it take 46 points each from y 721.
            const float y = 721 - 46.0f * static_cast<float>(voor);
            const bool past_hier = y - 13 - 24 >= ONDERGRENS;
            auto blok = verdeling(s.doc, std::to_string(voor + 1) + ". L | Titel");
            ASSERT_TRUE(blok.titel_pagina && blok.aftekenpagina) << waar;
            EXPECT_EQ(*blok.titel_pagina, past_hier ? 1u : 2u) << waar;
            EXPECT_GE(blok.regels_per_pagina[*blok.titel_pagina], 2u) << waar;
            EXPECT_GE(blok.regels_per_pagina[*blok.aftekenpagina], 2u) << waar;
            // Every page from the title's to the sign-off's holds advice lines, and together they
            // hold all of them, none dropped or repeated.
            std::size_t totaal = 0;
            for (std::uint32_t p = *blok.titel_pagina; p <= *blok.aftekenpagina; ++p) {
                EXPECT_GT(blok.regels_per_pagina[p], 0u) << waar << " pagina " << p;
                totaal += blok.regels_per_pagina[p];
            }
            EXPECT_EQ(totaal, regels) << waar;
            for (const auto& t : alle<opname::Tekst>(s.doc)) {
                if (t.tekst.starts_with("Pagina ") || t.tekst.starts_with("Dit rapport")) continue;
                // The two sign-off texts must stay 21 points above ONDERGRENS; every other text
                // only has to reach it.
                EXPECT_GE(t.y - (t.tekst == "Afgehandeld op: " || t.tekst == "Naam: " ? 21 : 0), ONDERGRENS)
                    << waar << ": " << t.tekst;
            }
            EXPECT_EQ(paginanummers(s.doc).size(), s.doc.aantal_paginas() - 1) << waar;
        }
    }
}

TEST(Actielijst, LegeLijst) {
    Sectie s;
    teken_actielijst(s.staat, acties({}));
    EXPECT_EQ(teksten_van(op_pagina<opname::Tekst>(s.doc, 1)),
              (std::vector<std::string>{"Actielijst",
                                        "De onderstaande punten vereisen directe actie. Verwerk deze lijst als "
                                        "werkdocument.",
                                        "Dit rapport is een risico-indicatie, geen juridisch bindend advies. "
                                        "Raadpleeg een gespecialiseerd jurist bij twijfel.",
                                        "Pagina 3"}));
    EXPECT_TRUE(alle<opname::Omlijning>(s.doc).empty());
}

// ------------------------------------------------------------ cover and logo

std::string maak_png(std::uint32_t w, std::uint32_t h) {
    // An RGBA image with every byte 0x80, so each pixel is half transparent.
    png_image beeld{};
    beeld.version = PNG_IMAGE_VERSION;
    beeld.width = w;
    beeld.height = h;
    beeld.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4, 0x80);
    png_alloc_size_t grootte = 0;
    // The first call, with a null buffer, only reports the size needed; the second writes into a
    // string of that size, and resize keeps exactly what was written.
    png_image_write_to_memory(&beeld, nullptr, &grootte, 0, pixels.data(), 0, nullptr);
    std::string uit(grootte, '\0');
    png_image_write_to_memory(&beeld, uit.data(), &grootte, 0, pixels.data(), 0, nullptr);
    uit.resize(grootte);
    return uit;
}

class Logo : public ::testing::Test {
protected:
    std::filesystem::path schrijf(const std::string& naam, const std::string& inhoud) {
        return tijdelijk_.schrijf(naam, inhoud);
    }

    // Places the logo on a recording; returns the image placements and the stderr line.
    std::pair<std::vector<opname::Afbeelding>, std::string> plaats(const LogoKandidaten& kandidaten) {
        // Each call uses a fresh recording and puts the logo on page 0; the returned line is
        // everything placing it printed to stderr.
        OpnameDocument doc("t", 595, 842, "Laag 1");
        ::testing::internal::CaptureStderr();
        plaats_logo(doc, Laag{0}, kandidaten);
        return {alle<opname::Afbeelding>(doc), ::testing::internal::GetCapturedStderr()};
    }

    const zyl_test::TijdelijkeMap tijdelijk_{"rg_logo"};
    const std::filesystem::path map_ = tijdelijk_.pad();
};

constexpr std::string_view geladen = "[report_generator] voorblad-logo: geladen van schijf\n";
constexpr std::string_view niet_gevonden = "[report_generator] voorblad-logo: niet gevonden, lege ruimte getoond\n";

TEST_F(Logo, PlaatsingBehoudtDeVerhouding) {
    struct Geval {
        std::uint32_t w, h;
        float x, breedte;
    };
    // The height is always 80 and the width scales with it: 160 × 80 gives 160 and x = (595 − 160)
    // / 2 = 217.5, and 80 × 160 gives 40 and x = 277.5. A zero breedte marks the 415 × 512 case,
    // whose width 80 × 415 / 512 is computed in the loop. y is 505 in every case.
    for (const Geval g : {Geval{160, 80, 217.5f, 160}, Geval{80, 160, 277.5f, 40}, Geval{415, 512, 0, 0}}) {
        const auto pad = schrijf("logo.png", maak_png(g.w, g.h));
        const auto [beelden, regel] = plaats({pad});
        ASSERT_EQ(beelden.size(), 1u);
        const float breedte = g.breedte ? g.breedte : 80.0f * 415 / 512;
        EXPECT_FLOAT_EQ(beelden[0].breedte, breedte);
        EXPECT_FLOAT_EQ(beelden[0].hoogte, 80);
        EXPECT_FLOAT_EQ(beelden[0].x, (595 - breedte) * 0.5f);
        EXPECT_FLOAT_EQ(beelden[0].y, 505);
        EXPECT_EQ(beelden[0].pixel_breedte, g.w);
        EXPECT_EQ(regel, geladen);
    }
}

TEST_F(Logo, EersteBestaandeKandidaatBeslist) {
    const auto goed = schrijf("goed.png", maak_png(10, 10));
    const std::string png = maak_png(10, 10);
    struct Geval {
        std::string naam;
        std::string inhoud;
    };
    // Each bad file is the first existing candidate after a nullopt and decides the outcome: the
    // good file after it is never tried and no image is placed. kapot keeps the first 40 bytes and
    // overwrites the rest.
    const std::vector<Geval> slecht{
        {"leeg.png", ""},
        {"tekst.png", "geen png"},
        {"afgekapt.png", png.substr(0, png.size() / 2)},
        {"kapot.png", png.substr(0, 40) + std::string(png.size() - 40, '\x5A')},
    };
    for (const auto& g : slecht) {
        const auto pad = schrijf(g.naam, g.inhoud);
        const auto [beelden, regel] = plaats({std::nullopt, pad, goed});
        EXPECT_TRUE(beelden.empty()) << g.naam;
        EXPECT_EQ(regel, niet_gevonden) << g.naam;
    }
}

TEST_F(Logo, WatLibpngDecodeertIsEenLogo) {
    // Whatever follows the image data, or its missing end chunk, does not
    // make a whole image undecodable.
    const std::string png = maak_png(12, 6);
    // A PNG's last 12 bytes are its IEND chunk (length, type, CRC), so appending them repeats it
    // and cutting them removes it.
    for (const auto& [naam, inhoud] : std::vector<std::pair<std::string, std::string>>{
             {"met_staart.png", png + "rommel na het einde"},
             {"met_tweede_iend.png", png + png.substr(png.size() - 12)},
             {"zonder_einde.png", png.substr(0, png.size() - 12)},
         }) {
        const auto [beelden, regel] = plaats({schrijf(naam, inhoud)});
        ASSERT_EQ(beelden.size(), 1u) << naam;
        EXPECT_EQ(beelden[0].pixel_breedte, 12u);
        EXPECT_EQ(regel, geladen) << naam;
    }
}

// The file is read whole, so its size has a limit (16 MiB): a whole image
// with a tail up to it is a logo, one byte more is none, and the next
// candidate is not tried.
TEST_F(Logo, EenBestandBovenDeGrootteGrensIsGeenLogo) {
    const auto goed = schrijf("goed.png", maak_png(20, 10));
    // 16 << 20 is 16,777,216 bytes; resize_file pads the 12 × 6 image with zeros up to exactly
    // that size, or to one byte more.
    for (const std::uint64_t grootte : {std::uint64_t{16} << 20, (std::uint64_t{16} << 20) + 1}) {
        const auto pad = schrijf("groot.png", maak_png(12, 6));
        std::filesystem::resize_file(pad, grootte);  // a tail of zeros after the image
        const auto [beelden, regel] = plaats({pad, goed});
        const bool binnen = grootte == std::uint64_t{16} << 20;
        ASSERT_EQ(beelden.size(), binnen ? 1u : 0u) << grootte;
        if (binnen) {
            EXPECT_EQ(beelden[0].pixel_breedte, 12u);
        }
        EXPECT_EQ(regel, binnen ? geladen : niet_gevonden) << grootte;
    }
}

TEST_F(Logo, MappenEnOntbrekendeKandidatenWordenOvergeslagen) {
    // A folder named like the logo file; it is skipped like the nonexistent path and the search
    // goes on, unlike with an undecodable file.
    std::filesystem::create_directories(map_ / "morvane_logo_transparent.png");
    const auto goed = schrijf("goed.png", maak_png(20, 10));
    auto [beelden, regel] = plaats({map_ / "bestaat_niet.png", map_ / "morvane_logo_transparent.png", goed});
    EXPECT_EQ(beelden.size(), 1u);
    EXPECT_EQ(regel, geladen);

    std::tie(beelden, regel) = plaats({std::nullopt, map_ / "bestaat_niet.png"});
    EXPECT_TRUE(beelden.empty());
    EXPECT_EQ(regel, niet_gevonden);
}

TEST(LogoKandidaten, StandaardInVolgorde) {
    // Four candidates in order: an absolute path, then a path ending in the logo file name, then
    // two under the current working folder, in app/icons and in app.
    const auto k = standaard_logo_kandidaten();
    ASSERT_EQ(k.size(), 4u);
    ASSERT_TRUE(k[0] && k[1] && k[2] && k[3]);
    EXPECT_TRUE(k[0]->is_absolute());
    EXPECT_EQ(k[1]->filename(), "morvane_logo_transparent.png");
    EXPECT_EQ(*k[2], std::filesystem::current_path() / "app" / "icons" / "morvane_logo_transparent.png");
    EXPECT_EQ(*k[3], std::filesystem::current_path() / "app" / "morvane_logo_transparent.png");
}

TEST(LogoBestand, HetEigenLogoIsEenGeldigeTransparantePng) {
    std::ifstream in(LOGO_BRON, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto logo = decodeer_png(bytes);
    ASSERT_TRUE(logo);
    // Drawn 80 points tall: about 300 dpi there, no more.
    const double dpi = logo->hoogte / (80.0 / 72);
    EXPECT_GE(dpi, 300);
    EXPECT_LT(dpi, 310);
    EXPECT_EQ(logo->pixels[3], 0);  // top-left corner transparent
}

RapportModel voorblad_model() {
    // uitgevoerd_door is empty, so its line shows the label alone.
    RapportModel m;
    m.organisatie_naam = "Gemeente";
    m.scan_id = "S-1";
    m.datum = "2026-12-16";
    m.uitgevoerd_door = "";
    return m;
}

TEST(Voorblad, TekstenPositiesEnTekenvolgorde) {
    OpnameDocument doc("t", 595, 842, "Laag 1");
    std::uint32_t nummer = 1;
    Tekenstaat staat{doc, nummer, Laag{0}, *laad_fonts(doc)};
    ::testing::internal::CaptureStderr();
    // An empty candidate list finds no logo, so the not-found line is printed and the space is
    // left empty.
    teken_voorblad(staat, voorblad_model(), {});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), niet_gevonden);

    const auto& o = doc.opdrachten();
    ASSERT_GE(o.size(), 2u);
    // The second recorded command must be the full-page background, drawn before any text.
    const auto* achtergrond = std::get_if<opname::Vlak>(&o[1]);
    ASSERT_TRUE(achtergrond);
    EXPECT_EQ(achtergrond->r, (Rechthoek{0, 0, 595, 842}));
    EXPECT_EQ(achtergrond->kleur, KLEUR_VOORBLAD);

    const auto teksten = alle<opname::Tekst>(doc);
    struct Verwacht {
        std::string tekst;
        float x, y, grootte;
        std::string font;
        Kleur kleur;
    };
    // Centred texts use the estimate of half the font size per character. The title is 19 × 10 =
    // 190 wide, giving x = (595 − 190) / 2 = 202.5. The label at 11 pt gives 21 × 5.5 = 115.5 and
    // 239.75, and "Gemeente" gives 8 × 8 = 64 and 265.5. The three detail lines sit at x 56, 14
    // points apart.
    const std::vector<Verwacht> verwacht{
        {"Morvane ZYL Triveld", 202.5f, 746, 20, "Helvetica-Bold", KLEUR_WIT},
        {"Scan uitgevoerd voor:", 239.75f, 290, 11, "Helvetica", KLEUR_GRIJS},
        {"Gemeente", 265.5f, 270, 16, "Helvetica-Bold", KLEUR_ACCENT},
        {"Scan-ID: S-1", 56, 100, 7, "Helvetica", KLEUR_GRIJS},
        {"Datum: 2026-12-16", 56, 86, 7, "Helvetica", KLEUR_GRIJS},
        {"Uitgevoerd door: ", 56, 72, 7, "Helvetica", KLEUR_GRIJS},
    };
    ASSERT_EQ(teksten.size(), verwacht.size());
    for (std::size_t i = 0; i < verwacht.size(); ++i) {
        EXPECT_EQ(teksten[i].tekst, verwacht[i].tekst);
        EXPECT_FLOAT_EQ(teksten[i].x, verwacht[i].x) << verwacht[i].tekst;
        EXPECT_EQ(teksten[i].y, verwacht[i].y);
        EXPECT_EQ(teksten[i].grootte, verwacht[i].grootte);
        EXPECT_EQ(teksten[i].lettertype, verwacht[i].font);
        EXPECT_EQ(teksten[i].kleur, verwacht[i].kleur);
    }
    EXPECT_TRUE(alle<opname::Lijn>(doc).empty());  // no footer
}

// The organisation name on the cover, measured by the bold font's widths. A
// name that stands between the margins where the estimate centres it at
// 16 pt stays there; any other is centred by its width, on one line as large
// as fits in steps of half a point down to 12 pt, and below that on two lines
// at 12 pt, the second cut with "…" when the name needs more.
TEST(Voorblad, OrganisatienaamPastTussenDeMarges) {
    struct Geval {
        std::string naam;
        float grootte;
        std::vector<std::string> regels;
        bool zoals_geschat = false;  // at the estimate's centre, as a name that fits
    };
    // regel1 is what the first 12-point line holds when the name runs on.
    const std::string stichting = "Stichting Regionale Samenwerking Gezondheidszorg en Welzijn Midden-Brabant";
    const std::string regel1 = stichting + " en";
    const std::string ijssel = "Co\u00F6peratie Zorggroep \u0132sselmonde-Barendrecht en Omgeving U.A.";
    const std::string ijssel_met_teken = "Coo\u0308peratie Zorggroep \u0132sselmonde-Barendrecht en Omgeving U.A.";
    const std::string woord(100, 'a');
    const std::vector<Geval> gevallen{
        {"Gemeente", 16, {"Gemeente"}, true},
        {"  Gemeente  ", 16, {"  Gemeente  "}, true},
        {"Vereniging van Huisartsen in de Gemeente Rotterdam", 16,
         {"Vereniging van Huisartsen in de Gemeente Rotterdam"}, true},
        // 74 characters, 614 points wide at 16 pt: 480 at 12.5 pt.
        {stichting, 12.5f, {stichting}},
        // Capitals are wider: two lines.
        {"STICHTING REGIONALE SAMENWERKING GEZONDHEIDSZORG EN WELZIJN MIDDEN-BRABANT", 12,
         {"STICHTING REGIONALE SAMENWERKING GEZONDHEIDSZORG EN WELZIJN", "MIDDEN-BRABANT"}},
        {stichting + " en Noordoost-Brabant", 12, {regel1, "Noordoost-Brabant"}},
        {stichting + " en Noordoost-Brabant voor Ouderenzorg, Thuiszorg, Jeugdzorg en Maatschappelijke "
                     "Ondersteuning in de Regio's Meierij en De Kempen",
         12,
         {regel1, "Noordoost-Brabant voor Ouderenzorg, Thuiszorg, Jeugdzorg en Maatschappelijke\u2026"}},
        // Letters beyond the encoding count as drawn (IJ, o with its mark).
        {ijssel, 15, {ijssel}},
        {ijssel_met_teken, 15, {ijssel_met_teken}},
        // 480 points at 16 pt, but the estimate's centre would put it past the right margin.
        {std::string(36, 'M'), 16, {std::string(36, 'M')}},
        // A word longer than a line is broken where the line is full.
        {woord, 12, {std::string(72, 'a'), std::string(28, 'a')}},
        {"Stichting " + woord, 12, {"Stichting", std::string(70, 'a') + "\u2026"}},
    };
    for (const auto& g : gevallen) {
        OpnameDocument doc("t", 595, 842, "Laag 1");
        std::uint32_t nummer = 1;
        Tekenstaat staat{doc, nummer, Laag{0}, *laad_fonts(doc)};
        auto model = voorblad_model();
        model.organisatie_naam = g.naam;
        ::testing::internal::CaptureStderr();
        teken_voorblad(staat, model, {});
        ::testing::internal::GetCapturedStderr();

        // Only the name is drawn in the accent colour, so those texts are its lines.
        std::vector<opname::Tekst> regels;
        for (const auto& t : alle<opname::Tekst>(doc))
            if (t.kleur == KLEUR_ACCENT) regels.push_back(t);
        EXPECT_EQ(teksten_van(regels), g.regels) << g.naam;
        for (std::size_t i = 0; i < regels.size(); ++i) {
            const auto& r = regels[i];
            const float breedte = vette_breedte(r.tekst, r.grootte);
            EXPECT_EQ(r.grootte, g.grootte) << g.naam;
            EXPECT_EQ(r.lettertype, "Helvetica-Bold");
            // Each further line is 15 points below the previous one, starting at 270.
            EXPECT_EQ(r.y, 270.0f - 15.0f * static_cast<float>(i)) << g.naam;
            // Names that fit are centred by the 16-point estimate, all others by their bold
            // measure. Example: 36 M's estimate 288 and would start at 153.5, but they measure
            // 480, so they end past the margin; they are centred at (595 − 480) / 2 = 57.5
            // instead.
            EXPECT_FLOAT_EQ(r.x, (595 - (g.zoals_geschat ? geschatte_breedte(r.tekst, 16) : breedte)) * 0.5f)
                << g.naam;
            EXPECT_GE(r.x, MARGE_LINKS) << r.tekst;
            EXPECT_LE(r.x + breedte, RAND_RECHTS) << r.tekst;
        }
    }
}

TEST(Voorblad, NaamGecentreerdOpDeGetekendeVorm) {
    OpnameDocument doc("t", 595, 842, "Laag 1");
    std::uint32_t nummer = 1;
    Tekenstaat staat{doc, nummer, Laag{0}, *laad_fonts(doc)};
    auto model = voorblad_model();
    model.organisatie_naam = "\u0132sselmonde";  // drawn as IJsselmonde: 11 characters, 88 points at 16 pt
    ::testing::internal::CaptureStderr();
    teken_voorblad(staat, model, {});
    ::testing::internal::GetCapturedStderr();
    const auto* naam = zoek_tekst(doc, model.organisatie_naam);
    ASSERT_TRUE(naam);
    // The drawn form has 11 characters, 11 × 8 = 88 at 16 pt, giving (595 − 88) / 2 = 253.5.
    EXPECT_FLOAT_EQ(naam->x, 253.5f);
}

// ------------------------------------------------------------ summary

TEST(Samenvatting, PercentageAfgerondNaarHetEven) {
    struct Geval {
        double waarde;
        std::string tekst;
    };
    // Half-way values go to the even neighbour: 87.5 to 88, 12.5 to 12, 62.5 to 62 and 0.5 to 0.
    // 99.49999999999999 lies below the half and stays 99.
    const std::vector<Geval> gevallen{{87.5, "Conformiteit: 88%"}, {12.5, "Conformiteit: 12%"},
                                      {62.5, "Conformiteit: 62%"}, {200.0 / 3, "Conformiteit: 67%"},
                                      {100.0, "Conformiteit: 100%"}, {0.0, "Conformiteit: 0%"},
                                      {0.5, "Conformiteit: 0%"}, {99.49999999999999, "Conformiteit: 99%"}};
    for (const auto& g : gevallen) {
        OpnameDocument doc("t", 595, 842, "Laag 1");
        std::uint32_t nummer = 2;
        Tekenstaat staat{doc, nummer, Laag{0}, *laad_fonts(doc)};
        RapportModel m;
        m.conformiteit = g.waarde;
        teken_samenvatting(staat, m);
        EXPECT_TRUE(zoek_tekst(doc, g.tekst)) << g.tekst;
    }
}

TEST(Samenvatting, TellingenTopBevindingenEnVoettekst) {
    OpnameDocument doc("t", 595, 842, "Laag 1");
    std::uint32_t nummer = 1;
    const auto fonts = *laad_fonts(doc);
    // nieuwe_pagina raises the number from 1, so this page's footer reads Pagina 2.
    Tekenstaat staat{doc, nummer, nieuwe_pagina(doc, nummer), fonts};
    RapportModel m;
    m.conformiteit = 52;
    m.hoog = 1234;
    m.midden = 0;
    // The largest uint64_t count is printed in full.
    m.laag = 18446744073709551615ull;
    m.top_bevindingen = {bevinding("Art. 17", "verkeerd", "hoog", "", "", "Wissing"),
                         bevinding("Art. 28", "verkeerd", "hoog", "", "", "Verwerker"),
                         bevinding("Art. 30", "verkeerd", "midden", "", "", "Register")};
    teken_samenvatting(staat, m);

    const auto teksten = alle<opname::Tekst>(doc);
    struct Verwacht {
        std::string tekst;
        float y, grootte;
        std::string font;
        Kleur kleur;
    };
    // The heading is at 768 and conformity at 742, then the counts 16 apart from 720, the top
    // heading at 660 and the top findings 15 apart from 640.
    const std::vector<Verwacht> verwacht{
        {"Samenvatting", 768, 18, "Helvetica-Bold", KLEUR_KOP},
        {"Conformiteit: 52%", 742, 12, "Helvetica", KLEUR_TEKST},
        {"Hoog risico: 1234", 720, 11, "Helvetica", KLEUR_HOOG},
        {"Midden risico: 0", 704, 11, "Helvetica", KLEUR_MIDDEN},
        {"Laag risico: 18446744073709551615", 688, 11, "Helvetica", KLEUR_LAAG},
        {"Top bevindingen", 660, 14, "Helvetica-Bold", KLEUR_KOP},
        {"Art. 17 | Wissing", 640, 10, "Helvetica-Bold", KLEUR_TEKST},
        {"Art. 28 | Verwerker", 625, 10, "Helvetica-Bold", KLEUR_TEKST},
        {"Art. 30 | Register", 610, 10, "Helvetica-Bold", KLEUR_TEKST},
    };
    // The two extra texts are the disclaimer and the page number, drawn last.
    ASSERT_EQ(teksten.size(), verwacht.size() + 2);
    for (std::size_t i = 0; i < verwacht.size(); ++i) {
        EXPECT_EQ(teksten[i].tekst, verwacht[i].tekst);
        EXPECT_EQ(teksten[i].x, 56);
        EXPECT_EQ(teksten[i].y, verwacht[i].y);
        EXPECT_EQ(teksten[i].grootte, verwacht[i].grootte);
        EXPECT_EQ(teksten[i].lettertype, verwacht[i].font);
        EXPECT_EQ(teksten[i].kleur, verwacht[i].kleur);
        EXPECT_EQ(teksten[i].laag.pagina, 1u);
    }
    EXPECT_EQ(teksten.back().tekst, "Pagina 2");
}

TEST(Samenvatting, ZonderTopBevindingenAlleenDeKop) {
    OpnameDocument doc("t", 595, 842, "Laag 1");
    std::uint32_t nummer = 2;
    // No new page is made: drawing stays on page 0 with the given number 2. The eight texts are
    // heading, conformity, three counts, the top heading alone, disclaimer and page number.
    Tekenstaat staat{doc, nummer, Laag{0}, *laad_fonts(doc)};
    teken_samenvatting(staat, RapportModel{});
    const auto teksten = teksten_van(alle<opname::Tekst>(doc));
    ASSERT_EQ(teksten.size(), 8u);
    EXPECT_EQ(teksten[5], "Top bevindingen");
    EXPECT_EQ(teksten[7], "Pagina 2");
}

}  // namespace
}  // namespace report_generator
