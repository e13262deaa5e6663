// Walking UTF-8 text character by character (internal).
#pragma once

#include <unicode/uchar.h>

#include <cstddef>
#include <string_view>

namespace report_generator::utf8 {

// Stands for a malformed byte (each such byte counts as one character).
inline constexpr char32_t ongeldig = 0xFFFFFFFF;

// Decodes the character starting at `i`; sets `lengte` to its byte count.
inline char32_t decodeer(std::string_view s, std::size_t i, std::size_t& lengte) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    lengte = 1;
    if (b0 < 0x80) return b0;
    std::size_t n;
    char32_t c;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        c = b0 & 0x07;
    } else {
        return ongeldig;
    }
    if (i + n > s.size()) return ongeldig;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return ongeldig;
        c = (c << 6) | (b & 0x3F);
    }
    if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
        return ongeldig;
    lengte = n;
    return c;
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

// The Unicode White_Space property; ASCII without a library call, since
// nearly every character of a report is ASCII.
inline bool is_witruimte(char32_t c) {
    if (c < 0x80) return c == U' ' || (c >= 0x09 && c <= 0x0D);
    return c != ongeldig && u_isUWhiteSpace(static_cast<UChar32>(c));
}

inline std::size_t aantal_tekens(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace report_generator::utf8
