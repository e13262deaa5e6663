/*
 * Checks the report's assembly and its PDF writer at three levels. First, drawing onto an
 * OpnameDocument recording that counts pages and font loads and can be made to fail on a chosen
 * load or save. Second, the libharu writer on its own. Third, real PDF files inspected with qpdf
 * and poppler's command-line tools. The real-file tests skip when any tool is absent. They run
 * shell commands through voer_uit and recover each drawn string and its start from the page
 * content streams with getekende_teksten. Stderr is captured around drawing because the logo
 * lookup prints one status line, which some tests compare.
 */
#include <gtest/gtest.h>
#include <hpdf.h>
#include <png.h>

#include <array>
#include <cctype>
#include <iterator>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <type_traits>

#include "hulp.hpp"
#include "report_generator/opmaak.hpp"
#include "report_generator/rapport.hpp"
#include "test_support/tijdelijke_map.hpp"

namespace report_generator {
namespace {

using test::alle;
using test::bevinding;

// ------------------------------------------------------------ assembly on a recording

RapportModel leeg_model(std::string naam = "Org") {
    // Only the organisation name is set; every list and count keeps its default, so the report has
    // no findings, actions or top findings to draw.
    RapportModel m;
    m.organisatie_naam = std::move(naam);
    return m;
}

// Draws with an empty logo candidate list, so no logo file is looked up; the status line printed
// to stderr is captured and thrown away to keep test output quiet.
std::expected<PdfBytes, std::string> teken_stil(const RapportModel& m, OpnameDocument& doc) {
    ::testing::internal::CaptureStderr();
    auto r = teken_rapport(m, doc, {});
    ::testing::internal::GetCapturedStderr();
    return r;
}

// Recording page 0 is the cover and carries no page number; each later page's footer reads one
// more than its index, so indices 1, 2 and 3 show Pagina 2, 3 and 4.
TEST(Rapport, LeegRapportHeeftVierPaginasMetVoetteksten2Tot4) {
    OpnameDocument doc("Org", 595, 842, "Laag 1");
    ASSERT_TRUE(teken_stil(leeg_model(), doc));
    EXPECT_EQ(doc.aantal_paginas(), 4u);
    for (const auto& p : alle<opname::Pagina>(doc)) {
        EXPECT_EQ(p.breedte, 595);
        EXPECT_EQ(p.hoogte, 842);
        EXPECT_EQ(p.laag_naam, "Laag 1");
    }
    std::vector<std::pair<std::uint32_t, std::string>> nummers;
    for (const auto& t : alle<opname::Tekst>(doc))
        if (t.tekst.starts_with("Pagina ")) nummers.emplace_back(t.laag.pagina, t.tekst);
    EXPECT_EQ(nummers, (std::vector<std::pair<std::uint32_t, std::string>>{
                           {1, "Pagina 2"}, {2, "Pagina 3"}, {3, "Pagina 4"}}));
    // Each section loads its own pair of fonts.
    EXPECT_EQ(doc.aantal_lettertype_ladingen(), 8u);
    // Sections in order, each from a new page.
    EXPECT_TRUE(test::zoek_tekst(doc, "Samenvatting")->laag == Laag{1});
    EXPECT_TRUE(test::zoek_tekst(doc, "Bevindingen per artikel")->laag == Laag{2});
    EXPECT_TRUE(test::zoek_tekst(doc, "Actielijst")->laag == Laag{3});
}

TEST(Rapport, FoutTeksten) {
    // n selects which of the eight font loads fails, from the cover's pair (0 and 1) to the action
    // list's (6 and 7); whichever it is, the report fails and the error is the writer's text after
    // the fixed prefix.
    for (std::size_t n = 0; n < 8; ++n) {
        OpnameDocument doc("Org", 595, 842, "Laag 1");
        doc.laat_lettertype_falen(n, "libharu-fout 0x1015 (detail 0)");
        const auto r = teken_stil(leeg_model(), doc);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "Font laden mislukt: libharu-fout 0x1015 (detail 0)");
    }
    // Save failures are injected by kind: Serialiseren maps to the "PDF opslaan mislukt: " prefix
    // and Flush to "Buffer flush mislukt: ", each followed by the injected text.
    OpnameDocument opslaan("Org", 595, 842, "Laag 1");
    opslaan.laat_opslaan_falen({OpslaanFout::Soort::Serialiseren, "x"});
    EXPECT_EQ(teken_stil(leeg_model(), opslaan).error(), "PDF opslaan mislukt: x");
    OpnameDocument flush("Org", 595, 842, "Laag 1");
    flush.laat_opslaan_falen({OpslaanFout::Soort::Flush, "y"});
    EXPECT_EQ(teken_stil(leeg_model(), flush).error(), "Buffer flush mislukt: y");
}

TEST(Rapport, FontFoutStoptDirect) {
    OpnameDocument doc("Org", 595, 842, "Laag 1");
    doc.laat_lettertype_falen(4, "weg");  // the findings table's pair
    RapportModel m = leeg_model();
    m.alle_bevindingen = {bevinding("A", "goed", "laag")};
    // With load 4 failing, drawing ends at once: neither the findings heading nor the later action
    // list heading is ever recorded, although a finding exists to draw.
    ASSERT_FALSE(teken_stil(m, doc));
    EXPECT_EQ(test::zoek_tekst(doc, "Bevindingen per artikel"), nullptr);
    EXPECT_EQ(test::zoek_tekst(doc, "Actielijst"), nullptr);
}

// ------------------------------------------------------------ the libharu writer

TEST(LibharuDocument, WeigeringVanDeSchrijverBlijftStaanTotHetOpslaan) {
    // The real writer, outside the report: a font name libharu does not know is refused, and the
    // error carries both the libharu code and the name of the call that raised it.
    auto doc = maak_pdf_document("t", 595, 842, "Laag 1");
    const auto font = doc->laad_lettertype("Geen-Standaardfont");
    ASSERT_FALSE(font);
    // HPDF_INVALID_FONT_NAME, with the call that raised it.
    EXPECT_EQ(font.error(), "libharu-fout 0x102F (detail 0) bij HPDF_GetFont");
    // Drawing after a refusal does nothing and saving reports the first error.
    doc->vul_rechthoek(doc->eerste_laag(), Rechthoek{0, 0, 10, 10}, KLEUR_WIT);
    const auto bytes = doc->opslaan();
    ASSERT_FALSE(bytes);
    // The stored refusal surfaces as a serialisation failure, not a flush failure, with its text
    // unchanged.
    EXPECT_EQ(bytes.error().soort, OpslaanFout::Soort::Serialiseren);
    EXPECT_EQ(bytes.error().tekst, font.error());
}

TEST(LibharuDocument, TeLangeTitelWordtAfgekapt) {
    // libharu refuses strings over 65535 bytes; the report is still made.
    auto doc = maak_pdf_document(std::string(70000, 'a'), 595, 842, "Laag 1");
    // Only a successful load and save are checked; the shortened title is not read back.
    ASSERT_TRUE(doc->laad_lettertype("Helvetica"));
    EXPECT_TRUE(doc->opslaan());
}

// The cover name's measure is the bold standard font's own metrics: each
// character of the encoding as wide as libharu's Helvetica-Bold has it.
TEST(LibharuDocument, VetteBreedteIsDieVanHelveticaBold) {
    // Characters 0x20 to 0x7E and 0xA0 to 0xFF are used as code points directly; 0x7F to 0x9F are
    // skipped here and the list below supplies the encoding's characters for that range.
    std::vector<char32_t> tekens;
    for (char32_t c = 0x20; c <= 0xFF; ++c)
        if (c < 0x7F || c >= 0xA0) tekens.push_back(c);
    // The encoding's characters between 0x80 and 0x9F.
    for (const char32_t c : {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
                             0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
                             0x0161, 0x203A, 0x0153, 0x017E, 0x0178})
        tekens.push_back(c);
    // HPDF_Free is the deleter, so the libharu document is released even when an ASSERT below
    // returns early.
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, void (*)(HPDF_Doc)> pdf(HPDF_New(nullptr, nullptr), HPDF_Free);
    ASSERT_TRUE(pdf);
    const HPDF_Font font = HPDF_GetFont(pdf.get(), "Helvetica-Bold", "WinAnsiEncoding");
    ASSERT_TRUE(font);
    // Each code point is turned into UTF-8 by hand: one byte below 0x80, two below 0x800,
    // otherwise three, which covers every listed value. Example: U+00E9 gives 0xC0 | 0x03 = 0xC3
    // and 0x80 | 0x29 = 0xA9.
    for (const char32_t c : tekens) {
        std::string utf8;
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
        // At size 1000 the measure equals libharu's glyph width in thousandths of an em, so each
        // character is compared exactly, as floats with no tolerance.
        EXPECT_EQ(vette_breedte(utf8, 1000), static_cast<float>(HPDF_Font_GetUnicodeWidth(font, c)))
            << "U+" << std::hex << static_cast<std::uint32_t>(c);
    }
    // 77.36 at 16 pt means the eight letters total 4835 thousandths: 4835 × 16 / 1000 = 77.36.
    EXPECT_FLOAT_EQ(vette_breedte("Gemeente", 16), 77.36f);
}

// ------------------------------------------------------------ the real PDF

struct Uitvoer {
    // Stays -1 when popen fails; otherwise it takes pclose's wait status, which is 0 for a command
    // that exited with 0.
    int status = -1;
    std::string tekst;
};

Uitvoer voer_uit(const std::string& opdracht) {
    Uitvoer u;
    // Appending 2>&1 sends the command's error output into the same pipe, so tekst holds stdout
    // and stderr together for the assertion messages.
    std::unique_ptr<FILE, int (*)(FILE*)> pijp(popen((opdracht + " 2>&1").c_str(), "r"), pclose);
    if (!pijp) return u;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pijp.get())) > 0) u.tekst.append(buf.data(), n);
    // release hands the stream to this explicit pclose, so the unique_ptr's deleter does not close
    // it a second time.
    u.status = pclose(pijp.release());
    return u;
}

