/*
 * Reads JSON text through a cursor index_ into tekst_. It can build an untyped nlohmann::json tree
 * (lees_waarde), or it can read value by value for typed callers (lees_bool, lees_u32,
 * lees_string, and element and key iteration). Each token reader first skips white space with
 * sla_witruimte_over, then takes bytes. An error carries the line and column computed from the
 * index: at the cursor (fout) or one byte past it (kijk_fout). Strings are scanned in plain runs
 * by einde_gewone_bytes and come back as views into the text when they hold no escape. Numbers
 * stay 64-bit integers while they fit and otherwise become doubles.
 */
#include "json/lezer.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/hex.hpp"
#include "json/tekst.hpp"

namespace zyl::json {

namespace {

// Bytes that end the plain run of a string: control characters, quote and
// backslash.
constexpr bool stopt_string(unsigned char b) { return b < 0x20 || b == '"' || b == '\\'; }

// The index of the first byte from `i` on that ends the plain run of a
// string, or the text's size when none does. Sixteen bytes at a time with
// SSE2, then eight at a time in a word: there the bytes below 0x20, the
// quotes and the backslashes get their top bit set, and a bit can be set
// wrongly only in a byte above one that truly matches (a borrow runs
// upwards), so the lowest one marks the first stop. The last bytes one by
// one.
std::size_t einde_gewone_bytes(std::string_view tekst, std::size_t i) {
    const char* const p = tekst.data();
    const std::size_t n = tekst.size();
#if defined(__SSE2__)
    const __m128i aanhalingsteken16 = _mm_set1_epi8('"');
    const __m128i backslash16 = _mm_set1_epi8('\\');
    const __m128i controle16 = _mm_set1_epi8(0x1F);
    while (n - i >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // _mm_min_epu8(v, 0x1F) equals v exactly for bytes 0x00..0x1F, which gives the unsigned
        // "at most" test that SSE2 lacks. movemask then yields one bit per byte in address order,
        // so countr_zero is the offset of the first stop.
        const __m128i stop = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, aanhalingsteken16), _mm_cmpeq_epi8(v, backslash16)),
            _mm_cmpeq_epi8(_mm_min_epu8(v, controle16), v));  // v <= 0x1F
        if (const int bits = _mm_movemask_epi8(stop); bits != 0)
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(bits)));
        i += 16;
    }
#endif
    // The word trick needs the lowest-addressed byte in the lowest bits for countr_zero to find
    // the first stop; on other byte orders only the byte loop below runs.
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t een = 0x0101010101010101;
        constexpr std::uint64_t hoog = 0x8080808080808080;
        while (n - i >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            const std::uint64_t aanhalingsteken = w ^ (een * '"');
            const std::uint64_t backslash = w ^ (een * '\\');
            // (x - 0x01..) & ~x sets the top bit of a zero byte, which after the xor means a quote
            // or backslash. (w - 0x20..) & ~w does the same for a byte below 0x20, and ~w clears
            // it for bytes of 0x80 and up. For example, bytes 'a','"' make aanhalingsteken
            // 0x43,0x00. The zero byte sets bit 15, and 15 >> 3 gives offset 1.
            const std::uint64_t stop = ((w - een * 0x20) & ~w) | ((aanhalingsteken - een) & ~aanhalingsteken) |
                                       ((backslash - een) & ~backslash);
            if (stop & hoog) return i + static_cast<std::size_t>(std::countr_zero(stop & hoog) >> 3);
            i += 8;
        }
    }
    while (i < n && !stopt_string(static_cast<unsigned char>(p[i]))) ++i;
    return i;
}

