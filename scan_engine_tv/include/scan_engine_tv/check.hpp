// Check expressions of field rules, interpreted from their text at each
// evaluation against a JSON value (the input contract, or one list element
// inside a for-each form).
//
// Forms: 'pad == literal', 'pad != literal', 'pad in [a, b]', a conjunction
// 'pad == literal AND (pad == literal | pad binnen N maanden)', and
// 'voor elk item in pad: <comparison>'. Values compare by their text.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "scan_engine_tv/engine.hpp"
#include "scan_engine_tv/tijd.hpp"

namespace scan_engine_tv {

// True or false, or OngekendeSyntax when the expression cannot be evaluated.
// `maanden` is the parameters file's month count; `klok` gives "now" for the
// date window.
std::expected<bool, ScanFout> evalueer_check(std::string_view expressie, const nlohmann::json& root,
                                             std::uint32_t maanden, const Klok& klok = systeem_klok());

// The value at a dotted path (keys cut at every "."; arrays are not indexed),
// or null.
nlohmann::json zoek_veld(const nlohmann::json& root, std::string_view pad);

// null, true/false, a number's JSON text and a string's own text equal the
// literal written the same; arrays and objects equal nothing.
bool waarde_gelijk_aan(const nlohmann::json& waarde, std::string_view literal);

std::expected<bool, ScanFout> evalueer_gelijk(std::string_view expressie, const nlohmann::json& root);
std::expected<bool, ScanFout> evalueer_ongelijk(std::string_view expressie, const nlohmann::json& root);
std::expected<bool, ScanFout> evalueer_in_lijst(std::string_view expressie, const nlohmann::json& root);

}  // namespace scan_engine_tv