// The shell's command -v exits 0 only when the name resolves, which decides whether the real-PDF
// tests run at all.
bool heeft_programma(const std::string& naam) { return voer_uit("command -v " + naam).status == 0; }

// One text as a page draws it: where it starts and the bytes of its
// strings, in order.
struct GetekendeTekst {
    // Start of the text line, set by the last Td or Tm before its strings.
    float x = 0, y = 0;
    std::string bytes;
};

// Rewrites the PDF through qpdf's QDF mode with object streams off, which leaves the page content
// streams readable, and joins those streams. A small tokenizer then collects strings and numbers
// as operands, and operators act on them. Only BT, ET, Td, Tm and Tj are interpreted, which is
// enough to recover each drawn text's start and bytes; other operators only clear the operands.
std::vector<GetekendeTekst> getekende_teksten(const std::string& pdf) {
    const std::string qdf = pdf + ".qdf";
    EXPECT_EQ(voer_uit("qpdf --qdf --object-streams=disable '" + pdf + "' '" + qdf + "'").status, 0);
    std::ifstream in(qdf, std::ios::binary);
    const std::string bestand((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only the pages' content streams, which qpdf marks with a comment.
    std::string inhoud;
    for (std::size_t p = bestand.find("%% Contents for page"); p != std::string::npos;
         p = bestand.find("%% Contents for page", p + 1)) {
        // begin + 7 skips the word stream and its newline; the content ends at the newline before
        // endstream. A page lacking either marker ends the scan, so later pages are not read.
        const std::size_t begin = bestand.find("stream\n", p);
        const std::size_t eind = bestand.find("\nendstream", begin);
        if (begin == std::string::npos || eind == std::string::npos) break;
        inhoud += bestand.substr(begin + 7, eind - begin - 7) + "\n";
    }
    std::vector<GetekendeTekst> uit;
    bool in_tekst = false, getoond = false;
    double regel_x = 0, regel_y = 0;
    std::vector<std::string> operanden;
    std::size_t i = 0;
    while (i < inhoud.size()) {
        const char c = inhoud[i];
        // A literal string: parentheses may nest, so depth counts them and only the one that
        // closes depth 0 ends the string; nested parentheses stay in the text.
        if (c == '(') {
            std::string tekst;
            int diepte = 1;
            for (++i; i < inhoud.size() && diepte > 0; ++i) {
                char t = inhoud[i];
                // A backslash takes the next character. Up to three octal digits become one byte,
                // for example \101 gives 1 × 64 + 0 × 8 + 1 = 65. The letters n, r and t become
                // control characters, and any other character, such as ( ) or \, stands for
                // itself.
                if (t == '\\') {
                    const char v = inhoud[++i];
                    if (v >= '0' && v <= '7') {
                        int waarde = 0;
                        for (int k = 0; k < 3 && inhoud[i] >= '0' && inhoud[i] <= '7'; ++k, ++i)
                            waarde = waarde * 8 + (inhoud[i] - '0');
                        // The digit loop left i on the first non-digit; stepping back one lets the
                        // outer loop's ++i land there.
                        --i;
                        t = static_cast<char>(waarde);
                    } else {
                        t = v == 'n' ? '\n' : v == 'r' ? '\r' : v == 't' ? '\t' : v;
                    }
                } else if (t == '(') {
                    ++diepte;
                } else if (t == ')' && --diepte == 0) {
                    break;
                }
                tekst += t;
            }
            // break skipped the loop's own increment, so this steps past the closing parenthesis.
            ++i;
            operanden.push_back(std::move(tekst));
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        // Any other token runs to the next whitespace or opening parenthesis, so a string written
        // right after an operator is still read as a string.
        std::size_t eind = i;
        while (eind < inhoud.size() && !std::isspace(static_cast<unsigned char>(inhoud[eind])) && inhoud[eind] != '(')
            ++eind;
        const std::string woord = inhoud.substr(i, eind - i);
        i = eind;
        // BT starts a text object at the origin; setting getoond makes its first move open a new
        // entry.
        if (woord == "BT") {
            in_tekst = true;
            getoond = true;
            regel_x = regel_y = 0;
        } else if (woord == "ET") {
            in_tekst = false;
        } else if (in_tekst && (woord == "Td" || woord == "Tm") && operanden.size() >= 2) {
            const double dx = std::stod(operanden[operanden.size() - 2]);
            const double dy = std::stod(operanden.back());
            regel_x = woord == "Tm" ? dx : regel_x + dx;
            regel_y = woord == "Tm" ? dy : regel_y + dy;
            // Moves in a row before a string make one start.
            if (getoond) uit.emplace_back();
            getoond = false;
            uit.back().x = static_cast<float>(regel_x);
            uit.back().y = static_cast<float>(regel_y);
        } else if (in_tekst && woord == "Tj" && !operanden.empty() && !uit.empty()) {
            uit.back().bytes += operanden.back();
            getoond = true;
        }
        // Tokens starting with a letter or a quote are operators and clear the operand list,
        // including strings pushed above; numbers, names and other tokens stay as operands for the
        // next operator.
        if (std::isalpha(static_cast<unsigned char>(woord[0])) || woord[0] == '\'') operanden.clear();
        else operanden.push_back(woord);
    }
    return uit;
}

// Each test is skipped when qpdf or any of the three poppler tools cannot be found; files go to a
// temporary folder owned by the fixture.
class EchtePdf : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* p : {"qpdf", "pdfinfo", "pdffonts", "pdftotext"})
            if (!heeft_programma(p)) GTEST_SKIP() << p << " ontbreekt (scripts/install-deps.sh)";
    }

    // Stores the logo status line in logo_regel_ for the tests that check it. If generation fails,
    // the test is marked failed and no file is written, but the path is still returned, so later
    // tool calls fail on it.
    std::string schrijf(const RapportInvoer& invoer, const std::string& naam) {
        ::testing::internal::CaptureStderr();
        const auto pdf = genereer_rapport_pdf(invoer);
        logo_regel_ = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(pdf) << (pdf ? "" : pdf.error());
        const auto pad = (map_ / naam).string();
        if (pdf) std::ofstream(pad, std::ios::binary).write(reinterpret_cast<const char*>(pdf->data()), pdf->size());
        return pad;
    }

    // tijdelijk_ is declared before map_, so it is built first and map_ can take its path; the
    // reverse order would read an unbuilt member.
    const zyl_test::TijdelijkeMap tijdelijk_{"rg_pdf"};
    const std::filesystem::path map_ = tijdelijk_.pad();
    std::string logo_regel_;
};