// Encodes a code point as 1 to 4 UTF-8 bytes. Callers pass a non-surrogate BMP value or a value
// combined from a surrogate pair. For example, U+20AC gives E2 82 AC.
void voeg_utf8_toe(std::string& uit, std::uint32_t c) {
    if (c < 0x80) {
        uit += static_cast<char>(c);
    } else if (c < 0x800) {
        uit += static_cast<char>(0xC0 | (c >> 6));
        uit += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        uit += static_cast<char>(0xE0 | (c >> 12));
        uit += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        uit += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        uit += static_cast<char>(0xF0 | (c >> 18));
        uit += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        uit += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        uit += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Would a * 10 + b exceed `max`?
template <class T>
constexpr bool overloopt(T a, T b, T max) {
    // With max = 2^64−1, max/10 is 1844674407370955161 and max%10 is 5. For that a, a digit of 5
    // still fits and 6 overflows; any larger a overflows whatever b is.
    return a >= max / 10 && (a > max / 10 || b > max % 10);
}

// The powers of ten 1e0 .. 1e308, each the nearest double.
const std::array<double, 309>& machten_van_tien() {
    // Filled once, on the first call, from strtod of "1eN" rather than from repeated
    // multiplication by ten, whose rounding errors would add up.
    static const std::array<double, 309> tabel = [] {
        std::array<double, 309> t{};
        for (int i = 0; i < 309; ++i) {
            const std::string s = "1e" + std::to_string(i);
            t[static_cast<std::size_t>(i)] = std::strtod(s.c_str(), nullptr);
        }
        return t;
    }();
    return tabel;
}

}  // namespace

// The found-value text for an error message, chosen by the number's kind; the final return is
// reached only for a kind outside the three.
std::string Getal::gevonden() const {
    switch (soort) {
        case Soort::Unsigned: return gevonden_unsigned(u);
        case Soort::Signed: return gevonden_signed(i);
        case Soort::Float: return gevonden_float(f);
    }
    return {};
}

// Keeps the kind in the tree: 5 becomes an unsigned integer, -5 a signed one, and 5.0 or 1e2 a
// float.
nlohmann::json Getal::als_waarde() const {
    switch (soort) {
        case Soort::Unsigned: return nlohmann::json(u);
        case Soort::Signed: return nlohmann::json(i);
        case Soort::Float: return nlohmann::json(f);
    }
    return {};
}

// ---------------------------------------------------------------- positions

Positie TekstLezer::positie_van(std::size_t index) const {
    Positie p{1, 0};
    for (std::size_t k = 0; k < index; ++k) {
        if (tekst_[k] == '\n') {
            ++p.regel;
            p.kolom = 0;
        } else {
            ++p.kolom;
        }
    }
    return p;
}

Positie TekstLezer::positie() const { return positie_van(index_); }

// An error found by peeking points at the peeked byte as if it had been read: peeking at index 0
// reports column 1. The min stops the position at the text's end.
Positie TekstLezer::kijk_positie() const { return positie_van(std::min(tekst_.size(), index_ + 1)); }

Fout TekstLezer::fout(Code code) const {
    const Positie p = positie();
    return {std::string(code_tekst(code)), p.regel, p.kolom};
}

Fout TekstLezer::kijk_fout(Code code) const {
    const Positie p = kijk_positie();
    return {std::string(code_tekst(code)), p.regel, p.kolom};
}

// A position already set is kept, so an error from deeper down keeps the place where it arose; an
// error from a fout.cpp builder gets the current cursor.
Fout TekstLezer::met_positie(Fout f) const {
    if (f.heeft_positie()) return f;
    const Positie p = positie();
    f.regel = p.regel;
    f.kolom = p.kolom;
    return f;
}

// ---------------------------------------------------------------- tokens

std::optional<unsigned char> TekstLezer::sla_witruimte_over() {
    const char* const p = tekst_.data();
    const std::size_t n = tekst_.size();
    std::size_t i = index_;
    // One bit per JSON white-space byte (space, line feed, tab, carriage return). Bytes above ' '
    // are tested first so the shift count stays below 64. Other Unicode white space ends the skip,
    // and the byte returned is not taken.
    constexpr std::uint64_t witruimte = (1ULL << ' ') | (1ULL << '\n') | (1ULL << '\t') | (1ULL << '\r');
    for (; i < n; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (b > ' ' || ((witruimte >> b) & 1) == 0) {
            index_ = i;
            return b;
        }
    }
    // At the end, the index rests on the text's size, and nullopt tells the caller the input ran
    // out.
    index_ = n;
    return std::nullopt;
}

// The caller has taken the first letter; this checks the rest, such as "ull" after 'n'. Each byte
// is taken before it is compared, so an error points just past the byte read. Running out is
// EofWhileParsingValue; a wrong byte is ExpectedSomeIdent.
Status TekstLezer::lees_ident(std::string_view rest) {
    for (const char verwacht : rest) {
        const auto b = volgende();
        if (!b) return std::unexpected(fout(Code::EofWhileParsingValue));
        if (*b != static_cast<unsigned char>(verwacht)) return std::unexpected(fout(Code::ExpectedSomeIdent));
    }
    return {};
}

Status TekstLezer::lees_dubbele_punt() {
    const auto b = sla_witruimte_over();
    if (!b) return std::unexpected(kijk_fout(Code::EofWhileParsingObject));
    if (*b != ':') return std::unexpected(kijk_fout(Code::ExpectedColon));
    neem();
    return {};
}

// For a caller that stopped before the list's end. A comma followed by ']' is reported as a
// trailing comma; any other byte is reported as trailing characters.
Status TekstLezer::einde_lijst() {
    const auto b = sla_witruimte_over();
    if (!b) return std::unexpected(kijk_fout(Code::EofWhileParsingList));
    if (*b == ']') {
        neem();
        return {};
    }
    if (*b == ',') {
        neem();
        if (sla_witruimte_over() == ']') return std::unexpected(kijk_fout(Code::TrailingComma));
        return std::unexpected(kijk_fout(Code::TrailingCharacters));
    }
    return std::unexpected(kijk_fout(Code::TrailingCharacters));
}

Status TekstLezer::einde_object() {
    const auto b = sla_witruimte_over();
    if (!b) return std::unexpected(kijk_fout(Code::EofWhileParsingObject));
    if (*b == '}') {
        neem();
        return {};
    }
    if (*b == ',') return std::unexpected(kijk_fout(Code::TrailingComma));
    return std::unexpected(kijk_fout(Code::TrailingCharacters));
}

// Only white space may follow the top-level value. For example, "1 2" fails with trailing
// characters at the '2', column 3.
Status TekstLezer::einde_invoer() {
    if (sla_witruimte_over()) return std::unexpected(kijk_fout(Code::TrailingCharacters));
    return {};
}

Status TekstLezer::daal_af() {
    // The counter drops before the check, so a starting value of n lets n−1 lists or objects nest.
    // The error comes before the opening bracket is taken and points at it.
    --resterende_diepte_;
    if (resterende_diepte_ == 0) return std::unexpected(kijk_fout(Code::RecursionLimitExceeded));
    return {};
}

// Shared by lists and objects. It returns nullopt at the closing byte, and otherwise the first
// byte of the next member; neither is taken. `eerste` is true before the first member and is
// cleared here. Later members need a comma, and a closing byte right after that comma is a
// trailing comma. For example, "[1,]" fails with TrailingComma at the ']', and "[1 2]" fails with
// ExpectedListCommaOrEnd at the '2'.
Resultaat<std::optional<unsigned char>> TekstLezer::naar_volgend_lid(bool& eerste, unsigned char sluit, Code eof,
                                                                   Code komma_of_einde) {
    auto b = sla_witruimte_over();
    if (!b) return std::unexpected(kijk_fout(eof));
    if (*b == sluit) return std::nullopt;
    if (*b == ',' && !eerste) {
        neem();
        b = sla_witruimte_over();
    } else if (eerste) {
        eerste = false;
    } else {
        return std::unexpected(kijk_fout(komma_of_einde));
    }
    if (!b) return std::unexpected(kijk_fout(Code::EofWhileParsingValue));
    if (*b == sluit) return std::unexpected(kijk_fout(Code::TrailingComma));
    return b;
}

Resultaat<bool> TekstLezer::volgend_element(bool& eerste) {
    // True while another element follows; the caller reads it from the byte the cursor now rests
    // on.
    const auto b = ZYL_PROBEER(naar_volgend_lid(eerste, ']', Code::EofWhileParsingList, Code::ExpectedListCommaOrEnd));
    return b.has_value();
}

Resultaat<bool> TekstLezer::volgende_sleutel(bool& eerste) {
    const auto b =
        ZYL_PROBEER(naar_volgend_lid(eerste, '}', Code::EofWhileParsingObject, Code::ExpectedObjectCommaOrEnd));
    if (!b) return false;
    // A member must start with a quote, which stays untaken for lees_sleutel.
    if (*b != '"') return std::unexpected(kijk_fout(Code::KeyMustBeAString));
    return true;
}

Resultaat<std::string> TekstLezer::lees_sleutel() {
    // Takes the opening quote that volgende_sleutel left in place.
    neem();
    return lees_string_inhoud();
}

Resultaat<std::string_view> TekstLezer::lees_sleutel_in(std::string& opslag) {
    neem();
    return lees_string_inhoud_in(opslag);
}

// ---------------------------------------------------------------- strings

Resultaat<std::uint16_t> TekstLezer::lees_hex4() {
    // With fewer than four bytes left, the cursor moves to the end so the EOF error points there.
    // Otherwise each digit is taken before it is checked, so an invalid escape points just past
    // the bad digit. For example, "00e9" gives 0xE9.
    if (index_ + 4 > tekst_.size()) {
        index_ = tekst_.size();
        return std::unexpected(fout(Code::EofWhileParsingString));
    }
    std::uint16_t n = 0;
    for (int k = 0; k < 4; ++k) {
        const auto h = hex_waarde(static_cast<unsigned char>(tekst_[index_]));
        ++index_;
        if (!h) return std::unexpected(fout(Code::InvalidEscape));
        n = static_cast<std::uint16_t>((n << 4) + *h);
    }
    return n;
}

Status TekstLezer::lees_escape(std::string& uit) {
    // Called after the backslash has been taken; simple escapes append their one byte.
    const auto b = volgende();
    if (!b) return std::unexpected(fout(Code::EofWhileParsingString));
    switch (*b) {
        case '"': uit += '"'; return {};
        case '\\': uit += '\\'; return {};
        case '/': uit += '/'; return {};
        case 'b': uit += '\b'; return {};
        case 'f': uit += '\f'; return {};
        case 'n': uit += '\n'; return {};
        case 'r': uit += '\r'; return {};
        case 't': uit += '\t'; return {};
        case 'u': break;
        default: return std::unexpected(fout(Code::InvalidEscape));
    }
    const std::uint16_t n1 = ZYL_PROBEER(lees_hex4());
    if (n1 >= 0xDC00 && n1 <= 0xDFFF) return std::unexpected(fout(Code::LoneLeadingSurrogateInHexEscape));
    // Any value outside D800..DBFF, with DC00..DFFF already refused above, is a whole BMP
    // character.
    if (n1 < 0xD800 || n1 > 0xDBFF) {
        voeg_utf8_toe(uit, n1);
        return {};
    }
    // A leading surrogate must be followed by an escaped trailing one.
    for (const char verwacht : {'\\', 'u'}) {
        // Each of the two bytes is taken before it is compared, so a wrong one is reported just
        // past itself, and a missing one as EOF.
        const auto k = kijk();
        if (!k) return std::unexpected(fout(Code::EofWhileParsingString));
        neem();
        if (*k != static_cast<unsigned char>(verwacht)) return std::unexpected(fout(Code::UnexpectedEndOfHexEscape));
    }
    const std::uint16_t n2 = ZYL_PROBEER(lees_hex4());
    if (n2 < 0xDC00 || n2 > 0xDFFF) return std::unexpected(fout(Code::LoneLeadingSurrogateInHexEscape));
    const std::uint32_t c = ((static_cast<std::uint32_t>(n1 - 0xD800) << 10) | (n2 - 0xDC00u)) + 0x10000;
    voeg_utf8_toe(uit, c);
    return {};
}

// Escapes are ASCII, so they can neither complete nor break a sequence: the
// raw bytes between the quotes are UTF-8 exactly when the string's value is.
// Faults inside the string were found first; this one points just past the
// closing quote.
Status TekstLezer::controleer_utf8(std::size_t begin) const {
    // The check is skipped for a reader made with Utf8::AlGecontroleerd. Otherwise only the bytes
    // between the quotes are checked, since index_−1 is the closing quote.
    if (utf8_ == Utf8::AlGecontroleerd || is_geldige_utf8(tekst_.substr(begin, index_ - 1 - begin))) return {};
    return std::unexpected(fout(Code::InvalidUnicodeCodePoint));
}

// Called after the opening quote. An escape-free value comes back as a view into the text.
// Otherwise `opslag` is cleared, filled and viewed, so the view lasts only as long as the text, or
// as long as `opslag` stays unchanged.
Resultaat<std::string_view> TekstLezer::lees_string_inhoud_in(std::string& opslag) {
    const std::size_t start = index_;
    index_ = einde_gewone_bytes(tekst_, index_);
    // Most strings hold no escape: their value is their bytes.
    if (index_ < tekst_.size() && tekst_[index_] == '"') {
        ++index_;
        ZYL_PROBEER(controleer_utf8(start));
        return tekst_.substr(start, index_ - 1 - start);
    }
    // From the first escape on, the value is built in `opslag`: each plain run [begin, index_) is
    // appended before the escape's decoded bytes.
    opslag.clear();
    std::size_t begin = start;
    for (;;) {
        if (index_ == tekst_.size()) return std::unexpected(fout(Code::EofWhileParsingString));
        switch (tekst_[index_]) {
            case '"':
                opslag.append(tekst_.substr(begin, index_ - begin));
                ++index_;
                ZYL_PROBEER(controleer_utf8(start));
                return std::string_view(opslag);
            case '\\':
                opslag.append(tekst_.substr(begin, index_ - begin));
                ++index_;
                ZYL_PROBEER(lees_escape(opslag));
                begin = index_;
                break;
            default:
                // A control byte ends the run here; it is taken first, so the error points just
                // past it.
                ++index_;
                return std::unexpected(fout(Code::ControlCharacterWhileParsingString));
        }
        index_ = einde_gewone_bytes(tekst_, index_);
    }
}

Resultaat<std::string> TekstLezer::lees_string_inhoud() {
    std::string opslag;
    const std::string_view waarde = ZYL_PROBEER(lees_string_inhoud_in(opslag));
    // A view into `opslag` means an escape was decoded, and the built string is moved out; a view
    // into the text is copied.
    if (waarde.data() == opslag.data()) return opslag;
    return std::string(waarde);
}

// Checks an escape without decoding it, after its backslash.
Status TekstLezer::sla_escape_over() {
    const auto b = volgende();
    if (!b) return std::unexpected(fout(Code::EofWhileParsingString));
    switch (*b) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
            return {};
        case 'u':
            // Any four hex digits do; surrogates are not paired here.
            ZYL_PROBEER(lees_hex4());
            return {};
        default:
            return std::unexpected(fout(Code::InvalidEscape));
    }
}

