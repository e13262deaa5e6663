// The report command: the PDF report of the last completed scan, written to
// the path the page chose, followed by one benchmark log line.
#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/shell/shell.hpp"
#include "app/state.hpp"
#include "json/record.hpp"
#include "report_generator/model.hpp"
#include "scan_engine_tv/tijd.hpp"

namespace zyl::app {

struct RapportCommandInvoer {
    std::string organisatie_naam;
    std::string kvk_nummer;
    std::string rapport_pad;
    std::string scan_id;
    std::string scan_modus;
};

// rule_id -> (toelichting, aanbeveling)
using RegelToelichtingen = std::unordered_map<std::string, std::pair<std::string, std::string>>;

// Decoders of the page's `invoer`, the object form and the array form. The
// record reader takes either form, so both decode whichever they are given.
json::Resultaat<RapportCommandInvoer> lees_rapport_command_invoer(const nlohmann::json& waarde);
json::Resultaat<RapportCommandInvoer> lees_rapport_command_invoer_lijst(const nlohmann::json& waarde);
// Takes and decodes the argument `invoer` of a page call (either form).
std::expected<RapportCommandInvoer, std::string> lees_rapport_argument(shell::PaginaAanroep& aanroep);

// Explanation and advice per rule_id from the rule set's `regels` array; the
// last element of a repeated rule_id wins.
RegelToelichtingen bouw_regel_toelichtingen(const nlohmann::json& regels);

report_generator::RapportBevinding bouw_rapport_rij(scan_engine_tv::RegelResultaat resultaat,
                                                    const RegelToelichtingen& toelichtingen);

// A moment in UTC as RFC 3339 with "+00:00" and 3, 6 or 9 fraction digits.
std::string datum(scan_engine_tv::Tijdstip moment);

// USER, else USERNAME (each when set and valid UTF-8), else "Onbekend".
std::string uitgevoerd_door();

// Where the benchmark line goes and what time it is; tests point them
// elsewhere.
struct RapportOmgeving {
    std::filesystem::path benchmark_log;
    scan_engine_tv::Klok klok = scan_engine_tv::systeem_klok();
};
RapportOmgeving standaard_rapport_omgeving();

// The command: the path of the written report, or an error text. A path that
// begins with "~/" (or is "~") lies in the home folder, and one that is
// relative is answered with the absolute path where the report is.
std::expected<std::string, std::string> genereer_rapport_command(shell::AppHandle& app, ScanSessie& sessie,
                                                                 RapportCommandInvoer invoer,
                                                                 const RapportOmgeving& omgeving =
                                                                     standaard_rapport_omgeving());

}  // namespace zyl::app

template <>
struct zyl::json::RecordInfo<zyl::app::RapportCommandInvoer> {
    using T = zyl::app::RapportCommandInvoer;
    static constexpr std::string_view naam = "RapportCommandInvoer";
    static constexpr auto velden = std::tuple{
        veld("organisatie_naam", &T::organisatie_naam), veld("kvk_nummer", &T::kvk_nummer),
        veld("rapport_pad", &T::rapport_pad), veld("scan_id", &T::scan_id), veld("scan_modus", &T::scan_modus)};
};
