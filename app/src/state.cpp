#include "app/state.hpp"

#include <thread>

namespace zyl::app {

namespace {

// Replaces the slot's value while scan `nummer` is the current one.
template <class T>
void vervang_voor_scan(const ScanSessie& sessie, Slot<T>& slot, std::uint64_t nummer, T nieuw) {
    slot.bewerk([&](std::optional<T>& w, bool vergiftigd) {
        if (!vergiftigd && sessie.huidige_scan.load() == nummer) w = std::move(nieuw);
    });
}

}  // namespace

void Stopknop::druk() {
    met_huidige([](std::atomic<bool>& vlag) { (void)vlag.exchange(true); });
}

bool Stopknop::is_ingedrukt() const {
    return met_huidige([](const std::atomic<bool>& vlag) { return vlag.load(); });
}

scan_engine_tv::AnnuleerVlag Stopknop::voor_nieuwe_scan() {
    std::lock_guard slot(wissel_);
    if (vlag_->load()) {
        auto oud = std::exchange(vlag_, std::make_shared<std::atomic<bool>>(false));
        huidig_.store(vlag_.get());
        // A press that found the old flag may still be setting it; from here
        // on presses find the new one. The scans stopped by the old one hold
        // it still.
        while (bezig_.load() != 0) std::this_thread::yield();
    }
    return vlag_;
}

ScanBeurt reset_sessie(ScanSessie& sessie) {
    auto stop = sessie.stop_gevraagd.voor_nieuwe_scan();
    // Numbered before the slots are emptied: an older scan that still stores
    // finds itself no longer current, or stored before the emptying.
    const std::uint64_t nummer = sessie.huidige_scan.fetch_add(1) + 1;
    sessie.regel_resultaten.leeg();
    sessie.score_resultaat.leeg();
    sessie.scan_start.leeg();
    sessie.ruleset_geladen.leeg();
    sessie.regels_geevalueerd.leeg();
    sessie.scoring_klaar.leeg();
    sessie.laatste_invoercontract.leeg();
    return {nummer, std::move(stop)};
}

void sla_resultaten_op(ScanSessie& sessie, std::uint64_t nummer,
                       std::vector<scan_engine_tv::RegelResultaat> regel_resultaten,
                       scan_engine_tv::ScoreResultaat score) {
    vervang_voor_scan(sessie, sessie.regel_resultaten, nummer, std::move(regel_resultaten));
    vervang_voor_scan(sessie, sessie.score_resultaat, nummer, score);
}

void sla_tijden_en_invoer_op(ScanSessie& sessie, std::uint64_t nummer, Moment scan_start, Moment ruleset_geladen,
                             Moment regels_geevalueerd, Moment scoring_klaar, nlohmann::json invoercontract) {
    vervang_voor_scan(sessie, sessie.scan_start, nummer, scan_start);
    vervang_voor_scan(sessie, sessie.ruleset_geladen, nummer, ruleset_geladen);
    vervang_voor_scan(sessie, sessie.regels_geevalueerd, nummer, regels_geevalueerd);
    vervang_voor_scan(sessie, sessie.scoring_klaar, nummer, scoring_klaar);
    vervang_voor_scan(sessie, sessie.laatste_invoercontract, nummer, std::move(invoercontract));
}

void vraag_stop(ScanSessie& sessie) { sessie.stop_gevraagd.druk(); }

}  // namespace zyl::app
