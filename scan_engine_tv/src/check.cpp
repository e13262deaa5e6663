/*
 * Each call re-reads the check text and evaluates it against a JSON value. evalueer_check trims
 * the text and picks the first matching form in this order: a "voor elk " prefix, then " AND ", "
 * == ", " != " and " in [". Each form splits at the first separator, trims both sides, finds the
 * dotted path with zoek and compares the found value with the literal as text. Every failure is
 * OngekendeSyntax, mostly carrying the offending text.
 */
#include "scan_engine_tv/check.hpp"

#include <charconv>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "json/schrijver.hpp"
#include "scan_engine_tv/ruleset.hpp"
#include "teksten.hpp"
#include "witruimte.hpp"

namespace scan_engine_tv {

namespace {

using nlohmann::json;
using Uitkomst = std::expected<bool, ScanFout>;

constexpr std::string_view voor_elk_begin = "voor elk ";
constexpr std::string_view voor_elk_kop = "voor elk item in ";
constexpr std::string_view en_scheiding = " AND ";
constexpr std::string_view gelijk_scheiding = " == ";
constexpr std::string_view ongelijk_scheiding = " != ";
constexpr std::string_view lijst_scheiding = " in [";
constexpr std::string_view binnen_scheiding = " binnen ";
constexpr std::string_view maanden_woord = " maanden";
// This is the only name accepted in braces in a date window; it stands for the `maanden` argument.
constexpr std::string_view bekende_parameter = "verwerkingsregister_actualiteit_maanden";

bool bevat(std::string_view t, std::string_view deel) { return t.find(deel) != std::string_view::npos; }

// Splits at the first occurrence of `scheiding` (which must occur).
std::pair<std::string_view, std::string_view> splits(std::string_view t, std::string_view scheiding) {
    // p must not be npos; callers make sure the separator occurs, either with bevat or through the
    // dispatch that led here.
    const std::size_t p = t.find(scheiding);
    return {t.substr(0, p), t.substr(p + scheiding.size())};
}

std::unexpected<ScanFout> syntaxfout(std::string_view tekst) {
    return std::unexpected(ScanFout::ongekende_syntax(std::string(tekst)));
}

const json& null_waarde() {
    // A static null lets zoek return a reference even for a path that is missing.
    static const json leeg;
    return leeg;
}

// The value at the path, without copying it.
const json& zoek(const json& root, std::string_view pad) {
    const json* huidig = &root;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t punt = pad.find('.', begin);
        // "a.b" looks up key "a", then key "b"; an empty segment looks up the key "".
        const std::string_view sleutel = pad.substr(begin, punt == std::string_view::npos ? punt : punt - begin);
        // Any non-object on the way, arrays included, ends the search with null.
        if (!huidig->is_object()) return null_waarde();
        const auto& object = huidig->get_ref<const json::object_t&>();
        const auto lid = object.find(sleutel);
        if (lid == object.end()) return null_waarde();
        huidig = &lid->second;
        if (punt == std::string_view::npos) return *huidig;
        begin = punt + 1;
    }
}

// The text a list item is compared with: only null, booleans and strings
// have one.
std::optional<std::string_view> lijst_tekst(const json& w) {
    // Numbers have no list text, so a numeric field is never found in a list.
    switch (w.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return w.get<bool>() ? "true" : "false";
        case json::value_t::string: return std::string_view(w.get_ref<const std::string&>());
        default: return std::nullopt;
    }
}

Uitkomst gelijk(std::string_view e, const json& root) {
    // The separator includes its spaces, so "a==b" is a syntax error.
    if (!bevat(e, gelijk_scheiding)) return syntaxfout(e);
    const auto [pad, literal] = splits(e, gelijk_scheiding);
    // The literal is not unquoted: 'x == "a"' keeps its quotes and does not equal the string a.
    return waarde_gelijk_aan(zoek(root, trim_witruimte(pad)), trim_witruimte(literal));
}

Uitkomst ongelijk(std::string_view e, const json& root) {
    if (!bevat(e, ongelijk_scheiding)) return syntaxfout(e);
    const auto [pad, literal] = splits(e, ongelijk_scheiding);
    return !waarde_gelijk_aan(zoek(root, trim_witruimte(pad)), trim_witruimte(literal));
}

Uitkomst in_lijst(std::string_view e, const json& root) {
    if (!bevat(e, lijst_scheiding)) return syntaxfout(e);
    const auto [pad, rest] = splits(e, lijst_scheiding);
    std::string_view lijst = trim_witruimte(rest);
    while (lijst.ends_with(']')) lijst.remove_suffix(1);
    const auto tekst = lijst_tekst(zoek(root, trim_witruimte(pad)));
    // A missing field reads as null, whose text "null" can match a list item "null".
    if (!tekst) return false;
    for (std::size_t begin = 0;;) {
        const std::size_t komma = lijst.find(',', begin);
        const std::string_view item = lijst.substr(begin, komma == std::string_view::npos ? komma : komma - begin);
        // For "s in [open, dicht]" with s = "dicht", the second item " dicht" trims to "dicht" and
        // matches; "[]" gives the single item "", which matches an empty string.
        if (trim_witruimte(item) == *tekst) return true;
        if (komma == std::string_view::npos) return false;
        begin = komma + 1;
    }
}

Uitkomst voor_elk(std::string_view t, const json& root) {
    // Splits at the first ": ", so any later ": " stays in the condition.
    if (!bevat(t, ": ")) return syntaxfout(t);
    const auto [kop_ruw, voorwaarde_ruw] = splits(t, ": ");
    const std::string_view kop = trim_witruimte(kop_ruw);
    const std::string_view voorwaarde = trim_witruimte(voorwaarde_ruw);
    if (!kop.starts_with(voor_elk_kop)) return syntaxfout(kop);
    const std::string_view pad = trim_witruimte(kop.substr(voor_elk_kop.size()));
    const json& lijst = zoek(root, pad);
    // A missing or null list counts as met; any other non-array value is an error.
    if (lijst.is_null()) return true;
    if (!lijst.is_array())
        return std::unexpected(ScanFout::ongekende_syntax(fmt::format(fmt::runtime(teksten::geen_array), pad)));
    for (const json& element : lijst) {
        // The condition's path is resolved inside each element. " != " is tested before " in [",
        // and plain equality is the fallback; AND and date windows are not available here. The
        // first false or error ends the loop, and an empty array passes.
        Uitkomst r = bevat(voorwaarde, ongelijk_scheiding) ? ongelijk(voorwaarde, element)
                     : bevat(voorwaarde, lijst_scheiding)  ? in_lijst(voorwaarde, element)
                                                           : gelijk(voorwaarde, element);
        if (!r || !*r) return r;
    }
    return true;
}

// The month count of a date window: a parameter name in braces, or an
// unsigned decimal number as the first word.
std::expected<std::uint32_t, ScanFout> maandental(std::string_view r, std::string_view rest, std::uint32_t maanden) {
    // All leading '{' are dropped and the name runs to the first '}'; the text after it is not
    // examined.
    if (rest.starts_with('{')) {
        while (rest.starts_with('{')) rest.remove_prefix(1);
        const std::string_view naam = trim_witruimte(rest.substr(0, rest.find('}')));
        if (naam == bekende_parameter) return maanden;
        return std::unexpected(
            ScanFout::ongekende_syntax(fmt::format(fmt::runtime(teksten::onbekende_parameter), naam)));
    }
    std::size_t lengte = 0;
    // The first word ends at the first Unicode white space.
    while (lengte < rest.size()) {
        const auto [c, n] = detail::volgende_code(rest, lengte);
        if (detail::is_witruimte(c)) break;
        lengte += n;
    }
    std::string_view woord = rest.substr(0, lengte);
    // One leading '+' is accepted. "6 maanden" gives 6, while "6x", "-6" and values above
    // 4294967295 are errors.
    if (woord.starts_with('+')) woord.remove_prefix(1);
    std::uint32_t n = 0;
    const auto [eind, fout] = std::from_chars(woord.data(), woord.data() + woord.size(), n);
    if (woord.empty() || woord[0] == '-' || fout != std::errc{} || eind != woord.data() + woord.size())
        return std::unexpected(ScanFout::ongekende_syntax(std::string(r)));
    return n;
}

Uitkomst datumvenster(std::string_view r, const json& root, std::uint32_t maanden, const Klok& klok) {
    const auto [pad_ruw, rest_ruw] = splits(r, binnen_scheiding);
    const std::string_view pad = trim_witruimte(pad_ruw);
    // The count is parsed before the field is read, so a bad count is an error even when the field
    // is absent.
    const std::uint32_t n = ZYL_PROBEER(maandental(r, trim_witruimte(rest_ruw), maanden));
    const json& waarde = zoek(root, pad);
    // A missing or non-string field makes the window false, but a string that is no valid date is
    // an error.
    if (!waarde.is_string()) return false;
    const std::string& tekst = waarde.get_ref<const std::string&>();
    const auto tijdstip = lees_datum_tijd(tekst);
    if (!tijdstip)
        return std::unexpected(
            ScanFout::ongekende_syntax(fmt::format(fmt::runtime(teksten::geen_geldige_datum), pad, tekst)));
    // An empty klok falls back to the system clock.
    const auto grens = maanden_terug(klok ? klok() : systeem_klok()(), n);
    if (!grens) return std::unexpected(ScanFout::ongekende_syntax(std::string(teksten::datumberekening_mislukt)));
    // The boundary instant itself still counts as within the window.
    return *tijdstip >= *grens;
}

// Only the first " AND " splits. Any further ANDs stay on the right, and that side then goes to
// gelijk. The right side is a date window only when it contains both " binnen " and " maanden".
Uitkomst conjunctie(std::string_view t, const json& root, std::uint32_t maanden, const Klok& klok) {
    const auto [links_ruw, rechts_ruw] = splits(t, en_scheiding);
    const std::string_view links = trim_witruimte(links_ruw);
    const std::string_view rechts = trim_witruimte(rechts_ruw);
    const Uitkomst l = gelijk(links, root);
    // A false or failing left side returns at once, so errors on the right side are never
    // reported.
    if (!l || !*l) return l;
    if (bevat(rechts, binnen_scheiding) && bevat(rechts, maanden_woord))
        return datumvenster(rechts, root, maanden, klok);
    return gelijk(rechts, root);
}

}  // namespace

