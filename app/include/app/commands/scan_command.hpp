// The scan command: runs one scan on the blocking pool, passes progress to
// the page, scores the results, keeps them in the session and answers with
// the score.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include <nlohmann/json.hpp>

#include "json/record.hpp"
#include "scan_engine_tv/engine.hpp"
#include "app/shell/shell.hpp"
#include "app/state.hpp"

namespace zyl::app {

struct ScanCommandInvoer {
    nlohmann::json invoercontract;
};

struct ScorerUitvoer {
    double compliance_percentage = 0;
    std::string score_klasse;
    std::uint64_t hoog = 0;
    std::uint64_t midden = 0;
    std::uint64_t laag = 0;
};

struct ScanCommandUitvoer {
    ScorerUitvoer scorer_uitvoer;
};

struct ScanVoortgang {
    std::uint64_t verwerkt = 0;
    std::uint64_t totaal = 0;
};

// The decoder of the page's `invoer`: an object with the member
// "invoercontract" (any JSON value), or a one-element array.
json::Resultaat<ScanCommandInvoer> lees_scan_command_invoer(const nlohmann::json& waarde);
// Takes and decodes the argument `invoer` of a page call.
std::expected<ScanCommandInvoer, std::string> lees_scan_argument(shell::PaginaAanroep& aanroep);

// The records as compact JSON, keys in declared order (the record writer).
std::string schrijf_scorer_uitvoer(const ScorerUitvoer& uitvoer);
std::string schrijf_scan_antwoord(const ScanCommandUitvoer& uitvoer);
std::string schrijf_scan_voortgang(const ScanVoortgang& voortgang);

// The text that reaches the page for an engine error: the variant's name
// and, for a variant with a message, the message quoted and escaped.
std::string beschrijf_scanfout(const scan_engine_tv::ScanFout& fout);

// The progress callback's operation: emits "scan_voortgang".
void meld_scan_voortgang(shell::AppHandle& app, std::uint64_t verwerkt, std::uint64_t totaal);

// The engine's mode for a contract: the extended scan when
// scan_configuratie.scan_modus is "triveld_met_documentcontrole".
scan_engine_tv::ScanModus scan_modus_van(const nlohmann::json& invoercontract);

using ScanUitkomst = std::expected<ScanCommandUitvoer, std::string>;

// Runs one scan. Returns at once; `klaar` is called once, on a task thread,
// when the scan has ended (an exception in the engine's task or while the
// outcome is scored and stored answers "Scan-taak onderbroken: " and its
// text). An exception thrown before the engine's task has been started goes
// to the caller, and `klaar` is then not called. The stop flag that the scan
// starts under is the engine's cancel flag, and a stop asked while it runs
// answers the stop text, also when a newer scan has started since; only the
// scan that started last stores its outcome in the session. `engine` is the
// engine's entry (tests replace it to stand in for a failing worker).
using EngineRun = std::function<std::expected<scan_engine_tv::ScanResultaat, scan_engine_tv::ScanFout>(
    scan_engine_tv::ScanOpdracht)>;
void voer_scan_uit_command(shell::AppHandle& app, std::shared_ptr<ScanSessie> sessie, ScanCommandInvoer invoer,
                           shell::TaakRuntime& runtime, std::move_only_function<void(ScanUitkomst)> klaar,
                           EngineRun engine = {});

// The stop request: sets the stop flag of the scans that run now and
// nothing else. Their engines read that flag as their cancel flag.
void stop_scan(ScanSessie& sessie);

}  // namespace zyl::app

template <>
struct zyl::json::RecordInfo<zyl::app::ScanCommandInvoer> {
    static constexpr std::string_view naam = "ScanCommandInvoer";
    static constexpr auto velden = std::tuple{veld("invoercontract", &zyl::app::ScanCommandInvoer::invoercontract)};
};

template <>
struct zyl::json::RecordInfo<zyl::app::ScorerUitvoer> {
    using T = zyl::app::ScorerUitvoer;
    static constexpr std::string_view naam = "ScorerUitvoer";
    static constexpr auto velden = std::tuple{
        veld("compliance_percentage", &T::compliance_percentage),
        veld("score_klasse", &T::score_klasse),
        veld("hoog", &T::hoog),
        veld("midden", &T::midden),
        veld("laag", &T::laag),
    };
};

template <>
struct zyl::json::RecordInfo<zyl::app::ScanCommandUitvoer> {
    static constexpr std::string_view naam = "ScanCommandUitvoer";
    static constexpr auto velden = std::tuple{veld("scorer_uitvoer", &zyl::app::ScanCommandUitvoer::scorer_uitvoer)};
};

template <>
struct zyl::json::RecordInfo<zyl::app::ScanVoortgang> {
    using T = zyl::app::ScanVoortgang;
    static constexpr std::string_view naam = "ScanVoortgang";
    static constexpr auto velden = std::tuple{veld("verwerkt", &T::verwerkt), veld("totaal", &T::totaal)};
};
