#include <gtest/gtest.h>

#include "hulp.hpp"
#include "report_generator/opmaak.hpp"

namespace report_generator {
namespace {

using test::alle;

TEST(Opmaak, GeschatteBreedteTeltUnicodeTekens) {
    // 18 ASCII characters, one 2-byte (é) and one 4-byte (😀) character.
    const std::string tekst = "abcdefghi\xC3\xA9jklmnopqr\xF0\x9F\x98\x80";
    EXPECT_FLOAT_EQ(geschatte_breedte(tekst, 10), 100);
    EXPECT_FLOAT_EQ(geschatte_breedte("", 10), 0);
    EXPECT_FLOAT_EQ(geschatte_breedte("Pagina 10", 7), 31.5f);
}

TEST(Opmaak, WrapTekst) {
    struct Geval {
        std::string tekst;
        float breedte;
        std::vector<std::string> regels;
    };
    const std::vector<Geval> gevallen{
        {"", 100, {}},
        {" \t\n\u00A0\u2003 ", 100, {}},
        {"twee  \nwoorden", 1000, {"twee woorden"}},
        {"onbreekbaarlangwoord", 10, {"onbreekbaarlangwoord"}},
        // "aaaa bbbb" is 9 characters = 45 points at 10 pt: exactly the limit fits.
        {"aaaa bbbb cc", 45, {"aaaa bbbb", "cc"}},
        {"aaaa bbbb cc", 44.9f, {"aaaa", "bbbb cc"}},
        {"  a b  ", 5, {"a", "b"}},
    };
    for (const auto& g : gevallen) EXPECT_EQ(wrap_tekst(g.tekst, g.breedte, 10), g.regels) << g.tekst;
}

TEST(Opmaak, KapAfOpDeBreedtesVanHetRapport) {
    struct Geval {
        float breedte;
        std::size_t heel;  // longest text that stays whole
    };
    for (const Geval g : {Geval{59, 13}, Geval{194, 45}, Geval{468, 110}}) {
        const std::string past(g.heel, 'x');
        EXPECT_EQ(kap_af(past, g.breedte), past);
        const std::string te_lang(g.heel + 1, 'y');
        EXPECT_EQ(kap_af(te_lang, g.breedte), std::string(g.heel - 1, 'y') + "\u2026") << g.breedte;
    }
    EXPECT_EQ(kap_af("abc", 8), "\u2026");
    // Characters, not bytes: 14 two-byte characters at 59 points.
    std::string e;
    for (int i = 0; i < 14; ++i) e += "\xC3\xA9";
    EXPECT_EQ(kap_af(e, 59), e.substr(0, 24) + "\u2026");
}

TEST(Opmaak, Hoofdletter) {
    EXPECT_EQ(hoofdletter("verkeerd"), "Verkeerd");
    EXPECT_EQ(hoofdletter(""), "");
    EXPECT_EQ(hoofdletter("1e punt"), "1e punt");
    EXPECT_EQ(hoofdletter("\xC3\x9F" "a"), "SSa");                 // ß
    EXPECT_EQ(hoofdletter("\xC3\xA9" "cht"), "\xC3\x89" "cht");    // é
    EXPECT_EQ(hoofdletter("\xEF\xAC\x81" "x"), "FIx");            // the ligature ﬁ
    EXPECT_EQ(hoofdletter("iets"), "Iets");                       // no locale rule (no dotted İ)
}

TEST(Opmaak, NieuwePaginaTeltEnGeeftDeLaag) {
    OpnameDocument doc("t", 595, 842, "Laag 1");
    std::uint32_t nummer = 1;
    const Laag laag = nieuwe_pagina(doc, nummer);
    EXPECT_EQ(nummer, 2u);
    EXPECT_EQ(laag.pagina, 1u);
    const auto paginas = alle<opname::Pagina>(doc);
    ASSERT_EQ(paginas.size(), 2u);
    EXPECT_EQ(paginas[1].breedte, 595);
    EXPECT_EQ(paginas[1].hoogte, 842);
    EXPECT_EQ(paginas[1].laag_naam, "Laag 1");
}

TEST(Opmaak, LaadFontsEnZijnFout) {
    OpnameDocument doc("t", 595, 842, "Laag 1");
    const auto fonts = laad_fonts(doc);
    ASSERT_TRUE(fonts);
    EXPECT_EQ(fonts->regulier.naam, "Helvetica");
    EXPECT_EQ(fonts->vet.naam, "Helvetica-Bold");

    OpnameDocument faalt("t", 595, 842, "Laag 1");
    faalt.laat_lettertype_falen(1, "geen vet");
    EXPECT_EQ(laad_fonts(faalt).error(), "Font laden mislukt: geen vet");
}

TEST(Opmaak, VoettekstMetPaginanummerRechtsUitgelijnd) {
    struct Geval {
        std::uint32_t pagina;
        float x;
    };
    for (const Geval g : {Geval{2, 511}, Geval{10, 507.5f}}) {
        OpnameDocument doc("t", 595, 842, "Laag 1");
        const auto fonts = *laad_fonts(doc);
        teken_voettekst(doc, Laag{0}, fonts.regulier, g.pagina);
        const auto lijnen = alle<opname::Lijn>(doc);
        ASSERT_EQ(lijnen.size(), 1u);
        EXPECT_EQ(lijnen[0].x1, 56);
        EXPECT_EQ(lijnen[0].y1, 71);
        EXPECT_EQ(lijnen[0].x2, 539);
        EXPECT_EQ(lijnen[0].y2, 71);
        EXPECT_EQ(lijnen[0].kleur, KLEUR_GRIJS);
        EXPECT_EQ(lijnen[0].dikte, 0.5f);
        const auto teksten = alle<opname::Tekst>(doc);
        ASSERT_EQ(teksten.size(), 2u);
        EXPECT_EQ(teksten[0].tekst,
                  "Dit rapport is een risico-indicatie, geen juridisch bindend advies. Raadpleeg een "
                  "gespecialiseerd jurist bij twijfel.");
        EXPECT_EQ(teksten[0].x, 56);
        EXPECT_EQ(teksten[0].y, 61);
        EXPECT_EQ(teksten[0].grootte, 7);
        EXPECT_EQ(teksten[1].tekst, "Pagina " + std::to_string(g.pagina));
        EXPECT_FLOAT_EQ(teksten[1].x, g.x);
        EXPECT_EQ(teksten[1].y, 61);
        EXPECT_EQ(teksten[1].kleur, KLEUR_GRIJS);
        EXPECT_EQ(teksten[1].lettertype, "Helvetica");
    }
}

TEST(Opmaak, SchrijflijnIsGestippeldEnDaarnaWeerDoorgetrokken) {
    OpnameDocument doc("t", 595, 842, "Laag 1");
    const auto fonts = *laad_fonts(doc);
    teken_schrijflijn(doc, Laag{0}, 136, 100, 120);
    teken_voettekst(doc, Laag{0}, fonts.regulier, 2);
    const auto lijnen = alle<opname::Lijn>(doc);
    ASSERT_EQ(lijnen.size(), 2u);
    EXPECT_EQ(lijnen[0].x1, 136);
    EXPECT_EQ(lijnen[0].x2, 256);
    EXPECT_EQ(lijnen[0].y1, 100);
    EXPECT_EQ(lijnen[0].kleur, KLEUR_GRIJS);
    EXPECT_EQ(lijnen[0].dikte, 0.5f);
    EXPECT_EQ(lijnen[0].streep, (Streeppatroon{1, 2, 0}));
    EXPECT_EQ(lijnen[1].streep, std::nullopt);  // the footer rule is solid
}

TEST(Opmaak, Tabelkop) {
    OpnameDocument doc("t", 595, 842, "Laag 1");
    const auto fonts = *laad_fonts(doc);
    EXPECT_EQ(teken_tabelkop(doc, Laag{0}, fonts.vet, 746), 726);
    const auto vlakken = alle<opname::Vlak>(doc);
    ASSERT_EQ(vlakken.size(), 1u);
    EXPECT_EQ(vlakken[0].r, (Rechthoek{56, 726, 539, 746}));
    EXPECT_EQ(vlakken[0].kleur, KLEUR_KOP);
    const auto teksten = alle<opname::Tekst>(doc);
    ASSERT_EQ(teksten.size(), 4u);
    const std::vector<std::pair<std::string, float>> kolommen{
        {"Artikel", 59}, {"Titel", 124}, {"Status", 324}, {"Risico", 394}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(teksten[i].tekst, kolommen[i].first);
        EXPECT_EQ(teksten[i].x, kolommen[i].second);
        EXPECT_EQ(teksten[i].y, 733);
        EXPECT_EQ(teksten[i].grootte, 9);
        EXPECT_EQ(teksten[i].lettertype, "Helvetica-Bold");
        EXPECT_EQ(teksten[i].kleur, KLEUR_WIT);
    }
}

TEST(Opmaak, PaginaovergangsregelIsStrikt) {
    EXPECT_FALSE(past_niet(100, 19));     // ends exactly at 81: stays
    EXPECT_TRUE(past_niet(100, 19.1f));   // ends at 80.9: breaks
}

TEST(Opmaak, WinAnsi) {
    EXPECT_EQ(naar_winansi("Caf\xC3\xA9 \xE2\x82\xAC 5\xE2\x80\xA6"), "Caf\xE9 \x80 5\x85");
    EXPECT_EQ(naar_winansi("\xE2\x80\x9C" "a" "\xE2\x80\x9D \xC5\x93"), "\x93" "a" "\x94 \x9C");
    // No glyph in the encoding: CJK, emoji, control characters, C1 controls.
    EXPECT_EQ(naar_winansi("\xE6\x97\xA5\xF0\x9F\x98\x80" "a\tb\n" "\xC2\x81"), "??a?b??");
    EXPECT_EQ(naar_winansi(std::string_view("x\0y", 3)), "x?y");
}

TEST(Opmaak, WinAnsiTekentDeNaasteVorm) {
    struct Geval {
        std::string tekst, getekend;
    };
    const std::vector<Geval> gevallen{
        // Letters with marks the encoding lacks: the letter without them (Ş ş ğ ř č ő İ).
        {"Bakkerij \u015Eahin", "Bakkerij Sahin"},
        {"\u015F\u011F\u0159\u010D\u0151\u0130", "sgrcoI"},
        // á has a form of its own and keeps it.
        {"\u0141ukasz Dvo\u0159\u00E1k", "Lukasz Dvor\xE1k"},
        // Letters that do not decompose: ł Ł ı đ Đ ħ Ħ ŧ Ŧ ŋ Ŋ ĸ ʼ.
        {"\u0142\u0141\u0131\u0111\u0110\u0127\u0126\u0167\u0166\u014B\u014A\u0138\u02BC", "lLidDhHtTnNk\x92"},
        // Compatibility forms: Ĳ ĳ, ﬁ, a full-width A, long s, ŉ, Ŀ, ǅ, an em space.
        {"\u0132sselmonde \u0133s", "IJsselmonde ijs"},
        {"\uFB01ets \uFF21 \u017F \u0149 \u013F \u01C5 a\u2003b", "fiets A s \x92n L\xB7 D\x9E a b"},
        // Forms of the encoding itself are kept, not decomposed: é € Š ž ™ ½ ² ˜.
        {"\u00E9\u20AC\u0160\u017E\u2122\u00BD\u00B2\u02DC", "\xE9\x80\x8A\x9E\x99\xBD\xB2\x98"},
        // Combining marks: one letter with the encoding's form, or dropped.
        {"Cafe\u0301", "Caf\xE9"},
        {"Ceyda Kiz\u0131l\u0131s\u0327", "Ceyda Kizilis"},
        {"\u0301a e\u0301\u0301", "a \xE9"},
        {"\u2764\uFE0F", "?"},
        // Nothing fits: one "?" for each character (日 Ж, ⅓ whose slash has no form), and each malformed byte.
        {"\u65E5\u0416 \u2153", "?? ?"},
        {"a\xFF" "b\xC5", "a?b?"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(naar_winansi(g.tekst), g.getekend) << g.tekst;
}

// Width, wrapping and cutting count the text as it is drawn: Ĳ is two
// characters (IJ), a combining mark none.
TEST(Opmaak, BreedteAfbrekenEnAfkappenTellenDeGetekendeTekst) {
    EXPECT_FLOAT_EQ(geschatte_breedte("\u0132sselmonde", 10), 55);
    EXPECT_FLOAT_EQ(geschatte_breedte("Cafe\u0301", 10), 20);
    for (const std::string t : {"\u0132sselmonde", "Bakkerij \u015Eahin", "\uFB03 \u2153 \u65E5\u0416",
                                "e\u0301\u0327x \u0301", "a\xFF\xC5", "\t\u2764\uFE0F\u01C5"})
        EXPECT_FLOAT_EQ(geschatte_breedte(t, 2), static_cast<float>(naar_winansi(t).size())) << t;

    // "Ĳssel Ĳssel" is 13 characters as drawn: 65 points at 10 pt.
    const std::string woorden = "\u0132ssel \u0132ssel";
    EXPECT_EQ(wrap_tekst(woorden, 64.9f, 10), (std::vector<std::string>{"\u0132ssel", "\u0132ssel"}));
    EXPECT_EQ(wrap_tekst(woorden, 65, 10), (std::vector<std::string>{woorden}));
    // Three é written with a combining accent, a space and two letters: 6 characters drawn.
    const std::string samengesteld = "e\u0301e\u0301e\u0301 aa";
    EXPECT_EQ(wrap_tekst(samengesteld, 30, 10), (std::vector<std::string>{samengesteld}));

    // Seven Ĳ draw 14 characters (59.5 points at 8.5 pt): six stay, with the ellipsis 13.
    std::string zes;
    for (int i = 0; i < 6; ++i) zes += "\u0132";
    EXPECT_EQ(kap_af(zes + "\u0132", 59), zes + "\u2026");
    EXPECT_EQ(kap_af(zes + "a", 59), zes + "a");
    // A combining mark stays with its letter when the text is cut.
    EXPECT_EQ(kap_af(std::string(11, 'x') + "e\u0301yyy", 59), std::string(11, 'x') + "e\u0301\u2026");
}

}  // namespace
}  // namespace report_generator