// Returns a copy of the value, or null when the path is missing.
json zoek_veld(const json& root, std::string_view pad) { return zoek(root, pad); }

bool waarde_gelijk_aan(const json& waarde, std::string_view literal) {
    switch (waarde.type()) {
        case json::value_t::null: return literal == "null";
        case json::value_t::boolean: return literal == (waarde.get<bool>() ? "true" : "false");
        case json::value_t::string: return literal == waarde.get_ref<const std::string&>();
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        // The literal must equal the compact JSON text of the number exactly, for example "5" for
        // the integer 5.
        case json::value_t::number_float: return literal == zyl::json::schrijf_compact(waarde);
        default: return false;
    }
}

Uitkomst evalueer_gelijk(std::string_view expressie, const json& root) { return gelijk(expressie, root); }
Uitkomst evalueer_ongelijk(std::string_view expressie, const json& root) { return ongelijk(expressie, root); }
Uitkomst evalueer_in_lijst(std::string_view expressie, const json& root) { return in_lijst(expressie, root); }

Uitkomst evalueer_check(std::string_view expressie, const json& root, std::uint32_t maanden, const Klok& klok) {
    // Order decides: an equality text containing " AND " goes to conjunctie, and a text with both
    // " == " and " != " goes to gelijk.
    const std::string_view t = trim_witruimte(expressie);
    if (t.starts_with(voor_elk_begin)) return voor_elk(t, root);
    if (bevat(t, en_scheiding)) return conjunctie(t, root, maanden, klok);
    if (bevat(t, gelijk_scheiding)) return gelijk(t, root);
    if (bevat(t, ongelijk_scheiding)) return ongelijk(t, root);
    if (bevat(t, lijst_scheiding)) return in_lijst(t, root);
    return syntaxfout(t);
}

}  // namespace scan_engine_tv
