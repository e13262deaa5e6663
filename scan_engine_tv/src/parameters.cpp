/*
 * Reads parameter JSON into typed values, from a text or from a file, and turns any read error
 * into its message text. The file path reads and checks the bytes as UTF-8 first, so the parse
 * skips a second check. A failure at either step becomes a ParametersLaadfout, and only the two
 * actuality numbers are kept.
 */
#include "scan_engine_tv/parameters.hpp"

#include "json/tekst.hpp"

namespace scan_engine_tv {

namespace {

// Shared by every reader here; the default UTF-8 check suits text that has not passed the file
// reader.
template <class T>
std::expected<T, std::string> lees_heel(std::string_view tekst, zyl::json::Utf8 utf8 = zyl::json::Utf8::Controleren) {
    auto r = zyl::json::lees_uit_tekst<T>(tekst, utf8);
    // Only the error's text survives, so callers see a plain message and no JSON error type.
    if (!r) return std::unexpected(r.error().tekst());
    return std::move(*r);
}

}  // namespace

std::expected<Parameters, std::string> lees_parameters(std::string_view tekst) { return lees_heel<Parameters>(tekst); }

std::expected<ParameterWaarden, std::string> lees_parameter_waarden(std::string_view tekst) {
    return lees_heel<ParameterWaarden>(tekst);
}

std::expected<ParameterEntry, std::string> lees_parameter_entry(std::string_view tekst) {
    return lees_heel<ParameterEntry>(tekst);
}

std::expected<GeladenParameters, ScanFout> laad_parameters(const std::filesystem::path& pad) {
    auto tekst = zyl::json::lees_utf8_bestand(pad);
    if (!tekst) return std::unexpected(ScanFout::parameters_laadfout(std::move(tekst).error()));
    auto p = lees_heel<Parameters>(*tekst, zyl::json::Utf8::AlGecontroleerd);
    if (!p) return std::unexpected(ScanFout::parameters_laadfout(std::move(p).error()));
    // Only the two `.waarde` numbers leave this function; the rest of the parsed parameters is
    // dropped.
    return GeladenParameters{p->parameters.verwerkingsregister_actualiteit_maanden.waarde,
                             p->parameters.ruleset_actualiteit_dagen.waarde};
}

}  // namespace scan_engine_tv
