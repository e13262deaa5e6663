// zyl-probe-app: the development tool's subcommands that need the whole
// application (the dispatcher with every command, the update check and its
// network library). They live apart from zyl-probe so that the readers'
// subcommands start without loading what only these use.
//
//   zyl-probe-app calls RESOURCE_DIR   page calls from standard input, one
//                                      JSON object per line, through the dispatcher
//   zyl-probe-app manifest FILE | update URL CA_FILE KEY_HEX SECONDS
//                                      see update_probe.hpp
#include "uitvoer.hpp"
#include "update_probe.hpp"

#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

#include "app/lib.hpp"
#include "app/shell/in_proces.hpp"
#include "app/state.hpp"
#include "json/tekst.hpp"
#include "platform/proces.hpp"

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

}  // namespace

}  // namespace zyl::probe

int main(int argc, char** argv) {
    zyl::platform::open_gesloten_standaardkanalen();
    if (argc >= 2 && zyl::probe::is_update_opdracht(argv[1])) return zyl::probe::voer_update_opdracht_uit(argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == "calls") return zyl::probe::calls(argv[2]);
    std::fputs("usage: zyl-probe-app calls RESOURCE_DIR | manifest FILE | update URL CA_FILE KEY_HEX SECONDS\n", stderr);
    return 2;
}
