#include "json/tekst.hpp"

#include <unicode/uchar.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "json/hex.hpp"
#include "platform/bestand.hpp"

namespace zyl::json {

namespace {

bool moet_escapen(char32_t c) {
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND)) return true;
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        case U_SPACE_SEPARATOR:
            return c != U' ';
        default:
            return false;
    }
}

// Shortest round-trip digits of a finite, non-zero |waarde|: the digits and
// the decimal exponent of the first digit's place plus one (value =
// 0.d1d2... x 10^punt).
struct Cijfers {
    std::string cijfers;
    int punt = 0;
};

Cijfers kortste_cijfers(double waarde) {
    char buf[64];
    auto [eind, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(waarde), std::chars_format::scientific);
    (void)ec;
    std::string_view t(buf, static_cast<std::size_t>(eind - buf));
    const auto e = t.find('e');
    Cijfers c;
    for (char ch : t.substr(0, e))
        if (ch != '.') c.cijfers.push_back(ch);
    int exp = 0;
    std::from_chars(t.data() + e + 1 + (t[e + 1] == '+' ? 1 : 0), t.data() + t.size(), exp);
    c.punt = exp + 1;
    return c;
}

// The shortest digits with which an error text names a found number. Where
// two shortest texts lie at the same distance from the exact value,
// std::to_chars (and with it the JSON writer) takes the one whose last digit
// is even; these texts take the one farther from zero, as the reference
// reader's texts do. Only a value with a fraction can lie halfway: m x 2^-k
// (m odd, k > 0) is exactly m x 5^k x 10^-k, whose last digit is a 5, and it
// lies halfway when those digits are one more than the shortest ones.
Cijfers genoemde_cijfers(double waarde) {
    Cijfers c = kortste_cijfers(waarde);
    const auto bits = std::bit_cast<std::uint64_t>(std::fabs(waarde));
    const auto veld = static_cast<int>(bits >> 52);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    if (veld != 0) m |= std::uint64_t{1} << 52;
    const int nullen = std::countr_zero(m);
    m >>= nullen;
    const int k = 1075 - (veld != 0 ? veld : 1) - nullen;  // |waarde| = m x 2^-k
    if (k <= 0) return c;
    // The exact digits m x 5^k, as long as they can be one more than the
    // shortest ones (at most 17).
    constexpr std::uint64_t grens = 1'000'000'000'000'000'000;  // 10^18
    std::uint64_t exact = m;
    for (int i = 0; i < k; ++i)
        if (__builtin_mul_overflow(exact, std::uint64_t{5}, &exact) || exact >= grens) return c;
    const std::uint64_t lager = exact / 10;
    if (std::to_string(exact).size() != c.cijfers.size() + 1 || std::to_string(lager) != c.cijfers) return c;
    // The farther one, which reads back as well: the rounding interval is
    // never narrower above a value than below it.
    Cijfers hoger{std::to_string(lager + 1), c.punt};
    if (hoger.cijfers.size() > c.cijfers.size()) ++hoger.punt;  // 99..9 + 1
    while (hoger.cijfers.size() > 1 && hoger.cijfers.back() == '0') hoger.cijfers.pop_back();
    return hoger;
}

}  // namespace

