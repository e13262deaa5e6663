#include "app/commands/scan_command.hpp"

#include "app/teksten.hpp"
#include "json/tekst.hpp"
#include "scan_engine_tv/scorer.hpp"

namespace zyl::app {

json::Resultaat<ScanCommandInvoer> lees_scan_command_invoer(const nlohmann::json& waarde) {
    return json::lees_uit_boom<ScanCommandInvoer>(waarde);
}

std::expected<ScanCommandInvoer, std::string> lees_scan_argument(shell::PaginaAanroep& aanroep) {
    return shell::neem_pagina_argument(aanroep, "invoer", lees_scan_command_invoer);
}

std::string schrijf_scorer_uitvoer(const ScorerUitvoer& u) { return json::naar_json_tekst(u); }

std::string schrijf_scan_antwoord(const ScanCommandUitvoer& u) { return json::naar_json_tekst(u); }

std::string schrijf_scan_voortgang(const ScanVoortgang& v) { return json::naar_json_tekst(v); }

std::string beschrijf_scanfout(const scan_engine_tv::ScanFout& fout) {
    std::string uit(fout.naam());
    if (fout.heeft_bericht()) uit += "(" + json::debug_tekst(fout.bericht) + ")";
    return uit;
}

void meld_scan_voortgang(shell::AppHandle& app, std::uint64_t verwerkt, std::uint64_t totaal) {
    try {
        app.emit(teksten::scan::event_naam, schrijf_scan_voortgang({verwerkt, totaal}));
    } catch (...) {
        // A progress event that cannot be sent must not stop the scan.
    }
}

scan_engine_tv::ScanModus scan_modus_van(const nlohmann::json& contract) {
    if (contract.is_object()) {
        const auto config = contract.find("scan_configuratie");
        if (config != contract.end() && config->is_object()) {
            const auto modus = config->find("scan_modus");
            if (modus != config->end() && modus->is_string() && *modus == "triveld_met_documentcontrole")
                return scan_engine_tv::ScanModus::TriveldMetDocumentcontrole;
        }
    }
    return scan_engine_tv::ScanModus::Triveld;
}

void stop_scan(ScanSessie& sessie) { vraag_stop(sessie); }

namespace {

using EngineUitkomst = std::expected<scan_engine_tv::ScanResultaat, scan_engine_tv::ScanFout>;

// The command's answer to the outcome of the engine's task; on success the
// session is filled first, while this scan is still its current one.
ScanUitkomst beslis(ScanSessie& sessie, const ScanBeurt& beurt, std::expected<EngineUitkomst, std::string> taak,
                    Moment scan_start, nlohmann::json contract_kopie) {
    using scan_engine_tv::ScanFout;
    if (!taak) return std::unexpected(std::string(teksten::scan::taak_fout) + taak.error());
    if (!*taak) {
        // The engine ends with Geannuleerd only on this scan's stop flag:
        // the page gets the cancellation as for any stop.
        if (taak->error().soort == ScanFout::Soort::Geannuleerd)
            return std::unexpected(std::string(teksten::scan::geannuleerd));
        return std::unexpected(beschrijf_scanfout(taak->error()));
    }
    scan_engine_tv::ScanResultaat& resultaat = **taak;
    // This scan's own flag: a stop asked while it ran counts, also when a
    // newer scan has started since.
    if (beurt.stop->load()) return std::unexpected(std::string(teksten::scan::geannuleerd));
    const std::vector<scan_engine_tv::RegelResultaat> kopie = resultaat.regel_resultaten;
    const scan_engine_tv::ScoreResultaat score = scan_engine_tv::bereken_score(kopie);
    const Moment scoring_klaar = std::chrono::steady_clock::now();
    ScanCommandUitvoer uitvoer{ScorerUitvoer{score.compliance_percentage,
                                             std::string(scan_engine_tv::score_klassen[score.score_klasse_index]),
                                             score.hoog, score.midden, score.laag}};
    sla_resultaten_op(sessie, beurt.nummer, std::move(resultaat.regel_resultaten), score);
    sla_tijden_en_invoer_op(sessie, beurt.nummer, scan_start, resultaat.ruleset_geladen,
                            resultaat.regels_geevalueerd, scoring_klaar, std::move(contract_kopie));
    return uitvoer;
}

}  // namespace

void voer_scan_uit_command(shell::AppHandle& app, std::shared_ptr<ScanSessie> sessie, ScanCommandInvoer invoer,
                           shell::TaakRuntime& runtime, std::move_only_function<void(ScanUitkomst)> klaar,
                           EngineRun engine) {
    const Moment scan_start = std::chrono::steady_clock::now();
    ScanBeurt beurt = reset_sessie(*sessie);

    auto resourcemap_pad = app.resourcemap_pad();
    if (!resourcemap_pad) {
        klaar(std::unexpected(std::string(teksten::resource_map_fout) + resourcemap_pad.error()));
        return;
    }
    nlohmann::json contract_kopie = invoer.invoercontract;
    const auto modus = scan_modus_van(invoer.invoercontract);
    scan_engine_tv::ScanOpdracht opdracht{
        *resourcemap_pad / teksten::scan::ruleset_bestand,
        *resourcemap_pad / teksten::scan::parameters_bestand,
        std::move(invoer.invoercontract),
        [&app](std::uint64_t verwerkt, std::uint64_t totaal) { meld_scan_voortgang(app, verwerkt, totaal); },
        // The engine's cancel flag is the stop flag this scan runs under: a
        // stop ends the run before its next rule or the next block of a
        // document, and a scan started after the stop does not undo it.
        beurt.stop,
        modus,
    };
    if (!engine) engine = [](scan_engine_tv::ScanOpdracht o) { return scan_engine_tv::voer_scan_uit(std::move(o)); };

    shell::blokkerend<EngineUitkomst>(
        runtime,
        [engine = std::move(engine), opdracht = std::move(opdracht)]() mutable { return engine(std::move(opdracht)); },
        [sessie, beurt = std::move(beurt), scan_start, contract_kopie = std::move(contract_kopie),
         klaar = std::move(klaar)](std::expected<EngineUitkomst, std::string> taak) mutable {
            // An exception while scoring or storing fails the task like one
            // in the run; `klaar` is called once, outside the guard.
            auto uitkomst = shell::vang_uitzondering(
                [&] { return beslis(*sessie, beurt, std::move(taak), scan_start, std::move(contract_kopie)); });
            klaar(uitkomst ? std::move(*uitkomst)
                           : std::unexpected(std::string(teksten::scan::taak_fout) + uitkomst.error()));
        });
}

}  // namespace zyl::app
