/*
 * Tests bouw_rapport_model, which copies the header fields and counts from RapportInvoer unchanged
 * and derives three lists from the findings. The tests expect top findings to hold only status
 * "verkeerd", at most three. Action points hold "deels" and "verkeerd". All findings are sorted by
 * article. Order by risk follows risico_rang_kleiner: hoog, midden, laag, then any other value.
 * Sorts are stable, so ties keep input order, and status and risk strings match only exactly.
 */
#include <gtest/gtest.h>

#include "hulp.hpp"
#include "report_generator/model.hpp"

namespace report_generator {
namespace {

using test::bevinding;

// Reduces findings to their article names so that a whole order is checked in one comparison.
std::vector<std::string> artikelen(const std::vector<RapportBevinding>& lijst) {
    std::vector<std::string> uit;
    for (const auto& b : lijst) uit.push_back(b.artikel);
    return uit;
}

// Fixed header values and counts (1, 2, 3 for hoog, midden, laag), so each test varies only the
// findings.
RapportInvoer invoer_met(std::vector<RapportBevinding> bevindingen) {
    RapportInvoer invoer{"Org", "id-1", "2026-01-01", "piet", std::move(bevindingen), 50.0, 1, 2, 3};
    return invoer;
}

TEST(RapportModel, LeegGeeftDrieLegeLijstenEnKopieertDeVelden) {
    const auto model = bouw_rapport_model(invoer_met({}));
    EXPECT_TRUE(model.top_bevindingen.empty());
    EXPECT_TRUE(model.alle_bevindingen.empty());
    EXPECT_TRUE(model.actiepunten.empty());
    EXPECT_EQ(model.organisatie_naam, "Org");
    EXPECT_EQ(model.scan_id, "id-1");
    EXPECT_EQ(model.datum, "2026-01-01");
    EXPECT_EQ(model.uitgevoerd_door, "piet");
    EXPECT_EQ(model.conformiteit, 50.0);
    EXPECT_EQ(model.hoog, 1u);
    EXPECT_EQ(model.midden, 2u);
    EXPECT_EQ(model.laag, 3u);
}

// "deels" makes an action point but never a top finding, even at hoog; "goed" makes neither.
TEST(RapportModel, AlleenDeelsGeeftGeenTopMaarWelActiepunten) {
    const auto model = bouw_rapport_model(invoer_met({bevinding("A", "deels", "hoog"), bevinding("B", "goed", "hoog"),
                                                      bevinding("C", "deels", "laag")}));
    EXPECT_TRUE(model.top_bevindingen.empty());
    EXPECT_EQ(artikelen(model.actiepunten), (std::vector<std::string>{"A", "C"}));
}

// Only "verkeerd" counts here. Risk order is 2 and 4 (hoog, in input order), then 3 (midden), then
// 1 and 5 (laag), and the cut to three keeps 2, 4, 3.
TEST(RapportModel, TopBevindingenStabielOpRisicoEnAfgekaptOpDrie) {
    auto model = bouw_rapport_model(invoer_met({bevinding("1", "verkeerd", "laag"), bevinding("2", "verkeerd", "hoog"),
                                                bevinding("3", "verkeerd", "midden"),
                                                bevinding("4", "verkeerd", "hoog"),
                                                bevinding("5", "verkeerd", "laag")}));
    EXPECT_EQ(artikelen(model.top_bevindingen), (std::vector<std::string>{"2", "4", "3"}));

    // Four equal hoog findings keep the first three, so the cut follows a stable sort.
    model = bouw_rapport_model(invoer_met({bevinding("1", "verkeerd", "hoog"), bevinding("2", "verkeerd", "hoog"),
                                           bevinding("3", "verkeerd", "hoog"), bevinding("4", "verkeerd", "hoog")}));
    EXPECT_EQ(artikelen(model.top_bevindingen), (std::vector<std::string>{"1", "2", "3"}));
}

// Status plays no part in the order. Z dh (deels) stays before M vh (verkeerd) because both are
// hoog and Z dh came first.
TEST(RapportModel, ActiepuntenUitDeInvoervolgordeOpRisico) {
    const auto model = bouw_rapport_model(invoer_met({bevinding("Z dh", "deels", "hoog"),
                                                      bevinding("A vl", "verkeerd", "laag"),
                                                      bevinding("M vh", "verkeerd", "hoog"),
                                                      bevinding("B dm", "deels", "midden")}));
    EXPECT_EQ(artikelen(model.actiepunten), (std::vector<std::string>{"Z dh", "M vh", "B dm", "A vl"}));
}

// Plain byte comparison: "Art. 10" before "Art. 5" because '1' < '5'. Uppercase 'A' (0x41) sorts
// before 'a' (0x61), and é's lead byte 0xC3 sorts after ASCII.
TEST(RapportModel, AlleBevindingenOpArtikelInBytevolgordeStabiel) {
    auto a = bevinding("Art. 5", "goed", "laag", "", "", "eerste");
    auto b = bevinding("Art. 5", "goed", "laag", "", "", "tweede");
    const auto model = bouw_rapport_model(invoer_met({bevinding("art. 5", "goed", "laag"), a,
                                                      bevinding("Art. \xC3\xA9", "goed", "laag"),
                                                      bevinding("Art. 5 lid 1", "goed", "laag"), b,
                                                      bevinding("Art. 10", "goed", "laag")}));
    EXPECT_EQ(artikelen(model.alle_bevindingen),
              (std::vector<std::string>{"Art. 10", "Art. 5", "Art. 5", "Art. 5 lid 1", "Art. \xC3\xA9", "art. 5"}));
    // The two equal "Art. 5" keys keep their input order, told apart by their titles.
    EXPECT_EQ(model.alle_bevindingen[1].titel, "eerste");
    EXPECT_EQ(model.alle_bevindingen[2].titel, "tweede");
}

// "Verkeerd" and "verkeerd " do not count as verkeerd. "onbekend" ranks after laag, so 4 comes
// before 3. "Hoog" and "" also rank last, keeping input order for 5 and 6.
TEST(RapportModel, StatusEnRisicoWordenExactVergeleken) {
    const auto model = bouw_rapport_model(invoer_met({bevinding("1", "Verkeerd", "hoog"),
                                                      bevinding("2", "verkeerd ", "hoog"),
                                                      bevinding("3", "verkeerd", "onbekend"),
                                                      bevinding("4", "verkeerd", "laag"),
                                                      bevinding("5", "deels", "Hoog"),
                                                      bevinding("6", "deels", "")}));
    EXPECT_EQ(artikelen(model.top_bevindingen), (std::vector<std::string>{"4", "3"}));
    EXPECT_EQ(artikelen(model.actiepunten), (std::vector<std::string>{"4", "3", "5", "6"}));
    EXPECT_EQ(model.alle_bevindingen.size(), 6u);
}

TEST(RapportModel, RisicoRang) {
    const auto h = bevinding("", "", "hoog"), m = bevinding("", "", "midden"), l = bevinding("", "", "laag"),
               x = bevinding("", "", "");
    EXPECT_TRUE(risico_rang_kleiner(h, m));
    EXPECT_TRUE(risico_rang_kleiner(m, l));
    EXPECT_TRUE(risico_rang_kleiner(l, x));
    EXPECT_FALSE(risico_rang_kleiner(h, h));
    // Unknown risks rank equal to each other, so "" is not less than "HOOG".
    EXPECT_FALSE(risico_rang_kleiner(x, bevinding("", "", "HOOG")));
}

// Building twice from the same input gives equal models and leaves the input unchanged.
// kloon_bevinding gives a finding equal to its source.
TEST(RapportModel, InvoerBlijftOngewijzigdEnTweeAanroepenGevenHetzelfde) {
    const auto invoer = invoer_met({bevinding("B", "verkeerd", "laag", "e", "a"), bevinding("A", "deels", "hoog")});
    const auto kopie = invoer;
    const auto eerste = bouw_rapport_model(invoer);
    EXPECT_EQ(invoer, kopie);
    EXPECT_EQ(eerste, bouw_rapport_model(invoer));
    EXPECT_EQ(kloon_bevinding(invoer.bevindingen[0]), invoer.bevindingen[0]);
}

}  // namespace
}  // namespace report_generator
