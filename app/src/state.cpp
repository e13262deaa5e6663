#include "app/state.hpp"

namespace zyl::app {

void reset_sessie(ScanSessie& sessie) {
    sessie.stop_gevraagd.store(false);
    sessie.regel_resultaten.leeg();
    sessie.score_resultaat.leeg();
    sessie.scan_start.leeg();
    sessie.ruleset_geladen.leeg();
    sessie.regels_geevalueerd.leeg();
    sessie.scoring_klaar.leeg();
    sessie.laatste_invoercontract.leeg();
}

void sla_resultaten_op(ScanSessie& sessie, std::vector<scan_engine_tv::RegelResultaat> regel_resultaten,
                       scan_engine_tv::ScoreResultaat score) {
    sessie.regel_resultaten.vervang(std::move(regel_resultaten));
    sessie.score_resultaat.vervang(score);
}

void sla_tijden_en_invoer_op(ScanSessie& sessie, Moment scan_start, Moment ruleset_geladen,
                             Moment regels_geevalueerd, Moment scoring_klaar, nlohmann::json invoercontract) {
    sessie.scan_start.vervang(scan_start);
    sessie.ruleset_geladen.vervang(ruleset_geladen);
    sessie.regels_geevalueerd.vervang(regels_geevalueerd);
    sessie.scoring_klaar.vervang(scoring_klaar);
    sessie.laatste_invoercontract.vervang(std::move(invoercontract));
}

void vraag_stop(ScanSessie& sessie) { (void)sessie.stop_gevraagd.exchange(true); }

}  // namespace zyl::app
