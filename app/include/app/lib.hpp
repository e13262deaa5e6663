// Start-up of the desktop application, and the command dispatcher: the one
// handler of the page's calls.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/commands/rapport_command.hpp"
#include "app/shell/desktop.hpp"
#include "app/shell/shell.hpp"
#include "app/update.hpp"
#include "platform/draad.hpp"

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

// --- start-up

// The stack of the thread that builds the shell configuration.
inline constexpr std::size_t configuratie_stapel = 8 * 1024 * 1024;

// What the program carries in itself: the page, Brotli-compressed, with its
// length when decompressed, and the 32 x 32 window icon as RGBA pixels.
struct IngebeddeInhoud {
    std::span<const unsigned char> pagina_brotli;
    std::size_t pagina_lengte = 0;
    std::span<const unsigned char> icoon_rgba;
};

// The configuration of the shell: the one window "main" showing the embedded
// page. Fails when the embedded files are not what the window needs.
std::expected<shell::ShellConfiguratie, std::string> bouw_configuratie(const IngebeddeInhoud& inhoud);

// The setup step: does nothing and succeeds.
std::expected<void, std::string> lege_opstartstap(shell::AppHandle& app);

// How the configuration thread is started: with a stack of `stapel` bytes
// and the name `naam`, running `werk` (tests look at it, or make it fail).
struct OpstartHaken {
    std::function<std::expected<platform::Draad, platform::OsFout>(std::size_t stapel, std::string_view naam,
                                                                   std::function<void()> werk)>
        maak_draad = platform::Draad::start;
};

// Registers the session, the dialog facility, the dispatcher and the setup
// step with `bouwer`, builds the configuration on a thread of its own with an
// 8 MiB stack, and runs the application. Never returns: the process ends with
// exit code 0 when the window closes, and with 101 after a message on
// standard error when start-up fails.
[[noreturn]] void start_applicatie(shell::AppBouwer& bouwer, const IngebeddeInhoud& inhoud,
                                   const OpstartHaken& haken = {});

// The application itself: the GTK shell with the page built into the
// program (library zyl_app_gtk).
[[noreturn]] void start_applicatie();

}  // namespace zyl::app