// Skips a string after its opening quote, checking escapes and UTF-8 as reading does but keeping
// nothing.
Status TekstLezer::sla_string_over() {
    const std::size_t start = index_;
    for (;;) {
        index_ = einde_gewone_bytes(tekst_, index_);
        if (index_ == tekst_.size()) return std::unexpected(fout(Code::EofWhileParsingString));
        switch (tekst_[index_]) {
            case '"':
                ++index_;
                return controleer_utf8(start);
            case '\\':
                ++index_;
                ZYL_PROBEER(sla_escape_over());
                break;
            default:
                return std::unexpected(fout(Code::ControlCharacterWhileParsingString));
        }
    }
}

// ---------------------------------------------------------------- numbers
//
// Integers stay exact while they fit 64 bits; other numbers become doubles
// by scaling the decimal significand with a power of ten, as the files'
// writers expect of this reader.

Resultaat<Getal> TekstLezer::lees_getal(bool positief) {
    const auto b = volgende();
    if (!b) return std::unexpected(fout(Code::EofWhileParsingValue));
    if (*b == '0') {
        const auto k = kijk_of_nul();
        if (k >= '0' && k <= '9') return std::unexpected(kijk_fout(Code::InvalidNumber));
        return lees_getal_vervolg(positief, 0);
    }
    // Reached only after '-', so "-x" and "-.5" fail here.
    if (*b < '1' || *b > '9') return std::unexpected(fout(Code::InvalidNumber));
    std::uint64_t significand = *b - '0';
    for (;;) {
        const auto c = kijk_of_nul();
        if (c < '0' || c > '9') return lees_getal_vervolg(positief, significand);
        const std::uint64_t cijfer = c - '0';
        if (overloopt<std::uint64_t>(significand, cijfer, std::numeric_limits<std::uint64_t>::max())) {
            const double f = ZYL_PROBEER(lees_lang_getal(positief, significand));
            return Getal{Getal::Soort::Float, 0, 0, f};
        }
        neem();
        significand = significand * 10 + cijfer;
    }
}

