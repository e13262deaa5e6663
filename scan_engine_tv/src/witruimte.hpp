// Unicode White_Space and UTF-8 stepping, shared by the rule-set screen and
// the check evaluator. Inputs are valid UTF-8 (they come from JSON strings).
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace scan_engine_tv::detail {

inline bool is_witruimte(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
        case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// The code point that starts at `begin`, and its length in bytes (never past
// the end of the text).
inline std::pair<char32_t, std::size_t> volgende_code(std::string_view s, std::size_t begin) {
    const auto b0 = static_cast<unsigned char>(s[begin]);
    std::size_t lengte = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
    if (lengte > s.size() - begin) lengte = s.size() - begin;
    char32_t c = lengte == 1 ? b0 : (b0 & (0x7F >> lengte));
    for (std::size_t k = 1; k < lengte; ++k) c = (c << 6) | (static_cast<unsigned char>(s[begin + k]) & 0x3F);
    return {c, lengte};
}

// The code point that ends at `eind` (exclusive), and its length in bytes.
inline std::pair<char32_t, std::size_t> vorige_code(std::string_view s, std::size_t eind) {
    std::size_t begin = eind - 1;
    while (begin > 0 && (static_cast<unsigned char>(s[begin]) & 0xC0) == 0x80) --begin;
    const std::size_t lengte = eind - begin;
    const auto b0 = static_cast<unsigned char>(s[begin]);
    char32_t c = lengte == 1 ? b0 : (b0 & (0x7F >> lengte));
    for (std::size_t k = 1; k < lengte; ++k) c = (c << 6) | (static_cast<unsigned char>(s[begin + k]) & 0x3F);
    return {c, lengte};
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
