// The command dispatcher: the one handler of the page's calls.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "app/commands/rapport_command.hpp"
#include "app/shell/shell.hpp"
#include "app/update.hpp"

namespace zyl::app {

// What the dispatcher calls beyond the commands' own code. The application
// uses the defaults; tests replace the update check (no network) and the
// benchmark log's place.
struct DispatcherInstellingen {
    std::function<std::expected<UpdateStatus, std::string>()> controleer_update = [] {
        return zyl::app::controleer_update();
    };
    RapportOmgeving rapport = standaard_rapport_omgeving();
};

// Handles one page call: true for the four commands (answered now, or later
// by the scan task), false for any other name (nothing answered).
bool verwerk_opdracht(shell::PaginaAanroep&& aanroep);
bool verwerk_opdracht(shell::PaginaAanroep&& aanroep, const DispatcherInstellingen& instellingen);

}  // namespace zyl::app
