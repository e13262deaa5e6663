// Text helpers shared by the reader and the writer: UTF-8 validation, reading
// a text file whole, the debug form of a text and the number texts.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zyl::json {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool is_geldige_utf8(std::string_view bytes);

inline constexpr std::string_view geen_utf8_tekst = "stream did not contain valid UTF-8";

// The text of an operating-system error: its description, then
// " (os error N)".
std::string os_fout_tekst(int fout_nummer);

// Reads a whole file as UTF-8 text. The error is the operating system's
// text (see os_fout_tekst) or geen_utf8_tekst.
std::expected<std::string, std::string> lees_utf8_bestand(const std::filesystem::path& pad);

// How schrijf_bestand treats an existing file.
enum class Schrijfwijze : std::uint8_t { Vervangen, Toevoegen };

// Writes all bytes to the file (created when missing; truncated, or appended
// to). The error is the operating system's text (see os_fout_tekst).
std::expected<void, std::string> schrijf_bestand(const std::filesystem::path& pad, std::string_view bytes,
                                                 Schrijfwijze wijze);

inline constexpr std::string_view nul_in_pad_tekst = "path contains a NUL byte";

// Replaces the file at `pad` whole with `bytes`, or leaves it as it was: the
// bytes go to a new file beside it, which is renamed over it once they are
// all on disk; on any failure that file is removed again. A symbolic link
// is followed, and the file it names is replaced, not the link. A path with
// a NUL byte, a path whose last component is empty, "." or "..", and an
// existing folder, FIFO, device or socket are refused without touching
// anything. A new file gets 0666 less the umask; a replaced one keeps its
// permissions, and one that may not be written is refused. The error is the
// operating system's text (see os_fout_tekst), nul_in_pad_tekst, or a text
// naming what kind of file stands at the path.
std::expected<void, std::string> vervang_bestand(const std::filesystem::path& pad, std::string_view bytes);

// The debug form of a text: between double quotes; a double quote or
// backslash gets a backslash, tab, carriage return, line feed and NUL are
// written as \t, \r, \n and \0, and every other non-printing character (Unicode
// categories Cc, Cf, Cs, Co, Cn, Zl, Zp, and Zs other than the space) and
// every Grapheme_Extend character as \u{hex}. The input must be valid UTF-8.
std::string debug_tekst(std::string_view tekst);

// Shortest text that reads back as the same double, in the JSON writer's
// form: "100.0", "57.99999999999999", "1e-7", "1.5e300"; non-finite: "null".
std::string json_getal_tekst(double waarde);

// The same digits in plain decimal notation without exponent, and without
// ".0" for whole numbers: "12", "0.0000001", "-0". Used where a found number
// is named in an error text.
std::string decimaal_getal_tekst(double waarde);

// Appends the JSON string form of `tekst` (quotes and escapes) to `uit`.
void schrijf_json_string(std::string& uit, std::string_view tekst);

}  // namespace zyl::json
