// The desktop application as start-up sees it: the configuration of the one
// window and its embedded page, and the builder that registers the session,
// the dialog facility, the command handler and the setup step and then runs
// the application. The GTK implementation is in app/src/shell/gtk_shell.hpp;
// the start-up tests use a builder of their own.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/shell/shell.hpp"

namespace zyl::shell {

// Called once with the application when it has been built.
using Opstartstap = std::function<std::expected<void, std::string>(AppHandle&)>;

struct IngebedBestand {
    std::string sleutel;                           // "/index.html"
    std::span<const unsigned char> brotli;         // the compressed bytes
    std::size_t lengte = 0;                        // the length after decompression
};

struct VensterConfiguratie {
    std::string label;
    std::string inhoud;  // the embedded page it shows
    std::string titel;
    int breedte = 0;
    int hoogte = 0;
    bool aanpasbaar = true;
    bool gedecoreerd = true;
    bool gecentreerd = false;
    bool bestanden_neerzetten = true;
};

struct ShellConfiguratie {
    std::string product_naam;
    std::string versie;
    std::string identificatie;
    std::string frontend_map;
    std::vector<std::string> bundel_iconen;
    std::span<const unsigned char> venster_icoon_rgba;  // 32 x 32, 4,096 bytes
    std::vector<IngebedBestand> bestanden;
    std::vector<VensterConfiguratie> vensters;
};

class AppBouwer {
public:
    virtual ~AppBouwer() = default;

    virtual StateRegister& state() = 0;
    virtual void voeg_dialoog_toe() = 0;
    virtual void zet_opdracht_verwerker(OpdrachtVerwerker verwerker) = 0;
    virtual void zet_opstartstap(Opstartstap stap) = 0;
    // Creates the window and its page, calls the setup step and runs the
    // event loop. When the window closes the process ends with exit code 0;
    // it returns only with the reason the application could not run.
    virtual std::expected<void, std::string> draai(ShellConfiguratie configuratie) = 0;
};

}  // namespace zyl::shell
