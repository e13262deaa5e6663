// The application's one scan session: the outcome of the last completed scan,
// carried from the scan command to the report command and the benchmark log
// line, and the user's stop request.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "scan_engine_tv/engine.hpp"
#include "scan_engine_tv/scorer.hpp"

namespace zyl::app {

struct SlotVergiftigd {};

// One slot of the session: an optional value behind its own lock. The lock
// carries a poisoned mark, set when an exception leaves a guarded section
// and never cleared; a poisoned slot still gives exclusive access.
template <class T>
class Slot {
public:
    // Runs f(std::optional<T>&, bool vergiftigd) under the lock and returns
    // its result. An exception leaving f poisons the slot and propagates.
    template <class F>
    decltype(auto) bewerk(F&& f) {
        std::lock_guard slot(mutex_);
        const Bewaker bewaker{*this, std::uncaught_exceptions()};
        return std::forward<F>(f)(waarde_, vergiftigd_);
    }

    // A copy of the value (empty when the slot is), or SlotVergiftigd.
    std::expected<std::optional<T>, SlotVergiftigd> lees() {
        return bewerk([](const std::optional<T>& w, bool vergiftigd)
                          -> std::expected<std::optional<T>, SlotVergiftigd> {
            if (vergiftigd) return std::unexpected(SlotVergiftigd{});
            return w;
        });
    }

    // Replaces the value; a poisoned slot keeps its old one and the new one
    // is discarded.
    void vervang(T nieuw) {
        bewerk([&](std::optional<T>& w, bool vergiftigd) {
            if (!vergiftigd) w = std::move(nieuw);
        });
    }

    // Empties the slot; a poisoned slot is skipped.
    void leeg() {
        bewerk([](std::optional<T>& w, bool vergiftigd) {
            if (!vergiftigd) w.reset();
        });
    }

    bool is_vergiftigd() {
        return bewerk([](const std::optional<T>&, bool vergiftigd) { return vergiftigd; });
    }

private:
    struct Bewaker {
        Slot& slot;
        int uitzonderingen;
        ~Bewaker() {
            if (std::uncaught_exceptions() > uitzonderingen) slot.vergiftigd_ = true;
        }
    };

    std::mutex mutex_;
    bool vergiftigd_ = false;
    std::optional<T> waarde_;
};

using Moment = std::chrono::steady_clock::time_point;

// The user's stop button: the stop flag of the scans that run now, which is
// their engine's cancel flag. Pressing it sets that flag without a lock. A
// scan that starts while it is set puts a clear flag in its place, so the
// scans it stopped keep theirs, set, whatever starts after them.
class Stopknop {
public:
    Stopknop() = default;
    Stopknop(const Stopknop&) = delete;
    Stopknop& operator=(const Stopknop&) = delete;

    // Sets the flag of the scans that run now (an atomic exchange); takes no
    // lock and never waits.
    void druk();
    // Whether it was pressed since the last scan started.
    bool is_ingedrukt() const;
    // The flag for a scan that starts now: the current one, or, when that is
    // set, a clear one that takes its place.
    scan_engine_tv::AnnuleerVlag voor_nieuwe_scan();

private:
    // Runs f on the current flag, counted in bezig_ so that the flag stays
    // while f uses it.
    template <class F>
    decltype(auto) met_huidige(F&& f) const {
        bezig_.fetch_add(1);
        struct Klaar {
            std::atomic<unsigned>& bezig;
            ~Klaar() { bezig.fetch_sub(1); }
        } klaar{bezig_};
        return std::forward<F>(f)(*huidig_.load());
    }

    std::mutex wissel_;  // one replacement at a time; guards vlag_
    scan_engine_tv::AnnuleerVlag vlag_ = std::make_shared<std::atomic<bool>>(false);
    std::atomic<std::atomic<bool>*> huidig_{vlag_.get()};
    // Presses (and reads) between loading huidig_ and done with its flag: a
    // replaced flag is let go only when there are none.
    mutable std::atomic<unsigned> bezig_{0};
};

struct ScanSessie {
    Slot<std::vector<scan_engine_tv::RegelResultaat>> regel_resultaten;
    Slot<scan_engine_tv::ScoreResultaat> score_resultaat;
    Slot<Moment> scan_start;
    Slot<Moment> ruleset_geladen;
    Slot<Moment> regels_geevalueerd;
    Slot<Moment> scoring_klaar;
    Slot<nlohmann::json> laatste_invoercontract;
    Stopknop stop_gevraagd;
    // The number of the scan that started last: the session's current scan,
    // the only one whose outcome is stored.
    std::atomic<std::uint64_t> huidige_scan{0};
};

// One scan's hold on the session: its number and the stop flag it runs
// under.
struct ScanBeurt {
    std::uint64_t nummer = 0;
    scan_engine_tv::AnnuleerVlag stop;
};

// Starts a scan: clears the stop flag (a set one is replaced, see above),
// makes the scan the current one, then empties slots 1 to 7 in order, one
// lock at a time; a poisoned slot keeps its value.
ScanBeurt reset_sessie(ScanSessie& sessie);

// Stores the rule results, then the score, each only while scan `nummer` is
// still the current one. That is tested under the slot's lock, and a newer
// scan takes its number before it empties the slots, so a value stored is
// always emptied by that reset or kept out. A poisoned slot keeps its old
// content and the other is still written.
void sla_resultaten_op(ScanSessie& sessie, std::uint64_t nummer,
                       std::vector<scan_engine_tv::RegelResultaat> regel_resultaten,
                       scan_engine_tv::ScoreResultaat score);

// Stores the four instants and the input contract, in that order, in the
// same way.
void sla_tijden_en_invoer_op(ScanSessie& sessie, std::uint64_t nummer, Moment scan_start, Moment ruleset_geladen,
                             Moment regels_geevalueerd, Moment scoring_klaar, nlohmann::json invoercontract);

// The user's stop request: sets the stop flag of the scans that run now;
// takes no lock.
void vraag_stop(ScanSessie& sessie);

}  // namespace zyl::app
