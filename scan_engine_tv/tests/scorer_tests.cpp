// The scorer: percentage (divide, then scale), risk counts of results that
// are not "goed", and the score class with its strict thresholds.
#include <gtest/gtest.h>

#include <vector>

#include "scan_engine_tv/scorer.hpp"

namespace {

using scan_engine_tv::RegelResultaat;
using scan_engine_tv::RegelStatus;
using scan_engine_tv::RisicoNiveau;
using scan_engine_tv::ScoreResultaat;

// n results of one status and risk level.
std::vector<RegelResultaat> maal(std::size_t n, RegelStatus s, RisicoNiveau r = RisicoNiveau::Laag) {
    return std::vector<RegelResultaat>(n, RegelResultaat{"t", "id", "Art. 1", s, r});
}

// Concatenates the parts in order, so one table row can mix statuses and risks.
std::vector<RegelResultaat> samen(std::initializer_list<std::vector<RegelResultaat>> delen) {
    std::vector<RegelResultaat> uit;
    for (const auto& d : delen) uit.insert(uit.end(), d.begin(), d.end());
    return uit;
}

// Short aliases keep each table row on one line.
constexpr auto G = RegelStatus::Goed;
constexpr auto D = RegelStatus::Deels;
constexpr auto V = RegelStatus::Verkeerd;
constexpr auto L = RisicoNiveau::Laag;
constexpr auto M = RisicoNiveau::Midden;
constexpr auto H = RisicoNiveau::Hoog;

struct Geval {
    const char* naam;
    std::vector<RegelResultaat> resultaten;
    ScoreResultaat verwacht;  // percentage, laag, midden, hoog, class
};

// The percentage is goed divided by total, then times 100. 29/50 gives 0.58, and 0.58 * 100 is
// 57.99999999999999 as a double, which is why exact equality is used. Deels counts as not goed: 1
// of 2 gives 50. Exactly 80 gives class 0 and exactly 60 gives class 1. 79 without hoog gives
// class 1, and 57.99999999999999 gives class 2. One hoog result gives class 2 even at 99. An empty
// list gives 100 and class 0.
TEST(BerekenScore, PercentageCountsAndClass) {
    const Geval gevallen[] = {
        {"empty list", {}, {100.0, 0, 0, 0, 0}},
        {"all goed", maal(7, G, H), {100.0, 0, 0, 0, 0}},
        {"4 of 5, fifth deels laag: exactly 80", samen({maal(4, G), maal(1, D, L)}), {80.0, 1, 0, 0, 0}},
        {"3 of 5, laag and midden: exactly 60", samen({maal(3, G), maal(1, V, L), maal(1, D, M)}), {60.0, 1, 1, 0, 1}},
        {"8 of 10", samen({maal(8, G), maal(2, V, M)}), {80.0, 0, 2, 0, 0}},
        {"29 of 50", samen({maal(29, G), maal(21, V, M)}), {57.99999999999999, 0, 21, 0, 2}},
        {"1 of 3", samen({maal(1, G), maal(2, D, L)}), {33.33333333333333, 2, 0, 0, 2}},
        {"99 goed, one deels hoog", samen({maal(99, G), maal(1, D, H)}), {99.0, 0, 0, 1, 2}},
        {"1 goed, 1 deels: deels is not half met", samen({maal(1, G), maal(1, D, L)}), {50.0, 1, 0, 0, 2}},
        {"only verkeerd", samen({maal(2, V, L), maal(3, V, M), maal(4, V, H)}), {0.0, 2, 3, 4, 2}},
        {"79 of 100, no hoog", samen({maal(79, G), maal(21, D, L)}), {79.0, 21, 0, 0, 1}},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        const ScoreResultaat s = scan_engine_tv::bereken_score(g.resultaten);
        EXPECT_EQ(s.compliance_percentage, g.verwacht.compliance_percentage);  // exact, not near
        EXPECT_EQ(s.laag, g.verwacht.laag);
        EXPECT_EQ(s.midden, g.verwacht.midden);
        EXPECT_EQ(s.hoog, g.verwacht.hoog);
        EXPECT_EQ(s.score_klasse_index, g.verwacht.score_klasse_index);
    }
}

}  // namespace
