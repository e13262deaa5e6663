// The parameters file that comes with the rule set: named numbers that check
// expressions refer to instead of writing a number out.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>

#include "json/record.hpp"
#include "scan_engine_tv/engine.hpp"

namespace scan_engine_tv {

struct ParameterEntry {
    std::uint32_t waarde = 0;
};

struct ParameterWaarden {
    ParameterEntry verwerkingsregister_actualiteit_maanden;
    ParameterEntry ruleset_actualiteit_dagen;
};

struct Parameters {
    ParameterWaarden parameters;
};

// The two numbers a run takes from the file. Only `maanden` is used (by the
// date window of a check expression); `dagen` must be valid and is dropped.
struct GeladenParameters {
    std::uint32_t maanden = 0;
    std::uint32_t dagen = 0;
};

// Each decodes one whole JSON text as its record; only white space may follow
// the value. The error is the JSON reader's text with its position.
std::expected<Parameters, std::string> lees_parameters(std::string_view tekst);
std::expected<ParameterWaarden, std::string> lees_parameter_waarden(std::string_view tekst);
std::expected<ParameterEntry, std::string> lees_parameter_entry(std::string_view tekst);

// Reads and decodes the parameters file anew; every failure is a
// ParametersLaadfout with the system's or the JSON reader's text.
std::expected<GeladenParameters, ScanFout> laad_parameters(const std::filesystem::path& pad);

}  // namespace scan_engine_tv

template <>
struct zyl::json::RecordInfo<scan_engine_tv::ParameterEntry> {
    using T = scan_engine_tv::ParameterEntry;
    static constexpr std::string_view naam = "ParameterEntry";
    static constexpr auto velden = std::tuple{veld("waarde", &T::waarde)};
};

template <>
struct zyl::json::RecordInfo<scan_engine_tv::ParameterWaarden> {
    using T = scan_engine_tv::ParameterWaarden;
    static constexpr std::string_view naam = "ParameterWaarden";
    static constexpr auto velden = std::tuple{
        veld("verwerkingsregister_actualiteit_maanden", &T::verwerkingsregister_actualiteit_maanden),
        veld("ruleset_actualiteit_dagen", &T::ruleset_actualiteit_dagen),
    };
};

template <>
struct zyl::json::RecordInfo<scan_engine_tv::Parameters> {
    using T = scan_engine_tv::Parameters;
    static constexpr std::string_view naam = "Parameters";
    static constexpr auto velden = std::tuple{veld("parameters", &T::parameters)};
};
