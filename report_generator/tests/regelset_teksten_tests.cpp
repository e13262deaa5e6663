// The texts of the rule set that the application ships, laid out as the
// report lays them out when every rule fails: each stands whole in the
// findings table, each action title ends inside the right margin and each
// advice takes one line of the action list.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "hulp.hpp"
#include "report_generator/secties.hpp"

namespace report_generator {
namespace {

RapportInvoer alle_regels_falen() {
    std::ifstream in(REGELSET_BRON, std::ios::binary);
    const auto regelset = nlohmann::json::parse(in);
    RapportInvoer invoer;
    for (const auto& regel : regelset.at("regels")) {
        invoer.bevindingen.push_back(test::bevinding(
            regel.at("artikel"), regel.at("status_bij_falen"), regel.at("risico_niveau"),
            regel.value("toelichting", ""), regel.value("aanbeveling", ""), regel.at("titel")));
    }
    return invoer;
}

TEST(MeegeleverdeTeksten, StaanHeelInDeTabelEnBinnenDeMarge) {
    const RapportInvoer invoer = alle_regels_falen();
    ASSERT_EQ(invoer.bevindingen.size(), 38u);
    const RapportModel model = bouw_rapport_model(invoer);
    ASSERT_EQ(model.actiepunten.size(), invoer.bevindingen.size());

    OpnameDocument doc("t", 595, 842, "Laag 1");
    std::uint32_t paginanummer = 2;
    Tekenstaat staat{doc, paginanummer, Laag{}, *laad_fonts(doc)};
    staat.laag = nieuwe_pagina(doc, paginanummer);
    teken_bevindingen(staat, model);
    staat.laag = nieuwe_pagina(doc, paginanummer);
    teken_actielijst(staat, model);

    const std::string beletsel = "\u2026";
    for (const auto& b : invoer.bevindingen) {
        SCOPED_TRACE(b.artikel + " | " + b.titel);
        // A text of its own with an ellipsis would hide a cut one.
        for (const auto* tekst : {&b.artikel, &b.titel, &b.toelichting, &b.aanbeveling})
            EXPECT_EQ(tekst->find(beletsel), std::string::npos) << *tekst;
        // Both texts present: the block shows each on a line of its own.
        EXPECT_EQ(detailregels(b).regels,
                  (std::vector<std::string>{"Bevinding: " + b.toelichting, "Aanbeveling: " + b.aanbeveling}));
    }
    std::size_t titels = 0, adviesregels = 0;
    for (const auto& t : test::alle<opname::Tekst>(doc)) {
        // The table's cells and detail lines are cut with an ellipsis where they do not fit.
        if (t.grootte == 8.5f) {
            EXPECT_EQ(t.tekst.find(beletsel), std::string::npos) << t.tekst;
        }
        // Action titles are bold 10 pt and never wrapped or cut.
        if (t.grootte == 10 && t.lettertype == FONT_VET) {
            ++titels;
            EXPECT_LE(t.x + geschatte_breedte(t.tekst, 10), RAND_RECHTS) << t.tekst;
        }
        // Advice lines are regular 9 pt, one per action when none wraps.
        if (t.grootte == 9 && t.lettertype == FONT_REGULIER) ++adviesregels;
    }
    EXPECT_EQ(titels, invoer.bevindingen.size());
    EXPECT_EQ(adviesregels, invoer.bevindingen.size());
}

// The lengths behind that layout, in characters, by the report's estimate of
// half the font size per character: the article and title fit their table
// columns, the explanation a detail line after "Bevinding: ", the advice one
// action-list line after "Aanbeveling: ".
TEST(MeegeleverdeTeksten, BlijvenBinnenHunLengtes) {
    const auto tekens = [](const std::string& s) {
        std::size_t n = 0;
        for (const unsigned char c : s) n += (c & 0xC0) != 0x80;
        return n;
    };
    for (const auto& b : alle_regels_falen().bevindingen) {
        SCOPED_TRACE(b.artikel + " | " + b.titel);
        EXPECT_LE(tekens(b.artikel), 13u);
        EXPECT_LE(tekens(b.titel), 45u);
        EXPECT_LE(tekens(b.toelichting), 99u);
        EXPECT_LE(tekens(b.aanbeveling), 90u);
    }
}

}  // namespace
}  // namespace report_generator
