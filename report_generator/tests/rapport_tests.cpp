#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "hulp.hpp"
#include "report_generator/opmaak.hpp"
#include "report_generator/rapport.hpp"

namespace report_generator {
namespace {

using test::alle;
using test::bevinding;

// ------------------------------------------------------------ assembly on a recording

RapportModel leeg_model(std::string naam = "Org") {
    RapportModel m;
    m.organisatie_naam = std::move(naam);
    return m;
}

std::expected<PdfBytes, std::string> teken_stil(const RapportModel& m, OpnameDocument& doc) {
    ::testing::internal::CaptureStderr();
    auto r = teken_rapport(m, doc, {});
    ::testing::internal::GetCapturedStderr();
    return r;
}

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
    for (std::size_t n = 0; n < 8; ++n) {
        OpnameDocument doc("Org", 595, 842, "Laag 1");
        doc.laat_lettertype_falen(n, "libharu-fout 0x1015 (detail 0)");
        const auto r = teken_stil(leeg_model(), doc);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "Font laden mislukt: libharu-fout 0x1015 (detail 0)");
    }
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
    ASSERT_FALSE(teken_stil(m, doc));
    EXPECT_EQ(test::zoek_tekst(doc, "Bevindingen per artikel"), nullptr);
    EXPECT_EQ(test::zoek_tekst(doc, "Actielijst"), nullptr);
}

// ------------------------------------------------------------ the libharu writer

TEST(LibharuDocument, WeigeringVanDeSchrijverBlijftStaanTotHetOpslaan) {
    auto doc = maak_pdf_document("t", 595, 842, "Laag 1");
    const auto font = doc->laad_lettertype("Geen-Standaardfont");
    ASSERT_FALSE(font);
    EXPECT_EQ(font.error(), "libharu-fout 0x102F (detail 0)");  // HPDF_INVALID_FONT_NAME
    // Drawing after a refusal does nothing and saving reports the first error.
    doc->vul_rechthoek(doc->eerste_laag(), Rechthoek{0, 0, 10, 10}, KLEUR_WIT);
    const auto bytes = doc->opslaan();
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().soort, OpslaanFout::Soort::Serialiseren);
    EXPECT_EQ(bytes.error().tekst, font.error());
}

TEST(LibharuDocument, TeLangeTitelWordtAfgekapt) {
    // libharu refuses strings over 65535 bytes; the report is still made.
    auto doc = maak_pdf_document(std::string(70000, 'a'), 595, 842, "Laag 1");
    ASSERT_TRUE(doc->laad_lettertype("Helvetica"));
    EXPECT_TRUE(doc->opslaan());
}

// ------------------------------------------------------------ the real PDF

struct Uitvoer {
    int status = -1;
    std::string tekst;
};

Uitvoer voer_uit(const std::string& opdracht) {
    Uitvoer u;
    std::unique_ptr<FILE, int (*)(FILE*)> pijp(popen((opdracht + " 2>&1").c_str(), "r"), pclose);
    if (!pijp) return u;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pijp.get())) > 0) u.tekst.append(buf.data(), n);
    u.status = pclose(pijp.release());
    return u;
}

bool heeft_programma(const std::string& naam) { return voer_uit("command -v " + naam).status == 0; }

class EchtePdf : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* p : {"qpdf", "pdfinfo", "pdffonts", "pdftotext"})
            if (!heeft_programma(p)) GTEST_SKIP() << p << " ontbreekt (scripts/install-deps.sh)";
        map_ = std::filesystem::temp_directory_path() /
               ("rg_pdf_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        std::filesystem::create_directories(map_);
    }
    void TearDown() override {
        if (!map_.empty()) std::filesystem::remove_all(map_);
    }

    std::string schrijf(const RapportInvoer& invoer, const std::string& naam) {
        ::testing::internal::CaptureStderr();
        const auto pdf = genereer_rapport_pdf(invoer);
        logo_regel_ = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(pdf) << (pdf ? "" : pdf.error());
        const auto pad = (map_ / naam).string();
        if (pdf) std::ofstream(pad, std::ios::binary).write(reinterpret_cast<const char*>(pdf->data()), pdf->size());
        return pad;
    }

    std::filesystem::path map_;
    std::string logo_regel_;
};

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

TEST_F(EchtePdf, GeldigBestandMetTitelVersieFontsEnTeksten) {
    const auto pad = schrijf(voorbeeld(), "rapport.pdf");
    EXPECT_EQ(voer_uit("qpdf --check '" + pad + "'").status, 0);

    const auto info = voer_uit("pdfinfo '" + pad + "'").tekst;
    EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
    EXPECT_NE(info.find("PDF version:     1.3\n"), std::string::npos) << info;
    // The title reads back with its non-ASCII letters; a character outside the
    // Basic Multilingual Plane would become "?".
    EXPECT_NE(info.find("Title:           Stichting \xC3\x9Ctrecht & Co \xE2\x80\x93 \xE6\x97\xA5\n"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;

    const auto fonts = voer_uit("pdffonts '" + pad + "'").tekst;
    std::istringstream regels(fonts);
    std::string regel;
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

TEST_F(EchtePdf, ZonderBevindingenVierPaginasEnLegeTitelMag) {
    RapportInvoer leeg;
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
    std::filesystem::current_path(std::filesystem::path(LOGO_BRON).parent_path().parent_path().parent_path());
    const auto pad = schrijf(voorbeeld(), "logo.pdf");
    std::filesystem::current_path(oud);
    EXPECT_EQ(logo_regel_, "[report_generator] voorblad-logo: geladen van schijf\n");
    EXPECT_EQ(voer_uit("qpdf --check '" + pad + "'").status, 0);
    const auto beelden = voer_uit("pdfimages -list '" + pad + "'").tekst;
    EXPECT_NE(beelden.find("smask"), std::string::npos) << beelden;
}

}  // namespace
}  // namespace report_generator
