// Writing an untyped value tree as compact JSON text.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace zyl::json {

// Compact JSON: no white space, object members in the tree's key order,
// floating-point numbers as the shortest text that reads back as the same
// value (with ".0" when whole), control characters escaped, a byte of a
// string that is no UTF-8 written as U+FFFD.
void schrijf_compact(std::string& uit, const nlohmann::json& waarde);
std::string schrijf_compact(const nlohmann::json& waarde);

}  // namespace zyl::json
