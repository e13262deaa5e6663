/*
 * Runs one scan. It loads the rule set and the parameters, keeps the rules that the scan mode
 * selects, and evaluates them in rule-set order. Document rules go through the document check, and
 * field rules go through the check evaluator with the month count from the parameters. Every
 * evaluated rule adds one result line, and a document rule also adds its document result. A cancel
 * flag is polled before each rule, and progress is reported after it. A completed run ends with
 * one metrics line on standard error.
 */
#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/proces.hpp"
#include "scan_engine_tv/check.hpp"
#include "scan_engine_tv/document_check.hpp"
#include "scan_engine_tv/engine.hpp"
#include "scan_engine_tv/parameters.hpp"
#include "scan_engine_tv/ruleset.hpp"
#include "teksten.hpp"

namespace scan_engine_tv {

namespace {

using Klokmoment = std::chrono::steady_clock::time_point;

// A rule marked TriveldMetDocumentcontroleAlleen runs only in the TriveldMetDocumentcontrole mode,
// and every other rule runs in both modes. For example, such a rule under Triveld is skipped.
bool is_geselecteerd(RegelScanModus regel, ScanModus modus) {
    return modus == ScanModus::TriveldMetDocumentcontrole || regel != RegelScanModus::TriveldMetDocumentcontroleAlleen;
}

// A note, not part of the result: one write, and a failure is ignored.
void schrijf_metrics(double seconden, std::size_t totaal, std::uint64_t veldregels, std::uint64_t documentregels,
                     ScanModus modus) {
    std::string modus_tekst;
    // beschrijf_scanmodus appends, so it starts from an empty string here.
    beschrijf_scanmodus(modus, modus_tekst);
    const std::string regel =
        fmt::format(fmt::runtime(teksten::metrics_regel), seconden, totaal, veldregels, documentregels, modus_tekst);
    zyl::platform::schrijf_standaardfout(regel);
}

std::expected<ScanResultaat, ScanFout> voer_uit(ScanOpdracht& opdracht, const Klok& klok) {
    const Ruleset ruleset = ZYL_PROBEER(laad_ruleset(opdracht.ruleset_pad));
    // Only the month count is used; the ruleset actuality in days is not read here.
    const std::uint32_t maanden = ZYL_PROBEER(laad_parameters(opdracht.parameters_pad)).maanden;
    ScanResultaat resultaat;
    // Stamped after both the rule set and the parameters have loaded, before selection starts.
    resultaat.ruleset_geladen = std::chrono::steady_clock::now();

    // Pointers into the local rule set stay valid for the whole loop, because `ruleset` outlives
    // it.
    std::vector<const Regel*> selectie;
    for (const Regel& regel : ruleset.regels)
        if (is_geselecteerd(regel.scan_modus, opdracht.scan_modus)) selectie.push_back(&regel);
    // The count of selected rules, not of all rules, is what progress and metrics report.
    const std::uint64_t totaal = selectie.size();

    std::uint64_t veldregels = 0;
    std::uint64_t documentregels = 0;
    const Klokmoment begin = std::chrono::steady_clock::now();
    std::uint64_t k = 0;
    for (const Regel* regel : selectie) {
        // Polled once before each rule with an acquire load. A cancel returns at once and drops
        // every result gathered so far, and no metrics line is written.
        if (opdracht.annuleer_vlag && opdracht.annuleer_vlag->load(std::memory_order_acquire))
            return std::unexpected(ScanFout::geannuleerd());
        RegelStatus status;
        // Loading guarantees that a rule has either a document type or a linked field, so this
        // branch splits the rules cleanly.
        if (regel->vereist_document_type) {
            const GevondenDocument document = zoek_document(opdracht.invoercontract, *regel->vereist_document_type);
            DocumentResultaat d =
                ZYL_PROBEER(controleer_document(document.bestandspad, document.bestandsnaam, regel->rule_id,
                                                opdracht.annuleer_vlag));
            status = d.status;
            resultaat.document_resultaten.push_back(std::move(d));
            ++documentregels;
        } else {
            const bool voldaan = ZYL_PROBEER(evalueer_check(regel->check, opdracht.invoercontract, maanden, klok));
            // A passed check is always Goed, and a failed one takes the rule's own
            // status_bij_falen.
            status = voldaan ? RegelStatus::Goed : regel->status_bij_falen;
            ++veldregels;
        }
        resultaat.regel_resultaten.push_back({regel->titel, regel->rule_id, regel->artikel, status, regel->risico_niveau});
        ++k;
        // Called with k running from 1 to totaal; with no selected rules it is never called.
        if (opdracht.voortgang) opdracht.voortgang(k, totaal);
    }
    resultaat.regels_geevalueerd = std::chrono::steady_clock::now();

    // Measures only the evaluation loop from `begin`, not the loading of files.
    const auto verstreken = std::chrono::steady_clock::now() - begin;
    double seconden = 0.0;
    // The value stays 0.0 unless time has passed. Whole seconds and the nanosecond rest are
    // converted apart: 1.5 s gives s = 1 and ns = 500,000,000, so the result is 1 + 0.5.
    if (verstreken.count() > 0) {
        const auto s = std::chrono::duration_cast<std::chrono::seconds>(verstreken);
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(verstreken - s);
        seconden = static_cast<double>(s.count()) + static_cast<double>(ns.count()) / 1e9;
    }
    schrijf_metrics(seconden, totaal, veldregels, documentregels, opdracht.scan_modus);
    return resultaat;
}

}  // namespace

std::expected<ScanResultaat, ScanFout> voer_scan_uit(ScanOpdracht opdracht, const Klok& klok) {
    // The run owns the order and releases it on every way out, an exception
    // included: one thrown by the callback, or running out of memory, goes
    // to the caller as it is, for no ScanFout would say what happened.
    return voer_uit(opdracht, klok);
}

}  // namespace scan_engine_tv
