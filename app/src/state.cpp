#include "app/state.hpp"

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

ScanBeurt reset_sessie(ScanSessie& sessie) {
    StopVlag stop = sessie.stop_gevraagd.load();
    if (stop->load()) {
        // The scans stopped by it keep this one; a scan starting beside this
        // one may have put a clear flag there first, which both then share.
        auto schoon = std::make_shared<std::atomic<bool>>(false);
        if (sessie.stop_gevraagd.compare_exchange_strong(stop, schoon)) stop = std::move(schoon);
    }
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

bool is_stop_gevraagd(const ScanSessie& sessie) { return sessie.stop_gevraagd.load()->load(); }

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

void vraag_stop(ScanSessie& sessie) { (void)sessie.stop_gevraagd.load()->exchange(true); }

}  // namespace zyl::app
