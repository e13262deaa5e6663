/*
 * Turns error codes and found values into the message texts of Fout errors. code_tekst maps each
 * Code to a fixed English text. The builders make Fout values without a position whose text
 * follows one pattern, such as "invalid type: X, expected Y". The gevonden_* helpers build the X
 * part for each kind of found value: strings go through debug_tekst and doubles through
 * decimaal_getal_tekst. Fout::tekst adds "at line L column C" only to an error that has a
 * position.
 */
#include "json/fout.hpp"

#include <fmt/format.h>

#include "json/tekst.hpp"

namespace zyl::json {

std::string_view code_tekst(Code code) {
    switch (code) {
        case Code::EofWhileParsingList: return "EOF while parsing a list";
        case Code::EofWhileParsingObject: return "EOF while parsing an object";
        case Code::EofWhileParsingString: return "EOF while parsing a string";
        case Code::EofWhileParsingValue: return "EOF while parsing a value";
        case Code::ExpectedColon: return "expected `:`";
        case Code::ExpectedListCommaOrEnd: return "expected `,` or `]`";
        case Code::ExpectedObjectCommaOrEnd: return "expected `,` or `}`";
        case Code::ExpectedSomeIdent: return "expected ident";
        case Code::ExpectedSomeValue: return "expected value";
        case Code::InvalidEscape: return "invalid escape";
        case Code::InvalidNumber: return "invalid number";
        case Code::NumberOutOfRange: return "number out of range";
        case Code::InvalidUnicodeCodePoint: return "invalid unicode code point";
        case Code::ControlCharacterWhileParsingString:
            return "control character (\\u0000-\\u001F) found while parsing a string";
        case Code::KeyMustBeAString: return "key must be a string";
        case Code::LoneLeadingSurrogateInHexEscape: return "lone leading surrogate in hex escape";
        case Code::TrailingComma: return "trailing comma";
        case Code::TrailingCharacters: return "trailing characters";
        case Code::UnexpectedEndOfHexEscape: return "unexpected end of hex escape";
        case Code::RecursionLimitExceeded: return "recursion limit exceeded";
    }
    // Reached only for a value outside the listed enumerators; the empty text still gives every
    // input a result.
    return "";
}

std::string Fout::tekst() const {
    if (!heeft_positie()) return bericht;
    return fmt::format("{} at line {} column {}", bericht, regel, kolom);
}

Fout ongeldig_type(std::string_view gevonden, std::string_view verwacht) {
    return {fmt::format("invalid type: {}, expected {}", gevonden, verwacht)};
}

Fout ongeldige_waarde(std::string_view gevonden, std::string_view verwacht) {
    return {fmt::format("invalid value: {}, expected {}", gevonden, verwacht)};
}

Fout ongeldige_lengte(std::size_t lengte, std::string_view verwacht) {
    return {fmt::format("invalid length {}, expected {}", lengte, verwacht)};
}

Fout ontbrekend_veld(std::string_view veld) { return {fmt::format("missing field `{}`", veld)}; }

Fout dubbel_veld(std::string_view veld) { return {fmt::format("duplicate field `{}`", veld)}; }

Fout onbekende_variant(std::string_view gevonden, std::span<const std::string_view> varianten) {
    std::string verwacht;
    // Names keep their given order. One name reads `a`, two read `a` or `b`, and three or more
    // read one of `a`, `b`, `c`. With none, the message says there are no variants instead of
    // naming an expectation.
    switch (varianten.size()) {
        case 0:
            return {fmt::format("unknown variant `{}`, there are no variants", gevonden)};
        case 1:
            verwacht = fmt::format("`{}`", varianten[0]);
            break;
        case 2:
            verwacht = fmt::format("`{}` or `{}`", varianten[0], varianten[1]);
            break;
        default:
            verwacht = "one of ";
            for (std::size_t i = 0; i < varianten.size(); ++i) {
                if (i > 0) verwacht += ", ";
                verwacht += fmt::format("`{}`", varianten[i]);
            }
    }
    return {fmt::format("unknown variant `{}`, expected {}", gevonden, verwacht)};
}

// debug_tekst quotes and escapes the found text, so a quote or control character inside it stays
// visible and the message stays UTF-8.
std::string gevonden_string(std::string_view waarde) { return "string " + debug_tekst(waarde); }
std::string gevonden_unsigned(std::uint64_t waarde) { return fmt::format("integer `{}`", waarde); }
std::string gevonden_signed(std::int64_t waarde) { return fmt::format("integer `{}`", waarde); }
std::string gevonden_float(double waarde) {
    // decimaal_getal_tekst writes no exponent and no ".0", so 1e-7 shows as `0.0000001` and 12.0
    // as `12`.
    return fmt::format("floating point `{}`", decimaal_getal_tekst(waarde));
}
std::string gevonden_bool(bool waarde) { return fmt::format("boolean `{}`", waarde ? "true" : "false"); }

}  // namespace zyl::json