Resultaat<Getal> TekstLezer::lees_getal_vervolg(bool positief, std::uint64_t significand) {
    const auto c = kijk_of_nul();
    // A '.' or an exponent makes a Float even for a whole value, so "1.0" and "1e2" are floats.
    if (c == '.') {
        const double f = ZYL_PROBEER(lees_decimalen(positief, significand, 0));
        return Getal{Getal::Soort::Float, 0, 0, f};
    }
    if (c == 'e' || c == 'E') {
        const double f = ZYL_PROBEER(lees_exponent(positief, significand, 0));
        return Getal{Getal::Soort::Float, 0, 0, f};
    }
    if (positief) return Getal{Getal::Soort::Unsigned, significand, 0, 0};
    // The negation runs in unsigned arithmetic. Up to 2^63 the result is a negative int64, and
    // 2^63 itself gives INT64_MIN. A larger magnitude, or 0, wraps to a non-negative value.
    const auto neg = static_cast<std::int64_t>(0u - significand);
    // -0 and magnitudes beyond the signed range become doubles.
    if (neg >= 0) return Getal{Getal::Soort::Float, 0, 0, -static_cast<double>(significand)};
    return Getal{Getal::Soort::Signed, 0, neg, 0};
}

// Each fraction digit joins the significand and lowers the exponent by one, so "12.34" gives 1234
// with exponent −2. Once the significand is full, later digits are skipped.
Resultaat<double> TekstLezer::lees_decimalen(bool positief, std::uint64_t significand, int exponent) {
    neem();  // '.'
    bool overgelopen = false;
    for (;;) {
        const auto c = kijk_of_nul();
        if (c < '0' || c > '9') break;
        const std::uint64_t cijfer = c - '0';
        if (overloopt<std::uint64_t>(significand, cijfer, std::numeric_limits<std::uint64_t>::max())) {
            overgelopen = true;
            break;
        }
        neem();
        significand = significand * 10 + cijfer;
        --exponent;
    }
    if (overgelopen) {
        // Further digits cannot change the significand; skip them.
        while (kijk_of_nul() >= '0' && kijk_of_nul() <= '9') neem();
    } else if (exponent == 0) {
        if (kijk()) return std::unexpected(kijk_fout(Code::InvalidNumber));
        return std::unexpected(kijk_fout(Code::EofWhileParsingValue));
    }
    const auto c = kijk_of_nul();
    if (c == 'e' || c == 'E') return lees_exponent(positief, significand, exponent);
    return naar_double(positief, significand, exponent);
}

