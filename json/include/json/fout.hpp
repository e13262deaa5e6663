// Errors of the JSON reader: one catalogue of texts, and the error value that
// carries a text with the position where the reader stopped.
//
// The wording follows the well-known texts of Rust's serde_json, which the
// rule-set and parameters files, the command arguments and the update manifest
// show to the user unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace zyl::json {

// Syntax faults the reader itself finds.
enum class Code : std::uint8_t {
    EofWhileParsingList,
    EofWhileParsingObject,
    EofWhileParsingString,
    EofWhileParsingValue,
    ExpectedColon,
    ExpectedListCommaOrEnd,
    ExpectedObjectCommaOrEnd,
    ExpectedSomeIdent,
    ExpectedSomeValue,
    InvalidEscape,
    InvalidNumber,
    NumberOutOfRange,
    InvalidUnicodeCodePoint,
    ControlCharacterWhileParsingString,
    KeyMustBeAString,
    LoneLeadingSurrogateInHexEscape,
    TrailingComma,
    TrailingCharacters,
    UnexpectedEndOfHexEscape,
    RecursionLimitExceeded,
};

std::string_view code_tekst(Code code);

// Line 1 is the first line; the column counts bytes since the last line feed.
struct Positie {
    std::size_t regel = 0;
    std::size_t kolom = 0;
};

// An error of the reader or of record decoding. `regel == 0` means the error
// has no position yet (decoding from a value tree never has one).
struct Fout {
    std::string bericht;
    std::size_t regel = 0;
    std::size_t kolom = 0;

    bool heeft_positie() const { return regel != 0; }
    // The text shown to the user: the message, then " at line L column C"
    // when there is a position.
    std::string tekst() const;
};

template <class T>
using Resultaat = std::expected<T, Fout>;
using Status = std::expected<void, Fout>;

// Record-level errors; none carries a position of its own.
Fout ongeldig_type(std::string_view gevonden, std::string_view verwacht);
Fout ongeldige_waarde(std::string_view gevonden, std::string_view verwacht);
Fout ongeldige_lengte(std::size_t lengte, std::string_view verwacht);
Fout ontbrekend_veld(std::string_view veld);
Fout dubbel_veld(std::string_view veld);
Fout onbekende_variant(std::string_view gevonden, std::span<const std::string_view> varianten);

// How a found value is named inside the invalid-type and invalid-value texts.
std::string gevonden_string(std::string_view waarde);  // string "abc" (debug form)
std::string gevonden_unsigned(std::uint64_t waarde);  // integer `2`
std::string gevonden_signed(std::int64_t waarde);     // integer `-1`
std::string gevonden_float(double waarde);            // floating point `1.5`
std::string gevonden_bool(bool waarde);               // boolean `true`
inline constexpr std::string_view gevonden_null = "null";
inline constexpr std::string_view gevonden_map = "map";
inline constexpr std::string_view gevonden_sequence = "sequence";

}  // namespace zyl::json

// Unwraps a std::expected (a Resultaat, a Status, ...) inside a function
// that itself returns one with the same error type: on error the error is
// returned at once. (GNU statement expression.)
#define ZYL_PROBEER(uitdrukking)                                          \
    __extension__({                                                       \
        auto zyl_probeer_r_ = (uitdrukking);                              \
        if (!zyl_probeer_r_) return std::unexpected(std::move(zyl_probeer_r_).error()); \
        std::move(zyl_probeer_r_).value();                                \
    })
