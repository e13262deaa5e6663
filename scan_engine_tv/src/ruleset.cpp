#include "scan_engine_tv/ruleset.hpp"

#include <fmt/format.h>

#include "json/tekst.hpp"
#include "teksten.hpp"

namespace scan_engine_tv {

namespace {

bool is_witruimte(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
        case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// The code point that ends at `eind` (exclusive) in valid UTF-8, and its
// length in bytes.
std::pair<char32_t, std::size_t> vorige_code(std::string_view s, std::size_t eind) {
    std::size_t begin = eind - 1;
    while (begin > 0 && (static_cast<unsigned char>(s[begin]) & 0xC0) == 0x80) --begin;
    const std::size_t lengte = eind - begin;
    const auto b0 = static_cast<unsigned char>(s[begin]);
    char32_t c = lengte == 1 ? b0 : (b0 & (0x7F >> lengte));
    for (std::size_t k = 1; k < lengte; ++k) c = (c << 6) | (static_cast<unsigned char>(s[begin + k]) & 0x3F);
    return {c, lengte};
}

std::pair<char32_t, std::size_t> volgende_code(std::string_view s, std::size_t begin) {
    const auto b0 = static_cast<unsigned char>(s[begin]);
    const std::size_t lengte = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
    char32_t c = lengte == 1 ? b0 : (b0 & (0x7F >> lengte));
    for (std::size_t k = 1; k < lengte && begin + k < s.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[begin + k]) & 0x3F);
    return {c, lengte};
}

bool bevat(std::string_view t, std::string_view deel) { return t.find(deel) != std::string_view::npos; }

}  // namespace

std::string_view trim_witruimte(std::string_view tekst) {
    std::size_t begin = 0;
    while (begin < tekst.size()) {
        const auto [c, n] = volgende_code(tekst, begin);
        if (!is_witruimte(c)) break;
        begin += n;
    }
    std::size_t eind = tekst.size();
    while (eind > begin) {
        const auto [c, n] = vorige_code(tekst, eind);
        if (!is_witruimte(c)) break;
        eind -= n;
    }
    return tekst.substr(begin, eind - begin);
}

bool controleer_check_syntax(std::string_view check) {
    const std::string_view t = trim_witruimte(check);
    const bool voor_elk = t.starts_with("voor elk ");
    const bool en = bevat(t, " AND ");
    if (!en && !voor_elk && bevat(t, " == ")) return true;
    if (en && !voor_elk) return true;
    if (voor_elk && bevat(t, ": ")) return true;
    if (!en && !voor_elk && bevat(t, " != ")) return true;
    if (voor_elk) return false;
    return bevat(t, " in [") && t.ends_with(']');
}

std::expected<Ruleset, std::string> lees_ruleset(std::string_view tekst) {
    auto r = zyl::json::lees_uit_tekst<Ruleset>(tekst);
    if (!r) return std::unexpected(r.error().tekst());
    return std::move(*r);
}

std::expected<Ruleset, ScanFout> laad_ruleset(const std::filesystem::path& pad) {
    auto tekst = zyl::json::lees_utf8_bestand(pad);
    if (!tekst) return std::unexpected(ScanFout::ruleset_laadfout(std::move(tekst).error()));
    auto ruleset = lees_ruleset(*tekst);
    if (!ruleset) return std::unexpected(ScanFout::ruleset_laadfout(std::move(ruleset).error()));
    for (const Regel& regel : ruleset->regels) {
        if (regel.gekoppeld_veld.has_value() == regel.vereist_document_type.has_value()) {
            return std::unexpected(
                ScanFout::ruleset_laadfout(fmt::format(fmt::runtime(teksten::geen_geldig_koppelveld), regel.rule_id)));
        }
        if (regel.vereist_document_type) continue;
        if (!controleer_check_syntax(regel.check))
            return std::unexpected(ScanFout::ongekende_syntax(fmt::format("{}: {}", regel.rule_id, regel.check)));
    }
    return std::move(*ruleset);
}

}  // namespace scan_engine_tv