// The written exponent is added to the one from the significand's digits. For example, "1.5e3"
// gives 15 × 10^(−1+3) = 1500.
Resultaat<double> TekstLezer::lees_exponent(bool positief, std::uint64_t significand, int begin_exponent) {
    neem();  // 'e' or 'E'
    bool positieve_exp = true;
    if (kijk_of_nul() == '+') {
        neem();
    } else if (kijk_of_nul() == '-') {
        neem();
        positieve_exp = false;
    }
    const auto b = volgende();
    if (!b) return std::unexpected(fout(Code::EofWhileParsingValue));
    if (*b < '0' || *b > '9') return std::unexpected(fout(Code::InvalidNumber));
    int exp = *b - '0';
    for (;;) {
        const auto c = kijk_of_nul();
        if (c < '0' || c > '9') break;
        neem();
        const int cijfer = c - '0';
        // For an exponent beyond INT_MAX, a nonzero significand with a '+' or no sign is out of
        // range. Anything else is zero with the number's sign, after skipping the remaining
        // digits.
        if (overloopt<int>(exp, cijfer, std::numeric_limits<int>::max())) {
            if (significand != 0 && positieve_exp) return std::unexpected(fout(Code::NumberOutOfRange));
            while (kijk_of_nul() >= '0' && kijk_of_nul() <= '9') neem();
            return positief ? 0.0 : -0.0;
        }
        exp = exp * 10 + cijfer;
    }
    // Saturating, as the exponent of a very long integer part may be large.
    const long long som = positieve_exp ? static_cast<long long>(begin_exponent) + exp
                                        : static_cast<long long>(begin_exponent) - exp;
    const int eind_exponent = static_cast<int>(std::clamp<long long>(
        som, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return naar_double(positief, significand, eind_exponent);
}

// The significand is full: each further integer digit only raises the exponent by one, and then
// the number goes on as a fraction or an exponent, or it ends.
Resultaat<double> TekstLezer::lees_lang_getal(bool positief, std::uint64_t significand) {
    int exponent = 0;
    for (;;) {
        const auto c = kijk_of_nul();
        if (c >= '0' && c <= '9') {
            neem();
            ++exponent;
        } else if (c == '.') {
            return lees_decimalen(positief, significand, exponent);
        } else if (c == 'e' || c == 'E') {
            return lees_exponent(positief, significand, exponent);
        } else {
            return naar_double(positief, significand, exponent);
        }
    }
}

// The cast and each multiply or divide round separately. A positive exponent beyond 308 is out of
// range unless the significand is 0. A negative one is brought into the table by dividing by
// 1e308. For example, 5 with exponent −400 becomes 5e-308 with exponent −92, and then dividing by
// 1e92 underflows to 0.
Resultaat<double> TekstLezer::naar_double(bool positief, std::uint64_t significand, int exponent) {
    const auto& machten = machten_van_tien();
    double f = static_cast<double>(significand);
    for (;;) {
        const unsigned int grootte = exponent < 0 ? 0u - static_cast<unsigned int>(exponent)
                                                  : static_cast<unsigned int>(exponent);
        if (grootte < machten.size()) {
            if (exponent >= 0) {
                f *= machten[grootte];
                // For example, 2e308 multiplies to infinity and fails here.
                if (std::isinf(f)) return std::unexpected(fout(Code::NumberOutOfRange));
            } else {
                f /= machten[grootte];
            }
            break;
        }
        if (f == 0.0) break;
        if (exponent >= 0) return std::unexpected(fout(Code::NumberOutOfRange));
        f /= 1e308;
        exponent += 308;
    }
    return positief ? f : -f;
}

// Checks a number's grammar without converting it. After '-', it is called with the sign taken;
// for a digit, before. Because nothing is converted, a number such as 1e999 passes here, though
// lees_getal rejects it as out of range. The first byte is taken only when one exists.
Status TekstLezer::sla_getal_over() {
    const auto b = kijk_of_nul();
    if (kijk()) neem();
    if (b == '0') {
        const auto k = kijk_of_nul();
        if (k >= '0' && k <= '9') return std::unexpected(kijk_fout(Code::InvalidNumber));
    } else if (b >= '1' && b <= '9') {
        while (kijk_of_nul() >= '0' && kijk_of_nul() <= '9') neem();
    } else {
        return std::unexpected(fout(Code::InvalidNumber));
    }
    if (kijk_of_nul() == '.') {
        neem();
        bool cijfer = false;
        while (kijk_of_nul() >= '0' && kijk_of_nul() <= '9') {
            neem();
            cijfer = true;
        }
        if (!cijfer) return std::unexpected(kijk_fout(Code::InvalidNumber));
    }
    if (kijk_of_nul() == 'e' || kijk_of_nul() == 'E') {
        neem();
        if (kijk_of_nul() == '+' || kijk_of_nul() == '-') neem();
        const auto c = kijk_of_nul();
        if (kijk()) neem();
        if (c < '0' || c > '9') return std::unexpected(fout(Code::InvalidNumber));
        while (kijk_of_nul() >= '0' && kijk_of_nul() <= '9') neem();
    }
    return {};
}

// ---------------------------------------------------------------- skipping

Status TekstLezer::sla_waarde_over() {
    // Iterative, with an explicit stack: a skipped value has no nesting limit
    // and must not exhaust the call stack.
    std::vector<unsigned char> stapel;
    // Each round reads one value start. A '[' or '{' opens a frame that is not yet stacked; a
    // scalar is complete. The stack holds the bracket of each enclosing list or object whose
    // member is being read.
    for (;;) {
        const auto b = sla_witruimte_over();
        if (!b) return std::unexpected(kijk_fout(Code::EofWhileParsingValue));
        std::optional<unsigned char> geopend;
        switch (*b) {
            case 'n': neem(); ZYL_PROBEER(lees_ident("ull")); break;
            case 't': neem(); ZYL_PROBEER(lees_ident("rue")); break;
            case 'f': neem(); ZYL_PROBEER(lees_ident("alse")); break;
            case '-': neem(); ZYL_PROBEER(sla_getal_over()); break;
            case '"': neem(); ZYL_PROBEER(sla_string_over()); break;
            case '[':
            case '{':
                neem();
                geopend = *b;
                break;
            default:
                if (*b >= '0' && *b <= '9') {
                    ZYL_PROBEER(sla_getal_over());
                    break;
                }
                return std::unexpected(kijk_fout(Code::ExpectedSomeValue));
        }

        // komma_mag is false right after an opening bracket, where the next byte may close it or
        // start the first member. It is true after a whole member, where a comma or the closing
        // byte must follow.
        bool komma_mag;
        unsigned char frame;
        if (geopend) {
            komma_mag = false;
            frame = *geopend;
        } else {
            if (stapel.empty()) return {};
            komma_mag = true;
            frame = stapel.back();
            stapel.pop_back();
        }

        // Closing bytes are taken in turn, popping frames, until a comma or the end of the
        // outermost value. For "[[1]]", after the 1 both ']' are taken here, and the empty stack
        // ends the skip.
        for (;;) {
            const auto c = sla_witruimte_over();
            if (!c) {
                return std::unexpected(
                    kijk_fout(frame == '[' ? Code::EofWhileParsingList : Code::EofWhileParsingObject));
            }
            if (*c == ',' && komma_mag) {
                neem();
                break;
            }
            const bool sluit = (*c == ']' && frame == '[') || (*c == '}' && frame == '{');
            if (!sluit) {
                if (komma_mag) {
                    return std::unexpected(
                        kijk_fout(frame == '[' ? Code::ExpectedListCommaOrEnd : Code::ExpectedObjectCommaOrEnd));
                }
                break;
            }
            neem();
            if (stapel.empty()) return {};
            frame = stapel.back();
            stapel.pop_back();
            komma_mag = true;
        }

        // Inside an object each member, the first included, starts with a key and a colon, read
        // here before its value.
        if (frame == '{') {
            const auto c = sla_witruimte_over();
            if (!c) return std::unexpected(kijk_fout(Code::EofWhileParsingObject));
            if (*c != '"') return std::unexpected(kijk_fout(Code::KeyMustBeAString));
            neem();
            ZYL_PROBEER(sla_string_over());
            const auto d = sla_witruimte_over();
            if (!d) return std::unexpected(kijk_fout(Code::EofWhileParsingObject));
            if (*d != ':') return std::unexpected(kijk_fout(Code::ExpectedColon));
            neem();
        }
        // The frame goes back on the stack while the next round reads its member value.
        stapel.push_back(frame);
    }
}

// ---------------------------------------------------------------- typed values

Fout TekstLezer::ongeldig_type_hier(std::string_view verwacht) {
    const auto b = kijk_of_nul();
    Fout f;
    switch (b) {
        case 'n':
            neem();
            if (auto s = lees_ident("ull"); !s) return s.error();
            f = ongeldig_type(gevonden_null, verwacht);
            break;
        case 't':
            neem();
            if (auto s = lees_ident("rue"); !s) return s.error();
            f = ongeldig_type(gevonden_bool(true), verwacht);
            break;
        case 'f':
            neem();
            if (auto s = lees_ident("alse"); !s) return s.error();
            f = ongeldig_type(gevonden_bool(false), verwacht);
            break;
        case '-': {
            neem();
            auto g = lees_getal(false);
            if (!g) return g.error();
            f = ongeldig_type(g->gevonden(), verwacht);
            break;
        }
        case '"': {
            neem();
            auto s = lees_string_inhoud();
            if (!s) return s.error();
            f = ongeldig_type(gevonden_string(*s), verwacht);
            break;
        }
        case '[': f = ongeldig_type(gevonden_sequence, verwacht); break;
        case '{': f = ongeldig_type(gevonden_map, verwacht); break;
        default:
            if (b >= '0' && b <= '9') {
                auto g = lees_getal(true);
                if (!g) return g.error();
                f = ongeldig_type(g->gevonden(), verwacht);
                break;
            }
            return kijk_fout(Code::ExpectedSomeValue);
    }
    return met_positie(std::move(f));
}

Resultaat<std::string> TekstLezer::lees_string() {
    return lees_str("a string", [](std::string&& s) -> Resultaat<std::string> { return std::move(s); });
}

Status TekstLezer::lees_string_in(std::string& doel) {
    // `doel` itself holds a value with escapes; one without is copied from the text.
    return lees_str_in("a string", doel, [&doel](std::string_view s) -> Status {
        if (s.data() != doel.data()) doel.assign(s);
        return {};
    });
}

Resultaat<bool> TekstLezer::lees_bool() {
    const auto b = sla_witruimte_over();
    if (!b) return std::unexpected(kijk_fout(Code::EofWhileParsingValue));
    // Only true and false are accepted. For example, 1 gives "invalid type: integer `1`, expected
    // a boolean".
    if (*b == 't' || *b == 'f') {
        neem();
        ZYL_PROBEER(lees_ident(*b == 't' ? "rue" : "alse"));
        return *b == 't';
    }
    return std::unexpected(met_positie(ongeldig_type_hier("a boolean")));
}

// Reads any number; a value of another kind becomes an invalid-type error naming `verwacht`.
Resultaat<Getal> TekstLezer::lees_getal_veld(std::string_view verwacht) {
    const auto b = sla_witruimte_over();
    if (!b) return std::unexpected(kijk_fout(Code::EofWhileParsingValue));
    if (*b == '-') {
        neem();
        return lees_getal(false);
    }
    if (*b >= '0' && *b <= '9') return lees_getal(true);
    return std::unexpected(met_positie(ongeldig_type_hier(verwacht)));
}

// An integer above `max` or a negative one is an invalid value, and a float is an invalid type.
// For u32, 4294967296 gives "invalid value: integer `4294967296`, expected u32", and 1.0 gives
// "invalid type: floating point `1`, expected u32".
Resultaat<std::uint64_t> TekstLezer::lees_unsigned(std::string_view verwacht, std::uint64_t max) {
    const Getal g = ZYL_PROBEER(lees_getal_veld(verwacht));
    switch (g.soort) {
        case Getal::Soort::Unsigned:
            if (g.u <= max) return g.u;
            return std::unexpected(met_positie(ongeldige_waarde(gevonden_unsigned(g.u), verwacht)));
        case Getal::Soort::Signed:
            return std::unexpected(met_positie(ongeldige_waarde(gevonden_signed(g.i), verwacht)));
        case Getal::Soort::Float:
            return std::unexpected(met_positie(ongeldig_type(gevonden_float(g.f), verwacht)));
    }
    return std::unexpected(Fout{});
}

Resultaat<std::uint32_t> TekstLezer::lees_u32() {
    const std::uint64_t u = ZYL_PROBEER(lees_unsigned("u32", std::numeric_limits<std::uint32_t>::max()));
    return static_cast<std::uint32_t>(u);
}

Resultaat<std::uint64_t> TekstLezer::lees_u64() {
    return lees_unsigned("u64", std::numeric_limits<std::uint64_t>::max());
}

// Any number is accepted; integers are converted to double, which rounds those beyond 2^53.
Resultaat<double> TekstLezer::lees_f64() {
    const Getal g = ZYL_PROBEER(lees_getal_veld("f64"));
    switch (g.soort) {
        case Getal::Soort::Unsigned: return static_cast<double>(g.u);
        case Getal::Soort::Signed: return static_cast<double>(g.i);
        case Getal::Soort::Float: return g.f;
    }
    return std::unexpected(Fout{});
}

Status TekstLezer::lees_unit() {
    const auto b = sla_witruimte_over();
    if (!b) return std::unexpected(kijk_fout(Code::EofWhileParsingValue));
    // A unit is written as null.
    if (*b == 'n') {
        neem();
        return lees_ident("ull");
    }
    return std::unexpected(met_positie(ongeldig_type_hier("unit")));
}

// Reads any value into a tree. Numbers keep their kind through als_waarde, and lists and objects
// recurse, each passing daal_af first.
Resultaat<nlohmann::json> TekstLezer::lees_waarde() {
    const auto b = sla_witruimte_over();
    if (!b) return std::unexpected(kijk_fout(Code::EofWhileParsingValue));
    switch (*b) {
        case 'n': neem(); ZYL_PROBEER(lees_ident("ull")); return nlohmann::json(nullptr);
        case 't': neem(); ZYL_PROBEER(lees_ident("rue")); return nlohmann::json(true);
        case 'f': neem(); ZYL_PROBEER(lees_ident("alse")); return nlohmann::json(false);
        case '-': {
            neem();
            const Getal g = ZYL_PROBEER(lees_getal(false));
            return g.als_waarde();
        }
        case '"': {
            neem();
            std::string s = ZYL_PROBEER(lees_string_inhoud());
            return nlohmann::json(std::move(s));
        }
        case '[': return lees_waarde_lijst();
        case '{': return lees_waarde_object();
        default:
            if (*b >= '0' && *b <= '9') {
                const Getal g = ZYL_PROBEER(lees_getal(true));
                return g.als_waarde();
            }
            return std::unexpected(kijk_fout(Code::ExpectedSomeValue));
    }
}

Resultaat<nlohmann::json> TekstLezer::lees_waarde_lijst() {
    ZYL_PROBEER(daal_af());
    neem();
    nlohmann::json lijst = nlohmann::json::array();
    bool eerste = true;
    // The elements are read inside a lambda, so stijg_op runs and einde_lijst is tried whether
    // they fail or not. The element's error is reported before the closing one.
    Status inhoud = [&]() -> Status {
        while (ZYL_PROBEER(volgend_element(eerste))) lijst.push_back(ZYL_PROBEER(lees_waarde()));
        return {};
    }();
    stijg_op();
    const Status einde = einde_lijst();
    if (!inhoud) return std::unexpected(met_positie(std::move(inhoud).error()));
    if (!einde) return std::unexpected(met_positie(einde.error()));
    return lijst;
}

Resultaat<nlohmann::json> TekstLezer::lees_waarde_object() {
    ZYL_PROBEER(daal_af());
    neem();
    nlohmann::json object = nlohmann::json::object();
    bool eerste = true;
    Status inhoud = [&]() -> Status {
        while (ZYL_PROBEER(volgende_sleutel(eerste))) {
            std::string sleutel = ZYL_PROBEER(lees_sleutel());
            ZYL_PROBEER(lees_dubbele_punt());
            // A repeated key overwrites the earlier value, since operator[] assigns. The default
            // nlohmann::json object is a std::map, so keys end up sorted.
            object[std::move(sleutel)] = ZYL_PROBEER(lees_waarde());
        }
        return {};
    }();
    stijg_op();
    const Status einde = einde_object();
    if (!inhoud) return std::unexpected(met_positie(std::move(inhoud).error()));
    if (!einde) return std::unexpected(met_positie(einde.error()));
    return object;
}

// Reads one value and allows only white space after it. For example, "[1] x" fails with trailing
// characters though the list was read.
Resultaat<nlohmann::json> lees_waarde_uit_tekst(std::string_view tekst, Utf8 utf8) {
    TekstLezer lezer(tekst, utf8);
    nlohmann::json waarde = ZYL_PROBEER(lezer.lees_waarde());
    ZYL_PROBEER(lezer.einde_invoer());
    return waarde;
}

}  // namespace zyl::json