// Three findings with statuses verkeerd, goed and deels. conformiteit 33.33 should read back as
// 33%, and the counts give one high, one middle and no low risk.
RapportInvoer voorbeeld() {
    RapportInvoer in;
    in.organisatie_naam = "Stichting \xC3\x9Ctrecht & Co \xE2\x80\x93 \xE6\x97\xA5";
    in.scan_id = "SCAN-42";
    in.datum = "2026-12-16T09:30:00+00:00";
    in.uitgevoerd_door = "j.de.vries";
    in.bevindingen = {bevinding("Art. 30", "verkeerd", "hoog", "Het register ontbreekt.", "Stel een register op.",
                                "Register van verwerkingsactiviteiten"),
                      bevinding("Art. 6", "goed", "midden", "", "", "Rechtsgrond"),
                      bevinding("Art. 32", "deels", "midden", "Geen multifactor-authenticatie.", "",
                                "Beveiliging")};
    in.conformiteit = 33.33;
    in.hoog = 1;
    in.midden = 1;
    return in;
}

// A text of 65,536 bytes or more in any field is drawn whole, from where a
// short one starts, and the report is made; the cover holds the name on two
// lines at most, the first as many characters as fit.
TEST_F(EchtePdf, LangeTekstenWordenHeelGetekend) {
    // Exactly 65536 bytes, one more than libharu takes in a string, built from a 36-character run
    // and cut to size.
    std::string lang;
    while (lang.size() < 65536) lang += "abcdefghijklmnopqrstuvwxyz0123456789";
    lang.resize(65536);
    struct Geval {
        std::string veld;
        std::string verwacht;  // the whole text drawn
        float x, y;
    };
    // Expected bytes and start for each field. The cover name cannot stay whole at this length, so
    // only its first 73 characters are sought, centred as (595 − w) × 0.5 with w that line's
    // width. The other fields are drawn whole at their usual positions.
    const std::vector<Geval> gevallen{
        {"organisatie_naam", lang.substr(0, 73), (595.0f - 476.184f) * 0.5f, 270},  // 73 characters fit
        {"scan_id", "Scan-ID: " + lang, 56, 100},
        {"artikel", "1. " + lang + " | T", 78, 721},
        {"titel", "1. A | " + lang, 78, 721},
        {"toelichting", lang, 65, 684},  // the second line of its detail block
    };
    for (const auto& g : gevallen) {
        RapportInvoer in;
        in.organisatie_naam = "Org";
        // One finding with status verkeerd and risk hoog, with the long text placed in the field
        // under test while every other field stays short.
        auto b = bevinding("A", "verkeerd", "hoog", "", "", "T");
        if (g.veld == "organisatie_naam") in.organisatie_naam = lang;
        if (g.veld == "scan_id") in.scan_id = lang;
        if (g.veld == "artikel") b.artikel = lang;
        if (g.veld == "titel") b.titel = lang;
        if (g.veld == "toelichting") b.toelichting = lang;
        in.bevindingen = {b};
        const auto pad = schrijf(in, g.veld + ".pdf");
        ASSERT_EQ(voer_uit("qpdf --check '" + pad + "'").status, 0) << g.veld;
        bool gevonden = false;
        // Every drawn text equal to the expected bytes must stand at the expected start, and at
        // least one must exist.
        for (const auto& t : getekende_teksten(pad)) {
            if (t.bytes != g.verwacht) continue;
            gevonden = true;
            EXPECT_FLOAT_EQ(t.x, g.x) << g.veld;
            EXPECT_FLOAT_EQ(t.y, g.y) << g.veld;
        }
        EXPECT_TRUE(gevonden) << g.veld;
    }
}

