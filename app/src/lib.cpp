#include "app/lib.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/commands/scan_command.hpp"
#include "app/state.hpp"
#include "app/teksten.hpp"
#include "app/versie.hpp"
#include "platform/proces.hpp"

namespace zyl::app {

namespace {

std::expected<std::shared_ptr<ScanSessie>, std::string> neem_sessie(shell::PaginaAanroep& aanroep) {
    return shell::neem_state<ScanSessie>(aanroep, "sessie", "ScanSessie");
}

// Answers a command's outcome: its reply written as JSON, or its error text.
template <class T, class Schrijver>
void beantwoord(shell::AntwoordKanaal& kanaal, const std::expected<T, std::string>& uitkomst, Schrijver schrijf) {
    if (uitkomst)
        kanaal.antwoord(schrijf(*uitkomst));
    else
        kanaal.fout(uitkomst.error());
}

// Runs `stap`; an exception that leaves it (out of memory included) answers
// the call with `voorvoegsel` and the exception's text, so that no call goes
// unanswered. The channel answers once: when the call was already answered
// (the exception came from answering it), nothing more is sent.
template <class F>
void beantwoord_uitzondering(shell::AntwoordKanaal& kanaal, std::string_view voorvoegsel, F&& stap) {
    if (const auto r = shell::vang_uitzondering(std::forward<F>(stap)); !r)
        kanaal.fout(std::string(voorvoegsel) + r.error());
}

// Runs `stap` of the scan task; an exception that leaves it answers the call
// with the task failure.
template <class F>
void als_taak(shell::AntwoordKanaal& kanaal, F&& stap) {
    beantwoord_uitzondering(kanaal, teksten::scan::taak_fout, std::forward<F>(stap));
}

void start_scan_taak(shell::PaginaAanroep&& aanroep) {
    auto gedeeld = std::make_shared<shell::PaginaAanroep>(std::move(aanroep));
    shell::TaakRuntime& runtime = *gedeeld->context.runtime;
    // A task that cannot be started is a task failure too; the call, moved
    // into it, is answered from here then.
    als_taak(gedeeld->antwoord, [&] {
        runtime.start_taak([gedeeld]() mutable {
            shell::PaginaAanroep& a = *gedeeld;
            als_taak(a.antwoord, [&] {
                shell::AppHandle& app = shell::neem_app(a);
                auto sessie = neem_sessie(a);
                if (!sessie) return a.antwoord.fout(sessie.error());
                auto invoer = lees_scan_argument(a);
                if (!invoer) return a.antwoord.fout(invoer.error());
                voer_scan_uit_command(app, std::move(*sessie), std::move(*invoer), *a.context.runtime,
                                      [gedeeld](ScanUitkomst uitkomst) {
                                          als_taak(gedeeld->antwoord, [&] {
                                              beantwoord(gedeeld->antwoord, uitkomst, schrijf_scan_antwoord);
                                          });
                                      });
            });
        });
    });
}

bool voer_opdracht_uit(shell::PaginaAanroep& aanroep, const DispatcherInstellingen& instellingen) {
    const std::string& naam = aanroep.commando;
    if (naam == "stop_scan") {
        auto sessie = neem_sessie(aanroep);
        if (!sessie) {
            aanroep.antwoord.fout(sessie.error());
            return true;
        }
        stop_scan(**sessie);
        aanroep.antwoord.antwoord("null");
        return true;
    }
    if (naam == "controleer_update") {
        beantwoord(aanroep.antwoord, instellingen.controleer_update(), schrijf_update_status);
        return true;
    }
    if (naam == "genereer_rapport_command") {
        shell::AppHandle& app = shell::neem_app(aanroep);
        auto sessie = neem_sessie(aanroep);
        if (!sessie) {
            aanroep.antwoord.fout(sessie.error());
            return true;
        }
        auto invoer = lees_rapport_argument(aanroep);
        if (!invoer) {
            aanroep.antwoord.fout(invoer.error());
            return true;
        }
        beantwoord(aanroep.antwoord, genereer_rapport_command(app, **sessie, std::move(*invoer), instellingen.rapport),
                   shell::AntwoordKanaal::als_json_string);
        return true;
    }
    if (naam == "voer_scan_uit_command") {
        start_scan_taak(std::move(aanroep));
        return true;
    }
    return false;
}

}  // namespace

bool verwerk_opdracht(shell::PaginaAanroep&& aanroep) {
    static const DispatcherInstellingen standaard;
    return verwerk_opdracht(std::move(aanroep), standaard);
}

bool verwerk_opdracht(shell::PaginaAanroep&& aanroep, const DispatcherInstellingen& instellingen) {
    // A command that throws (out of memory, say) is answered all the same;
    // nothing of it leaves the dispatcher to end the process.
    bool behandeld = true;
    beantwoord_uitzondering(aanroep.antwoord, teksten::opdracht_onderbroken,
                            [&] { behandeld = voer_opdracht_uit(aanroep, instellingen); });
    return behandeld;
}

// --- start-up

namespace {

// Start-up failures end the process at once: nothing of the system is
// running yet, and nothing is saved at exit.
[[noreturn]] void stop_met_fout(std::string_view regel) {
    platform::schrijf_standaardfout(regel);
    std::_Exit(101);
}

[[noreturn]] void onherstelbaar(std::string_view bericht) {
    stop_met_fout(std::string(teksten::opstart::onherstelbaar) + std::string(bericht) + "\n");
}

// Builds the configuration on a new thread with an 8 MiB stack and waits for
// it; the configuration comes back to the calling thread.
shell::ShellConfiguratie bouw_configuratie_met_stapel(const IngebeddeInhoud& inhoud, const OpstartHaken& haken) {
    std::optional<std::expected<shell::ShellConfiguratie, std::string>> uitkomst;
    auto draad = haken.maak_draad(configuratie_stapel, "zyl-config", [&inhoud, &uitkomst] {
        auto gebouwd = shell::vang_uitzondering([&] { return bouw_configuratie(inhoud); });
        uitkomst = gebouwd ? std::move(*gebouwd) : std::unexpected(std::move(gebouwd.error()));
    });
    if (!draad) onherstelbaar(std::string(teksten::opstart::draad_mislukt) + ": " + draad.error().tekst);
    if (!draad->wacht() || !uitkomst || !*uitkomst)
        stop_met_fout(std::string(teksten::opstart::configuratie_mislukt) + "\n");
    return std::move(**uitkomst);
}

}  // namespace

std::expected<shell::ShellConfiguratie, std::string> bouw_configuratie(const IngebeddeInhoud& inhoud) {
    if (inhoud.pagina_brotli.empty()) return std::unexpected(std::string(teksten::opstart::pagina_leeg));
    if (inhoud.icoon_rgba.size() != 32 * 32 * 4)
        return std::unexpected(std::string(teksten::opstart::icoon_ongeldig));
    shell::ShellConfiguratie c;
    c.product_naam = teksten::opstart::product_naam;
    c.versie = APP_VERSIE;
    c.identificatie = teksten::opstart::identificatie;
    c.frontend_map = "../ui";
    c.bundel_iconen = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                       "icons/icon.ico"};
    c.venster_icoon_rgba = inhoud.icoon_rgba;
    c.bestanden.push_back({"/index.html", inhoud.pagina_brotli, inhoud.pagina_lengte});
    c.vensters.push_back(shell::VensterConfiguratie{
        .label = "main",
        .inhoud = "index.html",
        .titel = std::string(teksten::opstart::product_naam),
        .breedte = 1200,
        .hoogte = 800,
    });
    return c;
}

std::expected<void, std::string> lege_opstartstap(shell::AppHandle&) { return {}; }

void start_applicatie(shell::AppBouwer& bouwer, const IngebeddeInhoud& inhoud, const OpstartHaken& haken) {
    if (!bouwer.state().registreer_eenmalig(std::make_shared<ScanSessie>()))
        onherstelbaar(teksten::opstart::sessie_dubbel);
    bouwer.voeg_dialoog_toe();
    bouwer.zet_opdracht_verwerker([](shell::PaginaAanroep&& aanroep) { return verwerk_opdracht(std::move(aanroep)); });
    bouwer.zet_opstartstap(lege_opstartstap);
    shell::ShellConfiguratie configuratie = bouw_configuratie_met_stapel(inhoud, haken);
    auto gedraaid = bouwer.draai(std::move(configuratie));
    if (!gedraaid) onherstelbaar(std::string(teksten::opstart::draaien_mislukt) + ": " + gedraaid.error());
    std::fflush(stderr);
    std::_Exit(0);
}

}  // namespace zyl::app
