// The scan session: slots, the stop flag, and poisoned locks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "app/state.hpp"

namespace {

using zyl::app::Moment;
using zyl::app::ScanSessie;
using scan_engine_tv::RegelResultaat;
using scan_engine_tv::ScoreResultaat;

std::vector<RegelResultaat> resultaten(const char* id) {
    return {RegelResultaat{"Titel", id, "Art. 30", scan_engine_tv::RegelStatus::Verkeerd,
                           scan_engine_tv::RisicoNiveau::Hoog}};
}

ScoreResultaat score(double p) {
    ScoreResultaat s;
    s.compliance_percentage = p;
    return s;
}

// Poisons a slot the way a failing operation would: an exception leaves the
// guarded section.
template <class T>
void vergiftig(zyl::app::Slot<T>& slot) {
    EXPECT_THROW(slot.bewerk([](std::optional<T>&, bool) { throw std::runtime_error("kapot"); }), std::runtime_error);
}

void vul(ScanSessie& s, const char* id, double p) {
    zyl::app::sla_resultaten_op(s, resultaten(id), score(p));
    const Moment t{};
    zyl::app::sla_tijden_en_invoer_op(s, t, t + std::chrono::seconds(1), t + std::chrono::seconds(2),
                                      t + std::chrono::seconds(3), nlohmann::json{{"id", id}});
}

TEST(ScanSessie, StartsEmptyIsFilledAndIsResetWhole) {
    ScanSessie s;
    EXPECT_FALSE(s.regel_resultaten.lees()->has_value());
    EXPECT_FALSE(s.laatste_invoercontract.lees()->has_value());
    EXPECT_FALSE(s.stop_gevraagd.load());

    vul(s, "R1", 80.0);
    EXPECT_EQ(s.regel_resultaten.lees()->value().at(0).rule_id, "R1");
    EXPECT_EQ(s.score_resultaat.lees()->value().compliance_percentage, 80.0);
    EXPECT_EQ(s.regels_geevalueerd.lees()->value() - s.ruleset_geladen.lees()->value(), std::chrono::seconds(1));
    EXPECT_EQ(s.laatste_invoercontract.lees()->value(), (nlohmann::json{{"id", "R1"}}));

    zyl::app::vraag_stop(s);
    EXPECT_TRUE(s.stop_gevraagd.load());
    zyl::app::reset_sessie(s);
    EXPECT_FALSE(s.stop_gevraagd.load());
    EXPECT_FALSE(s.regel_resultaten.lees()->has_value());
    EXPECT_FALSE(s.score_resultaat.lees()->has_value());
    EXPECT_FALSE(s.scan_start.lees()->has_value());
    EXPECT_FALSE(s.ruleset_geladen.lees()->has_value());
    EXPECT_FALSE(s.regels_geevalueerd.lees()->has_value());
    EXPECT_FALSE(s.scoring_klaar.lees()->has_value());
    EXPECT_FALSE(s.laatste_invoercontract.lees()->has_value());
}

TEST(ScanSessie, APoisonedSlotKeepsItsValueAndTheOthersAreStillWritten) {
    ScanSessie s;
    vul(s, "R1", 50.0);
    vergiftig(s.score_resultaat);

    zyl::app::sla_resultaten_op(s, resultaten("R2"), score(90.0));
    EXPECT_EQ(s.regel_resultaten.lees()->value().at(0).rule_id, "R2");
    EXPECT_FALSE(s.score_resultaat.lees().has_value());  // reads of a poisoned slot fail
    EXPECT_EQ(s.score_resultaat.bewerk([](auto& w, bool) { return w->compliance_percentage; }), 50.0);

    zyl::app::reset_sessie(s);
    EXPECT_FALSE(s.regel_resultaten.lees()->has_value());
    EXPECT_EQ(s.score_resultaat.bewerk([](auto& w, bool) { return w.has_value(); }), true);
    EXPECT_TRUE(s.score_resultaat.is_vergiftigd());  // never cleared

    vul(s, "R3", 60.0);
    vergiftig(s.laatste_invoercontract);
    vul(s, "R4", 70.0);
    EXPECT_EQ(s.scoring_klaar.lees()->value() - Moment{}, std::chrono::seconds(3));
    EXPECT_EQ(s.laatste_invoercontract.bewerk([](auto& w, bool) { return w.value().at("id"); }), "R3");
}

TEST(ScanSessie, TheStopFlagNeverWaitsForALock) {
    ScanSessie s;
    std::atomic<bool> in_slot{false};
    std::atomic<bool> loslaten{false};
    std::thread houder([&] {
        s.regel_resultaten.bewerk([&](auto&, bool) {
            in_slot = true;
            while (!loslaten) std::this_thread::yield();
        });
    });
    while (!in_slot) std::this_thread::yield();
    zyl::app::vraag_stop(s);  // would hang here if it took a slot lock
    EXPECT_TRUE(s.stop_gevraagd.load());
    loslaten = true;
    houder.join();
}

}  // namespace
