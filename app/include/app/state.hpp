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

// A stop flag: the engine's cancel flag of the scans that run under it.
using StopVlag = scan_engine_tv::AnnuleerVlag;

struct ScanSessie {
    Slot<std::vector<scan_engine_tv::RegelResultaat>> regel_resultaten;
    Slot<scan_engine_tv::ScoreResultaat> score_resultaat;
    Slot<Moment> scan_start;
    Slot<Moment> ruleset_geladen;
    Slot<Moment> regels_geevalueerd;
    Slot<Moment> scoring_klaar;
    Slot<nlohmann::json> laatste_invoercontract;
    // The stop flag of the scans that run now; a stop request sets it. A
    // scan that starts while it is set puts a clear one in its place, so the
    // scans that were stopped keep theirs, set, whatever starts after them.
    std::atomic<StopVlag> stop_gevraagd{std::make_shared<std::atomic<bool>>(false)};
    // The number of the scan that started last: the session's current scan,
    // the only one whose outcome is stored.
    std::atomic<std::uint64_t> huidige_scan{0};
};

// One scan's hold on the session: its number and the stop flag it runs
// under.
struct ScanBeurt {
    std::uint64_t nummer = 0;
    StopVlag stop;
};

// Starts a scan: clears the stop flag (a set one is replaced, see above),
// makes the scan the current one, then empties slots 1 to 7 in order, one
// lock at a time; a poisoned slot keeps its value.
ScanBeurt reset_sessie(ScanSessie& sessie);

// Whether a stop was asked since the last scan started.
bool is_stop_gevraagd(const ScanSessie& sessie);

// Stores the rule results, then the score, each only while scan `nummer` is
// still the current one (tested under the slot's lock, so a newer scan's
// reset always comes after it); a poisoned slot keeps its old content and
// the other is still written.
void sla_resultaten_op(ScanSessie& sessie, std::uint64_t nummer,
                       std::vector<scan_engine_tv::RegelResultaat> regel_resultaten,
                       scan_engine_tv::ScoreResultaat score);

// Stores the four instants and the input contract, in that order, in the
// same way.
void sla_tijden_en_invoer_op(ScanSessie& sessie, std::uint64_t nummer, Moment scan_start, Moment ruleset_geladen,
                             Moment regels_geevalueerd, Moment scoring_klaar, nlohmann::json invoercontract);

// The user's stop request: sets the stop flag of the scans that run now;
// takes no slot lock.
void vraag_stop(ScanSessie& sessie);

}  // namespace zyl::app
