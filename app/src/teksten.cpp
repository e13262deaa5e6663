/*
 * Builds the shell's error texts with fmt, each quoting the command, argument, key or field it
 * concerns. bezorg_aanroep and the page message reader turn these into refusals. The two texts
 * about file names and dropped addresses are Dutch, and show the offending text through
 * json::debug_tekst.
 */
#include "app/teksten.hpp"

#include <fmt/format.h>

#include "json/tekst.hpp"

namespace zyl::teksten::shell {

std::string commando_niet_gevonden(std::string_view commando) {
    return fmt::format("command {} not found", commando);
}

std::string state_niet_geregistreerd(std::string_view argument, std::string_view commando, std::string_view type) {
    // The type comes first in the sentence although it is the last parameter.
    return fmt::format("no state object of type `{}` is registered for argument `{}` of command `{}`", type, argument,
                       commando);
}

std::string ongeldig_argument(std::string_view argument, std::string_view commando, std::string_view oorzaak) {
    return fmt::format("invalid argument `{}` for command `{}`: {}", argument, commando, oorzaak);
}

std::string sleutel_ontbreekt(std::string_view commando, std::string_view sleutel) {
    return fmt::format("command {} is missing the required key {}", commando, sleutel);
}

std::string waarde_verwacht(std::string_view sleutel) {
    // For a call whose key was given raw bytes where a value is expected.
    return fmt::format("expected a value for the key {}, found raw bytes", sleutel);
}

std::string ongeldig_bericht(std::string_view veld) {
    return fmt::format("the page message has no valid `{}`", veld);
}

std::string onbekende_berichtsoort(std::string_view soort) {
    return fmt::format("unknown page message kind `{}`", soort);
}

std::string verwerker_onderbroken(std::string_view commando, std::string_view oorzaak) {
    return fmt::format("the handler of command {} failed: {}", commando, oorzaak);
}

std::string naam_geen_utf8(Naamdrager drager, std::string_view naam) {
    // Map picks the folder wording and Bestand the file wording; any other value picks the wording
    // that covers both.
    const std::string_view wat = drager == Naamdrager::Map       ? "deze map"
                                 : drager == Naamdrager::Bestand ? "dit bestand"
                                                                 : "dit bestand of deze map";
    // The name goes through json::debug_tekst rather than being inserted as is, since it is not
    // valid UTF-8.
    return fmt::format("{} kan niet worden gebruikt omdat de naam geen geldige UTF-8 is: {}", wat,
                       json::debug_tekst(naam));
}

std::string geen_lokaal_bestand(std::string_view adres) {
    return fmt::format("alleen een bestand of map op deze computer kan worden neergezet, niet {}",
                       json::debug_tekst(adres));
}

}  // namespace zyl::teksten::shell
