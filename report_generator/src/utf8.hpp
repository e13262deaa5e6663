// Walking UTF-8 text character by character (internal).
#pragma once

#include <cstddef>
#include <string_view>

#include "json/tekst.hpp"

namespace report_generator::utf8 {

// Stands for a malformed byte (each such byte counts as one character).
inline constexpr char32_t ongeldig = 0xFFFFFFFF;

// Decodes the character starting at `i`; sets `lengte` to its byte count
// (1 for a malformed byte). The JSON reader's decoder: one rule for what
// well-formed UTF-8 is.
inline char32_t decodeer(std::string_view s, std::size_t i, std::size_t& lengte) {
    const zyl::json::Utf8Teken teken = zyl::json::lees_utf8_teken(s, i);
    lengte = teken.lengte;
    return teken.geldig ? teken.code : ongeldig;
}

// Calls stap(character, its bytes) for each character until it returns false.
template <class F>
void voor_elk_teken(std::string_view s, F&& stap) {
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t n;
        const char32_t c = decodeer(s, i, n);
        if (!stap(c, s.substr(i, n))) return;
        i += n;
    }
}

// The Unicode White_Space property (`ongeldig` is none).
using zyl::json::is_witruimte;

}  // namespace report_generator::utf8
