#include "app/shell/shell.hpp"

#include <atomic>

#include "json/tekst.hpp"

namespace zyl::shell {

std::string AntwoordKanaal::als_json_string(std::string_view tekst) {
    std::string uit;
    json::schrijf_json_string(uit, tekst);
    return uit;
}

namespace {

// The receiver of one call, shared by the call's channel and the shell:
// whichever answers first is the one answer.
class EenAntwoord {
public:
    explicit EenAntwoord(AntwoordKanaal::Ontvanger ontvanger) : ontvanger_(std::move(ontvanger)) {}
    void operator()(bool gelukt, std::string json) {
        if (beantwoord_.exchange(true)) return;
        ontvanger_(gelukt, std::move(json));
    }

private:
    std::atomic<bool> beantwoord_ = false;
    AntwoordKanaal::Ontvanger ontvanger_;
};

}  // namespace

void bezorg_aanroep(const OpdrachtVerwerker& verwerker, std::string commando,
                    std::variant<nlohmann::json, RuweBytes> argumenten, AntwoordKanaal::Ontvanger ontvanger,
                    ShellContext context) {
    auto gedeeld = std::make_shared<EenAntwoord>(std::move(ontvanger));
    PaginaAanroep aanroep{commando, std::move(argumenten),
                          AntwoordKanaal([gedeeld](bool gelukt, std::string json) {
                              (*gedeeld)(gelukt, std::move(json));
                          }),
                          context};
    // A handler that throws instead of answering (out of memory, say) has
    // its call answered here, and the shell serves the calls after it.
    const auto behandeld = vang_uitzondering([&] { return verwerker && verwerker(std::move(aanroep)); });
    if (!behandeld)
        (*gedeeld)(false,
                   AntwoordKanaal::als_json_string(teksten::shell::verwerker_onderbroken(commando, behandeld.error())));
    else if (!*behandeld)
        (*gedeeld)(false, AntwoordKanaal::als_json_string(teksten::shell::commando_niet_gevonden(commando)));
}

}  // namespace zyl::shell
