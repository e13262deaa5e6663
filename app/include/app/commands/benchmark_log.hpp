// The benchmark log: one JSON line per written report with the durations of
// the last scan's phases and of the report.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/state.hpp"
#include "scan_engine_tv/tijd.hpp"

namespace zyl::app {

// The log file fixed at build time.
std::filesystem::path benchmark_log_pad();

// The nine-key object of one line, keys in byte order (compact JSON text).
// `tijdstip` is the local time of assembly in RFC 3339 with its offset.
std::string bouw_benchmarkregel(Moment scan_start, Moment ruleset_geladen, Moment regels_geevalueerd,
                                Moment scoring_klaar, const nlohmann::json& invoercontract, Moment rapport_start,
                                Moment pdf_geschreven, scan_engine_tv::Tijdstip nu);

// Local date and time in RFC 3339 with the numeric offset ("+01:00", never
// "Z") and 3, 6 or 9 fraction digits when the fraction is not zero.
std::string lokale_tijd_rfc3339(scan_engine_tv::Tijdstip moment);

// Appends the line of the last completed scan to the log, `tijdstip` read
// from `klok`. Without a complete scan in the session (an empty or poisoned
// slot) nothing is written and that is success. The error is the I/O error's
// text.
std::expected<void, std::string> schrijf_benchmarkregel(
    ScanSessie& sessie, Moment rapport_start, Moment pdf_geschreven,
    const std::filesystem::path& log_pad = benchmark_log_pad(),
    const scan_engine_tv::Klok& klok = scan_engine_tv::systeem_klok());

}  // namespace zyl::app
