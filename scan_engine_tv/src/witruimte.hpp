// Unicode White_Space (the JSON module's predicate) and UTF-8 stepping,
// shared by the rule-set screen and the check evaluator. Inputs should be
// UTF-8 (they come from JSON strings), but any bytes are stepped over safely.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include "json/tekst.hpp"

namespace scan_engine_tv::detail {

using zyl::json::is_witruimte;

// The character that starts at `begin` (inside the text), and its length in
// bytes. A byte that is no UTF-8 is one character of its own, U+FFFD, which is
// no white space.
inline std::pair<char32_t, std::size_t> volgende_code(std::string_view s, std::size_t begin) {
    const zyl::json::Utf8Teken t = zyl::json::lees_utf8_teken(s, begin);
    return {t.code, t.lengte};
}

// The character that ends at `eind` (exclusive, above 0), and its length in
// bytes: the well-formed sequence that ends there, whose first byte lies at
// most three bytes back, or else the last byte alone as U+FFFD. Stepping back
// so finds the same characters as stepping forward.
inline std::pair<char32_t, std::size_t> vorige_code(std::string_view s, std::size_t eind) {
    for (std::size_t n = 1; n <= 4 && n <= eind; ++n) {
        const auto b = static_cast<unsigned char>(s[eind - n]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: the start lies further back
        const zyl::json::Utf8Teken t = zyl::json::lees_utf8_teken(s, eind - n);
        if (t.geldig && t.lengte == n) return {t.code, n};
        break;
    }
    return {U'\uFFFD', 1};
}

// Number of bytes of white space at the start of `s`.
inline std::size_t witruimte_aan_begin(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto [c, n] = volgende_code(s, i);
        if (!is_witruimte(c)) break;
        i += n;
    }
    return i;
}

}  // namespace scan_engine_tv::detail
