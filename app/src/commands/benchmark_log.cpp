/*
 * Builds one JSON line of timings for a scan followed by its report and appends it to a log file.
 * The phase lengths come from the moments the scan stored in the session plus the report's start
 * and end moments, the counts and mode from the stored input contract, and the stamp from the
 * clock as local time. schrijf_benchmarkregel copies every needed slot out first, writes nothing
 * when any is empty, then builds the line, makes the log's folder and appends.
 */
#include "app/commands/benchmark_log.hpp"

#include <fmt/format.h>

#include "json/schrijver.hpp"
#include "platform/bestand.hpp"
#include "platform/proces.hpp"
#include "scan_engine_tv/tijd.hpp"

namespace zyl::app {

namespace {

// Whole milliseconds, truncated: 1900 µs gives 1. A `tot` before `van` gives 0 instead of a
// wrapped-around unsigned value.
std::uint64_t milliseconden(Moment van, Moment tot) {
    if (tot < van) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(tot - van).count());
}

// A read that fails yields no value; otherwise the slot's content is copied out, so the caller
// keeps no read of the slot open.
template <class T>
std::optional<T> kopie(Slot<T>& slot) {
    auto w = slot.lees();
    if (!w) return std::nullopt;
    return *w;
}

}  // namespace

std::filesystem::path benchmark_log_pad() { return ZYL_BENCHMARK_LOG_PAD; }

// Only whole seconds go through the local-time conversion; the nanoseconds supply just the
// fraction text after the seconds.
std::string lokale_tijd_rfc3339(scan_engine_tv::Tijdstip moment) {
    const platform::LokaleTijd lokaal =
        platform::lokale_tijd(std::chrono::sys_seconds{std::chrono::seconds{moment.seconden}});
    const long offset = lokaal.utc_offset_seconden;
    // The offset's absolute value is split into hours and minutes after the sign is taken, so
    // -5400 s gives "-01:30"; leftover seconds of an offset are dropped.
    const long minuten = (offset < 0 ? -offset : offset) / 60;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{}{:02}:{:02}", lokaal.jaar, lokaal.maand, lokaal.dag,
                       lokaal.uur, lokaal.minuut, lokaal.seconde, scan_engine_tv::seconde_breuk(moment.nanoseconden),
                       offset < 0 ? '-' : '+', minuten / 60, minuten % 60);
}

std::string bouw_benchmarkregel(Moment scan_start, Moment ruleset_geladen, Moment regels_geevalueerd,
                                Moment scoring_klaar, const nlohmann::json& contract, Moment rapport_start,
                                Moment pdf_geschreven, scan_engine_tv::Tijdstip nu) {
    // A missing member, or one of another type, leaves its count at 0 or the mode empty.
    std::uint64_t dataopslag = 0;
    std::uint64_t documenten = 0;
    std::string scan_modus;
    if (contract.is_object()) {
        if (const auto d = contract.find("dataopslag"); d != contract.end() && d->is_array()) dataopslag = d->size();
        if (const auto c = contract.find("scan_configuratie"); c != contract.end() && c->is_object()) {
            if (const auto m = c->find("scan_modus"); m != c->end() && m->is_string()) scan_modus = m->get<std::string>();
            if (const auto l = c->find("deep_dive_documenten"); l != c->end() && l->is_array()) documenten = l->size();
        }
    }
    // An object keeps its keys in byte order: the line's key order.
    const nlohmann::json regel = {
        {"aantal_dataopslag_items", dataopslag},
        {"aantal_documenten", documenten},
        {"fase_pdf_generatie_ms", milliseconden(rapport_start, pdf_geschreven)},
        {"fase_regelset_evaluatie_ms", milliseconden(ruleset_geladen, regels_geevalueerd)},
        {"fase_risicoscoring_ms", milliseconden(regels_geevalueerd, scoring_klaar)},
        {"fase_ruleset_laden_ms", milliseconden(scan_start, ruleset_geladen)},
        {"scan_modus", scan_modus},
        {"tijdstip", lokale_tijd_rfc3339(nu)},
        {"totaal_scan_ms", milliseconden(scan_start, pdf_geschreven)},
    };
    return json::schrijf_compact(regel);
}

std::expected<void, std::string> schrijf_benchmarkregel(ScanSessie& sessie, Moment rapport_start,
                                                        Moment pdf_geschreven, const std::filesystem::path& log_pad,
                                                        const scan_engine_tv::Klok& klok) {
    const auto scan_start = kopie(sessie.scan_start);
    const auto ruleset_geladen = kopie(sessie.ruleset_geladen);
    const auto regels_geevalueerd = kopie(sessie.regels_geevalueerd);
    const auto scoring_klaar = kopie(sessie.scoring_klaar);
    const auto contract = kopie(sessie.laatste_invoercontract);
    // Without a complete stored scan there is nothing to time: no line is written and the call
    // still succeeds.
    if (!scan_start || !ruleset_geladen || !regels_geevalueerd || !scoring_klaar || !contract) return {};

    // The trailing newline makes each append exactly one line of the log.
    const std::string regel = bouw_benchmarkregel(*scan_start, *ruleset_geladen, *regels_geevalueerd, *scoring_klaar,
                                                  *contract, rapport_start, pdf_geschreven, klok()) +
                              "\n";
    // A failure here is not reported by itself; a folder that could not be made shows up as the
    // append's error.
    std::error_code genegeerd;
    std::filesystem::create_directories(log_pad.parent_path(), genegeerd);

    if (auto geschreven = platform::voeg_toe_aan_bestand(log_pad, regel); !geschreven)
        return std::unexpected(std::move(geschreven.error().tekst));
    return {};
}

}  // namespace zyl::app
