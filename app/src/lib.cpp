#include "app/lib.hpp"

#include <memory>

#include "app/commands/scan_command.hpp"
#include "app/state.hpp"

namespace zyl::app {

namespace {

constexpr std::string_view sessie_type = "ScanSessie";

void start_scan_taak(shell::PaginaAanroep&& aanroep) {
    auto gedeeld = std::make_shared<shell::PaginaAanroep>(std::move(aanroep));
    shell::TaakRuntime& runtime = *gedeeld->context.runtime;
    runtime.start_taak([gedeeld]() mutable {
        shell::PaginaAanroep& a = *gedeeld;
        shell::AppHandle& app = shell::neem_app(a);
        auto sessie = shell::neem_state<ScanSessie>(a, "sessie", sessie_type);
        if (!sessie) return a.antwoord.fout(sessie.error());
        auto invoer = lees_scan_argument(a);
        if (!invoer) return a.antwoord.fout(invoer.error());
        voer_scan_uit_command(app, std::move(*sessie), std::move(*invoer), *a.context.runtime,
                              [gedeeld](ScanUitkomst uitkomst) {
                                  if (uitkomst)
                                      gedeeld->antwoord.antwoord(schrijf_scan_antwoord(*uitkomst));
                                  else
                                      gedeeld->antwoord.fout(uitkomst.error());
                              });
    });
}

}  // namespace

bool verwerk_opdracht(shell::PaginaAanroep&& aanroep) {
    static const DispatcherInstellingen standaard;
    return verwerk_opdracht(std::move(aanroep), standaard);
}

bool verwerk_opdracht(shell::PaginaAanroep&& aanroep, const DispatcherInstellingen& instellingen) {
    const std::string& naam = aanroep.commando;
    if (naam == "stop_scan") {
        auto sessie = shell::neem_state<ScanSessie>(aanroep, "sessie", sessie_type);
        if (!sessie) {
            aanroep.antwoord.fout(sessie.error());
            return true;
        }
        stop_scan(**sessie);
        aanroep.antwoord.antwoord("null");
        return true;
    }
    if (naam == "controleer_update") {
        auto status = instellingen.controleer_update();
        if (status)
            aanroep.antwoord.antwoord(schrijf_update_status(*status));
        else
            aanroep.antwoord.fout(status.error());
        return true;
    }
    if (naam == "genereer_rapport_command") {
        shell::AppHandle& app = shell::neem_app(aanroep);
        auto sessie = shell::neem_state<ScanSessie>(aanroep, "sessie", sessie_type);
        if (!sessie) {
            aanroep.antwoord.fout(sessie.error());
            return true;
        }
        auto invoer = lees_rapport_argument(aanroep);
        if (!invoer) {
            aanroep.antwoord.fout(invoer.error());
            return true;
        }
        auto pad = genereer_rapport_command(app, **sessie, std::move(*invoer), instellingen.rapport);
        if (pad)
            aanroep.antwoord.antwoord(shell::AntwoordKanaal::als_json_string(*pad));
        else
            aanroep.antwoord.fout(pad.error());
        return true;
    }
    if (naam == "voer_scan_uit_command") {
        start_scan_taak(std::move(aanroep));
        return true;
    }
    return false;
}

}  // namespace zyl::app
