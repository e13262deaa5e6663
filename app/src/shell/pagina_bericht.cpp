/*
 * Reads a page message in two layers. The envelope is parsed as JSON and must be an object with an
 * integer id in the signed 64-bit range; its kind then decides how the rest becomes an Aanroep, a
 * Dialoog or a Weigering. The page's own arguments and options arrive as JSON text inside the
 * envelope and are parsed a second time, and any failure there becomes a refusal carrying the id.
 * When argument text fails, a second pass with the step-wise reader finds the member whose value
 * breaks, so the refusal can name it.
 */
#include "shell/pagina_bericht.hpp"

#include <cstdint>
#include <utility>

#include "app/teksten.hpp"
#include "json/lezer.hpp"

namespace zyl::shell {

namespace {

// Names the argument object as a whole, as `window.shell.invoke` calls it.
constexpr std::string_view hele_argument_object = "argumenten";

// The member of the argument object in whose value the reader stops, read
// again up to there; nullopt when it stops elsewhere (in a key, in the
// object's own syntax, or in a value that is not an object).
std::optional<std::string> onleesbaar_lid(std::string_view tekst) {
    json::TekstLezer lezer(tekst);
    const auto begin = lezer.sla_witruimte_over();
    // Text whose first non-space character is not an opening brace, or that the reader cannot
    // descend into, names no member.
    if (!begin || *begin != '{' || !lezer.daal_af()) return std::nullopt;
    lezer.neem();
    bool eerste = true;
    for (;;) {
        // An error, or the end of the object, means the reader stopped outside every member's
        // value.
        const auto verder = lezer.volgende_sleutel(eerste);
        if (!verder || !*verder) return std::nullopt;
        auto sleutel = lezer.lees_sleutel();
        if (!sleutel || !lezer.lees_dubbele_punt()) return std::nullopt;
        // The first value the reader cannot read names its key; values it can read are passed over
        // and the loop moves on to the next key.
        if (!lezer.lees_waarde()) return std::move(*sleutel);
    }
}

// Each element must be an unsigned integer from 0 to 255, and one bad element rejects the whole
// list. For example, [0,255] gives two bytes, while [256], [-1] or a non-array gives nullopt.
std::optional<RuweBytes> lees_ruw(const nlohmann::json& ruw) {
    if (!ruw.is_array()) return std::nullopt;
    RuweBytes bytes;
    bytes.bytes.reserve(ruw.size());
    for (const auto& b : ruw) {
        if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 0xFF) return std::nullopt;
        bytes.bytes.push_back(static_cast<char>(b.get<std::uint64_t>()));
    }
    return bytes;
}

using Inhoud = decltype(PaginaBericht::inhoud);

Inhoud weigering(std::string tekst) { return PaginaBericht::Weigering{std::move(tekst)}; }

std::optional<std::string> tekst_veld(const nlohmann::json& bericht, const char* naam) {
    const auto it = bericht.find(naam);
    if (it == bericht.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

Inhoud aanroep_van(const nlohmann::json& bericht) {
    auto commando = tekst_veld(bericht, "commando");
    if (!commando) return weigering(teksten::shell::ongeldig_bericht("commando"));
    // A "ruw" member takes precedence: when it is present, any "argumenten" text is not read.
    if (const auto ruw = bericht.find("ruw"); ruw != bericht.end()) {
        auto bytes = lees_ruw(*ruw);
        if (!bytes) return weigering(teksten::shell::ongeldig_bericht("ruw"));
        return PaginaBericht::Aanroep{std::move(*commando), std::move(*bytes)};
    }
    if (!bericht.contains("argumenten")) return PaginaBericht::Aanroep{std::move(*commando), nlohmann::json::object()};
    const auto argumenten_tekst = tekst_veld(bericht, "argumenten");
    if (!argumenten_tekst) return weigering(teksten::shell::ongeldig_bericht("argumenten"));
    auto argumenten = lees_argumenten(*commando, *argumenten_tekst);
    // The refusal from lees_argumenten already names the member and the command.
    if (!argumenten) return weigering(std::move(argumenten).error());
    return PaginaBericht::Aanroep{std::move(*commando), std::move(*argumenten)};
}

Inhoud dialoog_van(const nlohmann::json& bericht) {
    if (!bericht.contains("opties")) return PaginaBericht::Dialoog{nlohmann::json::object()};
    const auto opties_tekst = tekst_veld(bericht, "opties");
    if (!opties_tekst) return weigering(teksten::shell::ongeldig_bericht("opties"));
    auto opties = json::lees_waarde_uit_tekst(*opties_tekst);
    // Bad dialog options get no member search; the reader's message only follows a fixed prefix.
    if (!opties) return weigering("invalid dialog options: " + opties.error().tekst());
    return PaginaBericht::Dialoog{std::move(*opties)};
}

// Only "invoke" and "dialoog" are carried out; a missing or unknown kind is still answered,
// because the id has already been read.
Inhoud inhoud_van(const nlohmann::json& bericht) {
    const auto soort = tekst_veld(bericht, "soort");
    if (!soort) return weigering(teksten::shell::ongeldig_bericht("soort"));
    if (*soort == "invoke") return aanroep_van(bericht);
    if (*soort == "dialoog") return dialoog_van(bericht);
    return weigering(teksten::shell::onbekende_berichtsoort(*soort));
}

}  // namespace

// The member search runs only after a failed parse, so well-formed arguments are parsed once.
std::expected<nlohmann::json, std::string> lees_argumenten(std::string_view commando, std::string_view tekst) {
    auto waarde = json::lees_waarde_uit_tekst(tekst);
    if (waarde) return std::move(*waarde);
    const auto lid = onleesbaar_lid(tekst);
    // Example: for text {"x":[ the refusal names x, while for [1, it names argumenten, because the
    // text does not open an object.
    return std::unexpected(teksten::shell::ongeldig_argument(lid ? std::string_view(*lid) : hele_argument_object,
                                                             commando, waarde.error().tekst()));
}

// Only the envelope can give nullopt: the text is not an object, or its id is missing, not an
// integer, or above INT64_MAX. Negative ids pass through unchanged.
std::optional<PaginaBericht> lees_pagina_bericht(std::string_view tekst) {
    const auto gelezen = json::lees_waarde_uit_tekst(tekst);
    if (!gelezen || !gelezen->is_object()) return std::nullopt;
    const auto id = gelezen->find("id");
    if (id == gelezen->end() || !id->is_number_integer()) return std::nullopt;
    // An id beyond the signed range is none that the script sends.
    if (id->is_number_unsigned() && id->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        return std::nullopt;
    return PaginaBericht{id->get<long long>(), inhoud_van(*gelezen)};
}

}  // namespace zyl::shell
