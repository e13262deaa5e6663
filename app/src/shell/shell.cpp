#include "app/shell/shell.hpp"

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
        (*gedeeld)(false, AntwoordKanaal::als_json_string(teksten::shell::commando_niet_gevonden(commando)));
}

}  // namespace zyl::shell
