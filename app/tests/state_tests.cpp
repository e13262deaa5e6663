// The scan session: slots, the stop flag, and poisoned locks.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

// Fills the session as its current scan.
void vul(ScanSessie& s, const char* id, double p) {
    const std::uint64_t nummer = s.huidige_scan.load();
    zyl::app::sla_resultaten_op(s, nummer, resultaten(id), score(p));
    const Moment t{};
    zyl::app::sla_tijden_en_invoer_op(s, nummer, t, t + std::chrono::seconds(1), t + std::chrono::seconds(2),
                                      t + std::chrono::seconds(3), nlohmann::json{{"id", id}});
}

TEST(ScanSessie, StartsEmptyIsFilledAndIsResetWhole) {
    ScanSessie s;
    EXPECT_FALSE(s.regel_resultaten.lees()->has_value());
    EXPECT_FALSE(s.laatste_invoercontract.lees()->has_value());
    EXPECT_FALSE(s.stop_gevraagd.is_ingedrukt());

    vul(s, "R1", 80.0);
    EXPECT_EQ(s.regel_resultaten.lees()->value().at(0).rule_id, "R1");
    EXPECT_EQ(s.score_resultaat.lees()->value().compliance_percentage, 80.0);
    EXPECT_EQ(s.regels_geevalueerd.lees()->value() - s.ruleset_geladen.lees()->value(), std::chrono::seconds(1));
    EXPECT_EQ(s.laatste_invoercontract.lees()->value(), (nlohmann::json{{"id", "R1"}}));

    zyl::app::vraag_stop(s);
    EXPECT_TRUE(s.stop_gevraagd.is_ingedrukt());
    zyl::app::reset_sessie(s);
    EXPECT_FALSE(s.stop_gevraagd.is_ingedrukt());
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

    zyl::app::sla_resultaten_op(s, s.huidige_scan.load(), resultaten("R2"), score(90.0));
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
    EXPECT_TRUE(s.stop_gevraagd.is_ingedrukt());
    loslaten = true;
    houder.join();
}

// Only the scan that started last stores; a stop stays with the scans that
// ran when it came, and a scan started after it runs under a clear flag.
TEST(ScanSessie, TheLastScanStoresAndAStopStaysWithTheScansItStopped) {
    ScanSessie s;
    const auto a = zyl::app::reset_sessie(s);
    const auto b = zyl::app::reset_sessie(s);
    EXPECT_EQ(a.stop, b.stop);  // no stop between them: one flag for both
    const Moment t{};
    zyl::app::sla_resultaten_op(s, a.nummer, resultaten("A"), score(10));
    zyl::app::sla_tijden_en_invoer_op(s, a.nummer, t, t, t, t, "A");
    EXPECT_FALSE(s.regel_resultaten.lees()->has_value());
    EXPECT_FALSE(s.score_resultaat.lees()->has_value());
    EXPECT_FALSE(s.scan_start.lees()->has_value());
    EXPECT_FALSE(s.laatste_invoercontract.lees()->has_value());
    zyl::app::sla_resultaten_op(s, b.nummer, resultaten("B"), score(20));
    EXPECT_EQ(s.regel_resultaten.lees()->value().at(0).rule_id, "B");

    zyl::app::vraag_stop(s);
    EXPECT_TRUE(a.stop->load());
    EXPECT_TRUE(b.stop->load());
    const auto c = zyl::app::reset_sessie(s);
    EXPECT_FALSE(c.stop->load());
    EXPECT_FALSE(s.stop_gevraagd.is_ingedrukt());
    EXPECT_TRUE(a.stop->load());
    zyl::app::vraag_stop(s);
    EXPECT_TRUE(c.stop->load());
}

// Presses and new scans at once: a flag is only ever replaced once it is
// set, so no stop is lost for the scans that ran under it, and a replaced
// flag that no scan holds any more goes while presses go on (ThreadSanitizer
// and AddressSanitizer see a press that still reached it).
TEST(ScanSessie, PressesAndNewScansAtOnceLoseNoStop) {
    ScanSessie s;
    std::atomic<bool> klaar{false};
    std::thread stopper([&] {
        while (!klaar) zyl::app::vraag_stop(s);
    });
    int verloren = 0, vervangen = 0;
    auto vorige = zyl::app::reset_sessie(s);
    while (vervangen < 500) {
        auto beurt = zyl::app::reset_sessie(s);
        EXPECT_EQ(beurt.nummer, vorige.nummer + 1);
        if (beurt.stop != vorige.stop) {
            ++vervangen;
            if (!vorige.stop->load()) ++verloren;
        }
        vorige = std::move(beurt);  // the last hold on a replaced flag goes here
    }
    klaar = true;
    stopper.join();
    EXPECT_EQ(verloren, 0);
}

