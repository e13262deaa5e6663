// Text helpers shared by the reader and the writer: UTF-8 validation, reading
// a text file whole, the debug form of a text and the number texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zyl::json {

// One character read from UTF-8 bytes.
struct Utf8Teken {
    char32_t code = 0;       // the code point; U+FFFD where the byte starts no sequence
    std::size_t lengte = 0;  // the bytes taken: 1 to 4
    bool geldig = false;
};

// Reads the character that starts at byte `i` (which must lie inside
// `bytes`), never reading past the end. Only well-formed UTF-8 is a
// character: no overlong form, no surrogate, nothing above U+10FFFF, no
// sequence cut short. A byte that starts none is taken alone, as U+FFFD and
// not `geldig`, so that a walk over any bytes goes on one byte further.
constexpr Utf8Teken lees_utf8_teken(std::string_view bytes, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) return {b0, 1, true};
    constexpr Utf8Teken ongeldig{U'\uFFFD', 1, false};
    std::size_t lengte = 0;
    char32_t code = 0;
    // The range of the second byte; later ones lie in 0x80..0xBF.
    unsigned char laag = 0x80;
    unsigned char hoog = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        lengte = 2;
        code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        lengte = 3;
        code = b0 & 0x0F;
        if (b0 == 0xE0) laag = 0xA0;  // overlong below
        if (b0 == 0xED) hoog = 0x9F;  // surrogates above
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        lengte = 4;
        code = b0 & 0x07;
        if (b0 == 0xF0) laag = 0x90;  // overlong below
        if (b0 == 0xF4) hoog = 0x8F;  // beyond U+10FFFF above
    } else {
        return ongeldig;
    }
    if (bytes.size() - i < lengte) return ongeldig;
    for (std::size_t k = 1; k < lengte; ++k) {
        const auto b = static_cast<unsigned char>(bytes[i + k]);
        if (b < (k == 1 ? laag : 0x80) || b > (k == 1 ? hoog : 0xBF)) return ongeldig;
        code = (code << 6) | (b & 0x3F);
    }
    return {code, lengte, true};
}

// The Unicode White_Space property (U+0009 to U+000D, U+0020, U+0085,
// U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and
// U+3000): what the engine trims from rule texts and where the report may
// break a line. Anything else, a value beyond Unicode included, is none.
constexpr bool is_witruimte(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
        case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// True when the bytes are well-formed UTF-8 (see lees_utf8_teken).
bool is_geldige_utf8(std::string_view bytes);

inline constexpr std::string_view geen_utf8_tekst = "stream did not contain valid UTF-8";

// Reads a whole file as UTF-8 text. The error is the operating system's
// text ("<description> (os error N)") or geen_utf8_tekst.
std::expected<std::string, std::string> lees_utf8_bestand(const std::filesystem::path& pad);

// The debug form of a text: between double quotes; a double quote or
// backslash gets a backslash, tab, carriage return, line feed and NUL are
// written as \t, \r, \n and \0, and every other non-printing character (Unicode
// categories Cc, Cf, Cs, Co, Cn, Zl, Zp, and Zs other than the space) and
// every Grapheme_Extend character as \u{hex}. A byte that is no UTF-8
// (see lees_utf8_teken) is shown as U+FFFD, so that the result is always
// UTF-8.
std::string debug_tekst(std::string_view tekst);

// Shortest text that reads back as the same double, in the JSON writer's
// form: "100.0", "57.99999999999999", "1e-7", "1.5e300"; non-finite: "null".
std::string json_getal_tekst(double waarde);

// Shortest digits in plain decimal notation without exponent, and without
// ".0" for whole numbers: "12", "0.0000001", "-0". Used where a found number
// is named in an error text. The digits are json_getal_tekst's, except where
// the exact value lies halfway between two shortest texts: then the one
// farther from zero ("0.007814407348632813", not the writer's even
// "0.007814407348632812").
std::string decimaal_getal_tekst(double waarde);

// Appends the JSON string form of `tekst` (quotes and escapes) to `uit`. A
// byte that is no UTF-8 (see lees_utf8_teken) is written as U+FFFD, so that
// the result is always UTF-8.
void schrijf_json_string(std::string& uit, std::string_view tekst);

}  // namespace zyl::json
