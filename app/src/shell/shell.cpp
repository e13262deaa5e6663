#include "app/shell/shell.hpp"

#include <fmt/format.h>

#include "json/tekst.hpp"

namespace zyl::shell {

std::string AntwoordKanaal::als_json_string(std::string_view tekst) {
    std::string uit;
    json::schrijf_json_string(uit, tekst);
    return uit;
}

void bezorg_aanroep(const OpdrachtVerwerker& verwerker, std::string commando,
                    std::variant<nlohmann::json, RuweBytes> argumenten, AntwoordKanaal::Ontvanger ontvanger,
                    ShellContext context) {
    auto gedeeld = std::make_shared<AntwoordKanaal::Ontvanger>(std::move(ontvanger));
    PaginaAanroep aanroep{commando, std::move(argumenten),
                          AntwoordKanaal([gedeeld](bool gelukt, std::string json) {
                              (*gedeeld)(gelukt, std::move(json));
                          }),
                          context};
    if (!verwerker || !verwerker(std::move(aanroep)))
        (*gedeeld)(false, AntwoordKanaal::als_json_string(teksten::commando_niet_gevonden(commando)));
}

}  // namespace zyl::shell

namespace zyl::shell::teksten {

std::string commando_niet_gevonden(std::string_view commando) {
    return fmt::format("command {} not found", commando);
}

std::string state_niet_geregistreerd(std::string_view argument, std::string_view commando, std::string_view type) {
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
    return fmt::format("expected a value for the key {}, found raw bytes", sleutel);
}

std::string taak_geannuleerd() { return "the task was cancelled"; }

}  // namespace zyl::shell::teksten