// The slots' own locks, with nothing else between the two threads: the
// scan command's task writes the session while the report command's thread
// copies out of it and a new scan's reset empties it. Every copy is one
// whole value. (Without a slot's lock ThreadSanitizer reports the race here;
// the dispatcher's tests take the registry's lock first, which hides it.)
TEST(ScanSessie, TwoThreadsOnTheSameSlotsOnlyEverSeeWholeValues) {
    constexpr int rondes = 3000;
    constexpr std::size_t lengte = 8;
    ScanSessie s;
    std::atomic<bool> begin{false};
    std::thread scan([&] {
        while (!begin) std::this_thread::yield();
        for (int i = 0; i < rondes; ++i) {
            const std::string id = "R" + std::to_string(i);
            ScoreResultaat sc;
            sc.compliance_percentage = i;
            sc.laag = sc.midden = sc.hoog = static_cast<std::uint64_t>(i);
            const std::uint64_t nummer = s.huidige_scan.load();
            zyl::app::sla_resultaten_op(s, nummer, std::vector<RegelResultaat>(lengte, resultaten(id.c_str()).front()),
                                        sc);
            const Moment t = Moment{} + std::chrono::seconds(i);
            zyl::app::sla_tijden_en_invoer_op(s, nummer, t, t, t, t,
                                              nlohmann::json{{"id", id}, {"lijst", std::vector<int>(lengte, i)}});
            if (i % 7 == 0) zyl::app::reset_sessie(s);
        }
    });

    int kapot = 0;  // copies that were not one whole value
    begin = true;
    for (int i = 0; i < rondes; ++i) {
        if (const auto r = s.regel_resultaten.lees(); r && *r) {
            const auto& lijst = **r;
            if (lijst.size() != lengte) ++kapot;
            for (const auto& x : lijst)
                if (x.rule_id != lijst.front().rule_id) ++kapot;
        }
        if (const auto sc = s.score_resultaat.lees(); sc && *sc) {
            const double p = (*sc)->compliance_percentage;
            if ((*sc)->laag != p || (*sc)->midden != p || (*sc)->hoog != p) ++kapot;
        }
        if (const auto c = s.laatste_invoercontract.lees(); c && *c) {
            const auto& lijst = (**c).at("lijst");
            if (lijst.size() != lengte || (**c).at("id") != "R" + std::to_string(lijst.front().get<int>())) ++kapot;
            for (const auto& x : lijst)
                if (x != lijst.front()) ++kapot;
        }
        for (auto* slot : {&s.scan_start, &s.ruleset_geladen, &s.regels_geevalueerd, &s.scoring_klaar})
            if (!slot->lees()) ++kapot;
        if (i % 5 == 0) s.regel_resultaten.leeg();
        if (i % 11 == 0) zyl::app::reset_sessie(s);
    }
    scan.join();
    EXPECT_EQ(kapot, 0);
}

// A slot poisoned on one thread is poisoned for every other at once and for
// good, and still gives exclusive access: the other thread's replacements
// and resets leave the value alone.
TEST(ScanSessie, APoisonedMarkSetOnOneThreadHoldsOnTheOther) {
    constexpr int rondes = 3000;
    ScanSessie s;
    std::atomic<bool> begin{false};
    int vreemd = 0;  // rounds of the poisoning thread that found a value it had not left
    std::thread kapot([&] {
        while (!begin) std::this_thread::yield();
        double vorige = 0;
        for (int i = 0; i < rondes; ++i) {
            try {
                s.score_resultaat.bewerk([&](std::optional<ScoreResultaat>& w, bool) {
                    if (!w) w = score(0);
                    if (i > 0 && w->compliance_percentage != vorige) ++vreemd;
                    vorige = ++w->compliance_percentage;
                    throw std::runtime_error("kapot");
                });
            } catch (const std::runtime_error&) {
            }
        }
    });

    int teruggezet = 0;  // the mark seen, then not seen
    int gelezen = 0;     // a poisoned slot read as if it were not
    bool gezien = false;
    begin = true;
    for (int i = 0; i < rondes; ++i) {
        const bool vergiftigd = s.score_resultaat.is_vergiftigd();
        if (gezien && !vergiftigd) ++teruggezet;
        gezien = vergiftigd;
        if (gezien && s.score_resultaat.lees().has_value()) ++gelezen;
        zyl::app::sla_resultaten_op(s, s.huidige_scan.load(), resultaten("R1"), score(-1));
        zyl::app::reset_sessie(s);
    }
    kapot.join();
    EXPECT_EQ(teruggezet, 0);
    EXPECT_EQ(gelezen, 0);
    EXPECT_EQ(vreemd, 0);
    EXPECT_TRUE(s.score_resultaat.is_vergiftigd());
    EXPECT_FALSE(s.regel_resultaten.lees()->has_value());  // the other slot is still emptied
}

}  // namespace
