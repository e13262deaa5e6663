/*
 * Serves shell calls inside the process without a window: InProcesShell hands each call to its
 * handler through bezorg_aanroep, with a context built from its own app, state register and
 * runtime. InProcesApp answers the resource folder and events for that context.
 */
#include "app/shell/in_proces.hpp"

namespace zyl::shell {

InProcesApp::InProcesApp(std::optional<std::filesystem::path> resourcemap_pad, EventOntvanger ontvanger,
                         std::string ontbreekt)
    : resourcemap_pad_(std::move(resourcemap_pad)), ontvanger_(std::move(ontvanger)), ontbreekt_(std::move(ontbreekt)) {}

std::expected<std::filesystem::path, std::string> InProcesApp::resourcemap_pad() const {
    // With no folder set, the error returned is the ontbreekt text given at construction.
    if (!resourcemap_pad_) return std::unexpected(ontbreekt_);
    return *resourcemap_pad_;
}

void InProcesApp::emit(std::string_view naam, std::string payload_json) {
    // Events are dropped when no receiver was given; the name is copied into a string for the
    // receiver.
    if (ontvanger_) ontvanger_(std::string(naam), payload_json);
}

InProcesShell::InProcesShell(std::optional<std::filesystem::path> resourcemap_pad, InProcesApp::EventOntvanger events,
                             OpdrachtVerwerker verwerker)
    : app_(std::move(resourcemap_pad), std::move(events)), verwerker_(std::move(verwerker)) {}

// The runtime is stopped in the destructor body, so it stops before any member is destroyed.
InProcesShell::~InProcesShell() { runtime_.stop(); }

void InProcesShell::roep_aan(std::string commando, std::variant<nlohmann::json, RuweBytes> argumenten,
                             AntwoordKanaal::Ontvanger ontvanger) {
    bezorg_aanroep(verwerker_, std::move(commando), std::move(argumenten), std::move(ontvanger),
                   ShellContext{&app_, &register_, &runtime_});
}

}  // namespace zyl::shell
