#include "uitvoer.hpp"
#include "app_probe.hpp"

#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

#include "app/commands/rapport_command.hpp"
#include "app/commands/scan_command.hpp"
#include "app/lib.hpp"
#include "app/shell/in_proces.hpp"
#include "app/state.hpp"
#include "json/lezer.hpp"
#include "json/record.hpp"
#include "json/schrijver.hpp"
#include "json/tekst.hpp"

namespace zyl::probe {

namespace {

// Prints the events and answers of the calls in the order they happen, and
// waits for every pending call when asked to.
class Aanroeper {
public:
    explicit Aanroeper(std::string resourcemap_pad)
        : shell_(std::filesystem::path(std::move(resourcemap_pad)),
                 [this](const std::string& naam, const std::string& payload) { druk("EVENT", naam + " " + payload); },
                 [](shell::PaginaAanroep&& a) { return app::verwerk_opdracht(std::move(a)); }) {
        shell_.state().registreer(std::make_shared<app::ScanSessie>());
    }

    void roep_aan(std::string commando, nlohmann::json args) {
        {
            std::lock_guard slot(m_);
            ++open_;
        }
        shell_.roep_aan(std::move(commando), std::move(args), [this](bool gelukt, std::string json) {
            druk(gelukt ? "OK" : "ERR", json);
            std::lock_guard slot(m_);
            --open_;
            klaar_.notify_all();
        });
    }

    void wacht() {
        std::unique_lock slot(m_);
        klaar_.wait(slot, [this] { return open_ == 0; });
    }

    void druk(std::string_view soort, const std::string& tekst) {
        std::lock_guard slot(druk_);
        regel(soort, tekst);
        std::fflush(stdout);
    }

private:
    std::mutex m_;
    std::mutex druk_;
    std::condition_variable klaar_;
    int open_ = 0;
    shell::InProcesShell shell_;
};

int calls(const char* resourcemap_pad) {
    Aanroeper aanroeper(resourcemap_pad);
    for (std::string lijn; std::getline(std::cin, lijn);) {
        if (lijn.empty()) continue;
        auto w = json::lees_waarde_uit_tekst(lijn);
        if (!w || !w->is_object()) {
            aanroeper.druk("ERR", shell::AntwoordKanaal::als_json_string(
                                      w ? "expected an object: {\"cmd\": NAME, \"args\": OBJECT}" : w.error().tekst()));
            continue;
        }
        if (const auto wacht = w->find("wait"); wacht != w->end() && *wacht == true) {
            aanroeper.wacht();
            continue;
        }
        const auto cmd = w->find("cmd");
        if (cmd == w->end() || !cmd->is_string()) {
            aanroeper.druk("ERR", shell::AntwoordKanaal::als_json_string("missing \"cmd\" text"));
            continue;
        }
        const auto args = w->find("args");
        aanroeper.roep_aan(cmd->get<std::string>(), args == w->end() ? nlohmann::json::object() : *args);
    }
    aanroeper.wacht();
    return 0;
}

template <class T, class F>
int via_waarde(const char* pad, F&& decodeer) {
    const auto tekst = json::lees_utf8_bestand(pad);
    if (!tekst) return regel("ERR", tekst.error());
    const auto w = json::lees_waarde_uit_tekst(*tekst);
    if (!w) return regel("ERR", w.error().tekst());
    const auto r = decodeer(*w);
    if (!r) return regel("ERR", r.error().tekst());
    return regel("OK", json::naar_json_tekst(*r));
}

int debug(const char* pad) {
    const auto tekst = json::lees_utf8_bestand(pad);
    if (!tekst) return regel("ERR", tekst.error());
    const auto s = json::lees_uit_tekst<std::string>(*tekst);
    if (!s) return regel("ERR", s.error().tekst());
    return regel("OK", json::debug_tekst(*s));
}

}  // namespace

std::optional<int> app_opdracht(int argc, char** argv) {
    if (argc != 3) return std::nullopt;
    const std::string_view opdracht = argv[1];
    if (opdracht == "calls") return calls(argv[2]);
    if (opdracht == "scan-invoer") return via_waarde<app::ScanCommandInvoer>(argv[2], app::lees_scan_command_invoer);
    if (opdracht == "rapport-invoer")
        return via_waarde<app::RapportCommandInvoer>(argv[2], app::lees_rapport_command_invoer);
    if (opdracht == "debug") return debug(argv[2]);
    return std::nullopt;
}

}  // namespace zyl::probe