// The writer finishes a page's content when the next page is added; what is
// drawn on it later still shows on it.
TEST_F(EchtePdf, LaterGetekendOpEenEerderePaginaBlijftOpDiePagina) {
    // Pages are added first and the first page is drawn on again afterwards, interleaved with a
    // rectangle on the second page; pdftotext must show each text on the page it was drawn for, in
    // drawing order.
    auto doc = maak_pdf_document("t", 595, 842, "Laag 1");
    const auto font = doc->laad_lettertype("Helvetica");
    ASSERT_TRUE(font);
    const Laag eerste = doc->eerste_laag();
    doc->plaats_tekst(eerste, "eerst", 12, 56, 700, *font, KLEUR_TEKST);
    const Laag tweede = doc->voeg_pagina_toe(595, 842, "Laag 1");
    doc->plaats_tekst(tweede, "tweede", 12, 56, 700, *font, KLEUR_TEKST);
    doc->voeg_pagina_toe(595, 842, "Laag 1");
    doc->plaats_tekst(eerste, "later", 12, 56, 600, *font, KLEUR_HOOG);
    doc->vul_rechthoek(tweede, Rechthoek{56, 100, 100, 120}, KLEUR_KOP);
    doc->plaats_tekst(eerste, "nog later", 12, 56, 500, *font, KLEUR_TEKST);
    const auto pdf = doc->opslaan();
    ASSERT_TRUE(pdf);
    const auto pad = (map_ / "later.pdf").string();
    std::ofstream(pad, std::ios::binary).write(reinterpret_cast<const char*>(pdf->data()), pdf->size());
    EXPECT_EQ(voer_uit("qpdf --check '" + pad + "'").status, 0);
    // Here pdftotext separates the text lines by a blank line and ends each page with a form feed.
    EXPECT_EQ(voer_uit("pdftotext -f 1 -l 1 '" + pad + "' -").tekst, "eerst\n\nlater\n\nnog later\n\n\f");
    EXPECT_EQ(voer_uit("pdftotext -f 2 -l 2 '" + pad + "' -").tekst, "tweede\n\n\f");
}