bool is_geldige_utf8(std::string_view s) {
    // ASCII, which most of a text is, is passed eight bytes at a time (sixteen
    // while it lasts); from the first byte with its top bit set one
    // character is read, then the words go on from the byte after it.
    constexpr std::uint64_t hoog = 0x8080808080808080;
    const char* const p = s.data();
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        if (n - i >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if ((w & hoog) == 0) {
                i += 8;
                while (n - i >= 16) {
                    std::uint64_t a;
                    std::uint64_t b;
                    std::memcpy(&a, p + i, 8);
                    std::memcpy(&b, p + i + 8, 8);
                    if (((a | b) & hoog) != 0) break;
                    i += 16;
                }
                continue;
            }
            if constexpr (std::endian::native == std::endian::little)
                i += static_cast<std::size_t>(std::countr_zero(w & hoog) >> 3);
        }
        if (static_cast<unsigned char>(p[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Teken t = lees_utf8_teken(s, i);
        if (!t.geldig) return false;
        i += t.lengte;
    }
    return true;
}

std::expected<std::string, std::string> lees_utf8_bestand(const std::filesystem::path& pad) {
    auto inhoud = zyl::platform::lees_hele_bestand(pad);
    if (!inhoud) return std::unexpected(std::move(inhoud.error().tekst));
    if (!is_geldige_utf8(*inhoud)) return std::unexpected(std::string(geen_utf8_tekst));
    return std::move(*inhoud);
}

std::string debug_tekst(std::string_view tekst) {
    std::string uit = "\"";
    std::size_t i = 0;
    while (i < tekst.size()) {
        const std::size_t begin = i;
        const Utf8Teken t = lees_utf8_teken(tekst, i);
        i += t.lengte;
        if (!t.geldig) {
            uit += "\uFFFD";
            continue;
        }
        const char32_t c = t.code;
        switch (c) {
            case U'\0': uit += "\\0"; continue;
            case U'\t': uit += "\\t"; continue;
            case U'\r': uit += "\\r"; continue;
            case U'\n': uit += "\\n"; continue;
            case U'\\': uit += "\\\\"; continue;
            case U'"': uit += "\\\""; continue;
            default: break;
        }
        if (moet_escapen(c))
            uit += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        else
            uit.append(tekst.substr(begin, i - begin));
    }
    uit += '"';
    return uit;
}

std::string json_getal_tekst(double waarde) {
    if (!std::isfinite(waarde)) return "null";
    std::string uit = std::signbit(waarde) ? "-" : "";
    if (waarde == 0) return uit + "0.0";
    const Cijfers c = kortste_cijfers(waarde);
    const int lengte = static_cast<int>(c.cijfers.size());
    const int kk = c.punt;
    const int k = kk - lengte;  // value = cijfers x 10^k
    if (k >= 0 && kk <= 16) {
        uit += c.cijfers;
        uit.append(static_cast<std::size_t>(kk - lengte), '0');
        uit += ".0";
    } else if (kk > 0 && kk <= 16) {
        uit += c.cijfers.substr(0, static_cast<std::size_t>(kk));
        uit += '.';
        uit += c.cijfers.substr(static_cast<std::size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        uit += "0.";
        uit.append(static_cast<std::size_t>(-kk), '0');
        uit += c.cijfers;
    } else if (lengte == 1) {
        uit += c.cijfers;
        uit += fmt::format("e{}", kk - 1);
    } else {
        uit += c.cijfers[0];
        uit += '.';
        uit += c.cijfers.substr(1);
        uit += fmt::format("e{}", kk - 1);
    }
    return uit;
}

std::string decimaal_getal_tekst(double waarde) {
    if (std::isnan(waarde)) return "NaN";
    std::string uit = std::signbit(waarde) ? "-" : "";
    if (std::isinf(waarde)) return uit + "inf";
    if (waarde == 0) return uit + "0";
    const Cijfers c = genoemde_cijfers(waarde);
    const int lengte = static_cast<int>(c.cijfers.size());
    if (c.punt <= 0) {
        uit += "0.";
        uit.append(static_cast<std::size_t>(-c.punt), '0');
        uit += c.cijfers;
    } else if (c.punt >= lengte) {
        uit += c.cijfers;
        uit.append(static_cast<std::size_t>(c.punt - lengte), '0');
    } else {
        uit += c.cijfers.substr(0, static_cast<std::size_t>(c.punt));
        uit += '.';
        uit += c.cijfers.substr(static_cast<std::size_t>(c.punt));
    }
    return uit;
}

void schrijf_json_string(std::string& uit, std::string_view tekst) {
    uit += '"';
    for (std::size_t i = 0; i < tekst.size(); ++i) {
        const char ch = tekst[i];
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80) {
            // JSON text is UTF-8: what is no UTF-8 cannot be written as it
            // stands, and is shown as U+FFFD, as in the debug form.
            const Utf8Teken t = lees_utf8_teken(tekst, i);
            if (t.geldig)
                uit.append(tekst.substr(i, t.lengte));
            else
                uit += "\uFFFD";
            i += t.lengte - 1;
            continue;
        }
        switch (b) {
            case '"': uit += "\\\""; break;
            case '\\': uit += "\\\\"; break;
            case '\b': uit += "\\b"; break;
            case '\f': uit += "\\f"; break;
            case '\n': uit += "\\n"; break;
            case '\r': uit += "\\r"; break;
            case '\t': uit += "\\t"; break;
            default:
                if (b < 0x20) {
                    uit += "\\u00";
                    voeg_hex_toe(uit, b);
                } else {
                    uit += ch;
                }
        }
    }
    uit += '"';
}

}  // namespace zyl::json
