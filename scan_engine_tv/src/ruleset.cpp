/*
 * Loads a rule set from a JSON file and screens every rule before a scan may use it. Each rule
 * must name exactly one of a linked field or a required document type. Field rules must also pass
 * a syntax screen on their check text. Screening stops at the first bad rule, so a rule set is
 * returned whole or not at all.
 */
#include "scan_engine_tv/ruleset.hpp"

#include <fmt/format.h>

#include "json/tekst.hpp"
#include "teksten.hpp"
#include "witruimte.hpp"

namespace scan_engine_tv {

namespace {

using detail::is_witruimte;
using detail::volgende_code;
using detail::vorige_code;

bool bevat(std::string_view t, std::string_view deel) { return t.find(deel) != std::string_view::npos; }

}  // namespace

// Trims Unicode white space, not only ASCII, from both ends. The back end steps one UTF-8
// character at a time with vorige_code, so a multi-byte space is removed whole and a lone invalid
// byte stops the trim.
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

// A coarse screen of the trimmed text, not a parse. Any conjunction outside a for-each passes, as
// in "a == true AND b != 2". A for-each needs only ": ". Otherwise " == " or " != " is enough, and
// a list needs " in [" and a closing ']'. So "a in [x" is refused, and so is "voor elk x" without
// a colon.
bool controleer_check_syntax(std::string_view check) {
    const std::string_view t = trim_witruimte(check);
    const bool voor_elk = t.starts_with("voor elk ");
    const bool en = bevat(t, " AND ");
    if (!en && !voor_elk && bevat(t, " == ")) return true;
    if (en && !voor_elk) return true;
    if (voor_elk && bevat(t, ": ")) return true;
    if (!en && !voor_elk && bevat(t, " != ")) return true;
    // A for-each without ": " is refused here, even if it holds " in [".
    if (voor_elk) return false;
    return bevat(t, " in [") && t.ends_with(']');
}

namespace {

std::expected<Ruleset, std::string> lees_ruleset_tekst(std::string_view tekst, zyl::json::Utf8 utf8) {
    auto r = zyl::json::lees_uit_tekst<Ruleset>(tekst, utf8);
    if (!r) return std::unexpected(r.error().tekst());
    return std::move(*r);
}

}  // namespace

std::expected<Ruleset, std::string> lees_ruleset(std::string_view tekst) {
    return lees_ruleset_tekst(tekst, zyl::json::Utf8::Controleren);
}

std::expected<Ruleset, ScanFout> laad_ruleset(const std::filesystem::path& pad) {
    auto tekst = zyl::json::lees_utf8_bestand(pad);
    if (!tekst) return std::unexpected(ScanFout::ruleset_laadfout(std::move(tekst).error()));
    auto ruleset = lees_ruleset_tekst(*tekst, zyl::json::Utf8::AlGecontroleerd);
    if (!ruleset) return std::unexpected(ScanFout::ruleset_laadfout(std::move(ruleset).error()));
    for (const Regel& regel : ruleset->regels) {
        // Equal presence means both fields or neither; either way the message names the rule by
        // its rule_id.
        if (regel.gekoppeld_veld.has_value() == regel.vereist_document_type.has_value()) {
            return std::unexpected(
                ScanFout::ruleset_laadfout(fmt::format(fmt::runtime(teksten::geen_geldig_koppelveld), regel.rule_id)));
        }
        // Document rules skip the syntax screen, so their check text is never looked at here.
        if (regel.vereist_document_type) continue;
        if (!controleer_check_syntax(regel.check))
            return std::unexpected(ScanFout::ongekende_syntax(fmt::format("{}: {}", regel.rule_id, regel.check)));
    }
    return std::move(*ruleset);
}

}  // namespace scan_engine_tv