TEST_F(EchtePdf, TitelHoudtTekensBuitenHetBasisvlak) {
    // Each name must come back byte for byte on pdfinfo's Title line; only the document title is
    // checked, and both runs overwrite the same file.
    for (const std::string naam : {"Zorg \xF0\x9F\x94\x92 B.V.", "\xF0\x9D\x84\x9E \xC3\xA9\xE6\x97\xA5 \xF0\x9F\x98\x80"}) {
        RapportInvoer in;
        in.organisatie_naam = naam;
        const auto pad = schrijf(in, "titel.pdf");
        const auto info = voer_uit("pdfinfo '" + pad + "'").tekst;
        EXPECT_NE(info.find("Title:           " + naam + "\n"), std::string::npos) << info;
    }
}

TEST_F(EchtePdf, GeldigBestandMetTitelVersieFontsEnTeksten) {
    const auto pad = schrijf(voorbeeld(), "rapport.pdf");
    EXPECT_EQ(voer_uit("qpdf --check '" + pad + "'").status, 0);

    const auto info = voer_uit("pdfinfo '" + pad + "'").tekst;
    EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
    // 1.3, unless a logo with transparency was found (run from the source folder).
    const bool logo = logo_regel_.find("geladen van schijf") != std::string::npos;
    EXPECT_NE(info.find(logo ? "PDF version:     1.4\n" : "PDF version:     1.3\n"), std::string::npos) << info;
    // The title reads back with its non-ASCII letters.
    EXPECT_NE(info.find("Title:           Stichting \xC3\x9Ctrecht & Co \xE2\x80\x93 \xE6\x97\xA5\n"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;

    const auto fonts = voer_uit("pdffonts '" + pad + "'").tekst;
    std::istringstream regels(fonts);
    std::string regel;
    // The trailing space in each prefix keeps Helvetica-Bold lines from also counting as
    // Helvetica; exactly one line of each is expected.
    int standaard = 0;
    while (std::getline(regels, regel)) {
        if (regel.starts_with("Helvetica ") || regel.starts_with("Helvetica-Bold ")) {
            ++standaard;
            EXPECT_NE(regel.find("Type 1"), std::string::npos) << regel;
            EXPECT_NE(regel.find("WinAnsi"), std::string::npos) << regel;
            EXPECT_NE(regel.find(" no  no "), std::string::npos) << regel;  // not embedded, no subset
        }
    }
    EXPECT_EQ(standaard, 2) << fonts;

    // Each expected label and value is searched as one string in the layout-preserving text.
    const auto tekst = voer_uit("pdftotext -layout '" + pad + "' -").tekst;
    for (const char* gezocht :
         {"Morvane ZYL Triveld", "Scan uitgevoerd voor:", "Stichting \xC3\x9Ctrecht & Co \xE2\x80\x93 ?",
          "Scan-ID: SCAN-42", "Datum: 2026-12-16T09:30:00+00:00", "Uitgevoerd door: j.de.vries", "Samenvatting",
          "Conformiteit: 33%", "Hoog risico: 1", "Midden risico: 1", "Laag risico: 0", "Top bevindingen",
          "Art. 30 | Register van verwerkingsactiviteiten", "Bevindingen per artikel", "Verkeerd",
          "Bevinding: Het register ontbreekt.", "Aanbeveling: Stel een register op.",
          "Bevinding: Geen multifactor-authenticatie.", "Actielijst", "De onderstaande punten vereisen directe actie.",
          "1. Art. 30 | Register van verwerkingsactiviteiten", "2. Art. 32 | Beveiliging", "Afgehandeld op:",
          "Naam:", "Pagina 2", "Pagina 3", "Pagina 4", "geen juridisch bindend advies"}) {
        EXPECT_NE(tekst.find(gezocht), std::string::npos) << gezocht;
    }
}

// Letters outside the fonts' encoding show in their nearest form; the
// document title keeps them as they are.
TEST_F(EchtePdf, LettersBuitenDeCoderingInHunNaasteVorm) {
    auto in = voorbeeld();
    in.organisatie_naam = "Bakkerij \u015Eahin";
    in.uitgevoerd_door = "\u0141ukasz Dvo\u0159\u00E1k";
    in.bevindingen[0].titel = "Register \u0132sselmonde";
    in.bevindingen[0].aanbeveling = "Laat \u0141ukasz Dvo\u0159\u00E1k het register van \u0132sselmonde opstellen.";
    const auto pad = schrijf(in, "letters.pdf");
    EXPECT_EQ(voer_uit("qpdf --check '" + pad + "'").status, 0);
    EXPECT_NE(voer_uit("pdfinfo '" + pad + "'").tekst.find("Title:           Bakkerij \u015Eahin\n"), std::string::npos);

    const auto tekst = voer_uit("pdftotext -layout '" + pad + "' -").tekst;
    for (const std::string gezocht :
         {"Bakkerij Sahin", "Uitgevoerd door: Lukasz Dvor\u00E1k", "Art. 30 | Register IJsselmonde",
          "Aanbeveling: Laat Lukasz Dvor\u00E1k het register van IJsselmonde opstellen.",
          "1. Art. 30 | Register IJsselmonde"}) {
        EXPECT_NE(tekst.find(gezocht), std::string::npos) << gezocht << "\n" << tekst;
    }
    // Not a single '?' may appear in the extracted text, so every letter outside the encoding was
    // replaced by a drawable form.
    EXPECT_EQ(tekst.find('?'), std::string::npos) << tekst;
}

TEST_F(EchtePdf, ZonderBevindingenVierPaginasEnLegeTitelMag) {
    RapportInvoer leeg;
    // A default RapportInvoer, with an empty organisation name, still gives four pages with both
    // section headings. Whether a logo is found depends on the working folder, so only the prefix
    // of the status line is checked.
    const auto pad = schrijf(leeg, "leeg.pdf");
    EXPECT_EQ(voer_uit("qpdf --check '" + pad + "'").status, 0);
    const auto info = voer_uit("pdfinfo '" + pad + "'").tekst;
    EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
    const auto tekst = voer_uit("pdftotext '" + pad + "' -").tekst;
    EXPECT_NE(tekst.find("Bevindingen per artikel"), std::string::npos);
    EXPECT_NE(tekst.find("Actielijst"), std::string::npos);
    EXPECT_TRUE(logo_regel_.starts_with("[report_generator] voorblad-logo: ")) << logo_regel_;
}

TEST_F(EchtePdf, TweeAanroepenGevenDezelfdePaginasEnTeksten) {
    auto invoer = voorbeeld();
    // Eighty findings are added, one in three of them deels (i = 0, 3, 6 …), so the table runs
    // over several pages. The two runs must give the same text and the same page count.
    for (int i = 0; i < 80; ++i)
        invoer.bevindingen.push_back(bevinding("Art. " + std::to_string(i), i % 3 ? "goed" : "deels", "laag",
                                               "Een toelichting van redelijke lengte.", "Een aanbeveling."));
    const auto a = schrijf(invoer, "a.pdf");
    const auto b = schrijf(invoer, "b.pdf");
    const auto ta = voer_uit("pdftotext -layout '" + a + "' -");
    const auto tb = voer_uit("pdftotext -layout '" + b + "' -");
    EXPECT_EQ(ta.status, 0);
    EXPECT_EQ(ta.tekst, tb.tekst);
    EXPECT_EQ(voer_uit("pdfinfo '" + a + "' | grep Pages").tekst, voer_uit("pdfinfo '" + b + "' | grep Pages").tekst);
    EXPECT_EQ(voer_uit("qpdf --check '" + a + "'").status, 0);
}

TEST_F(EchtePdf, LogoMetTransparantieInHetBestand) {
    // The cover logo is found through the working folder: app/icons beside the sources.
    const auto oud = std::filesystem::current_path();
    // Three parent_path steps climb from the logo file past icons and app to the folder holding
    // app, where the default candidates look. The old working folder is restored right after,
    // before any assertion runs.
    std::filesystem::current_path(std::filesystem::path(LOGO_BRON).parent_path().parent_path().parent_path());
    const auto pad = schrijf(voorbeeld(), "logo.pdf");
    std::filesystem::current_path(oud);
    EXPECT_EQ(logo_regel_, "[report_generator] voorblad-logo: geladen van schijf\n");
    EXPECT_EQ(voer_uit("qpdf --check '" + pad + "'").status, 0);
    const auto beelden = voer_uit("pdfimages -list '" + pad + "'").tekst;
    // pdfimages lists an smask entry for an image drawn with its alpha channel.
    EXPECT_NE(beelden.find("smask"), std::string::npos) << beelden;
    // A soft mask needs PDF 1.4.
    const auto info = voer_uit("pdfinfo '" + pad + "'").tekst;
    EXPECT_NE(info.find("PDF version:     1.4\n"), std::string::npos) << info;
}

TEST_F(EchtePdf, OndoorzichtigLogoHeeftGeenMaskerEnBlijft13) {
    // A fully opaque logo needs no soft mask, so the file stays at 1.3.
    png_image beeld{};
    beeld.version = PNG_IMAGE_VERSION;
    beeld.width = 40;
    beeld.height = 20;
    beeld.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(40 * 20 * 3, 0x40);
    const auto logo = map_ / "ondoorzichtig.png";
    ASSERT_TRUE(png_image_write_to_file(&beeld, logo.c_str(), 0, pixels.data(), 0, nullptr));

    auto document = maak_pdf_document("Org", 595, 842, "Laag 1");
    ::testing::internal::CaptureStderr();
    // The written file is the only candidate, so the one status line must report it loaded.
    const auto pdf = teken_rapport(leeg_model(), *document, {logo});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[report_generator] voorblad-logo: geladen van schijf\n");
    ASSERT_TRUE(pdf);
    const auto pad = (map_ / "ondoorzichtig.pdf").string();
    std::ofstream(pad, std::ios::binary).write(reinterpret_cast<const char*>(pdf->data()), pdf->size());
    const auto beelden = voer_uit("pdfimages -list '" + pad + "'").tekst;
    // One image entry and no smask entry are expected.
    EXPECT_NE(beelden.find(" image "), std::string::npos) << beelden;
    EXPECT_EQ(beelden.find("smask"), std::string::npos) << beelden;
    EXPECT_NE(voer_uit("pdfinfo '" + pad + "'").tekst.find("PDF version:     1.3\n"), std::string::npos);
}

}  // namespace
}  // namespace report_generator
