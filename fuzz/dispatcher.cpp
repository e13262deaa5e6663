// The dispatcher's argument path through the in-process shell, as the page
// calls it: the first byte chooses the command (0 stop_scan, 1
// genereer_rapport_command after a completed scan, 2 voer_scan_uit_command,
// 3 a scan and then a report), the rest is the argument value in JSON, or
// raw bytes when it is not JSON. Each call is waited for. No network: the
// update check is never called. The resource folder is a temporary copy of
// the shipped rule files; the paths of reports and documents are kept inside
// a temporary folder, component by component, so nothing outside it is
// written or read.
#include "hulp.hpp"

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "app/commands/scan_command.hpp"
#include "app/lib.hpp"
#include "app/shell/in_proces.hpp"
#include "app/state.hpp"
#include "json/lezer.hpp"
#include "scan_engine_tv/engine.hpp"
#include "scan_engine_tv/scorer.hpp"

#ifndef ZYL_FUZZ_RESOURCES
#error "ZYL_FUZZ_RESOURCES must name the shipped resource folder"
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Omgeving {
    fs::path map;          // removed at exit
    fs::path resources;    // the two rule files
    fs::path rapporten;    // reports; emptied after each input
    fs::path documenten;   // one document the extended scan can find
    zyl::app::DispatcherInstellingen instellingen;
    std::unique_ptr<zyl::shell::InProcesShell> shell;
    // The outcome of one scan of a fixed contract, for the report command.
    std::vector<scan_engine_tv::RegelResultaat> resultaten;
    scan_engine_tv::ScoreResultaat score;
};

Omgeving* omgeving = nullptr;

// The shell stays: its threads, waiting for work, keep what OpenSSL holds
// for each of them, which would count as leaked once they ended after
// OpenSSL's own exit handler.
void ruim_op() {
    if (!omgeving) return;
    std::error_code fout;
    fs::remove_all(omgeving->map, fout);
}

// `pad` below `map`: each component kept, ".." renamed, so that nothing
// lies outside it.
std::string binnen(const fs::path& map, const std::string& pad) {
    if (pad.empty()) return pad;
    std::string uit = map.string();
    std::size_t begin = 0;
    while (begin <= pad.size()) {
        std::size_t eind = pad.find('/', begin);
        if (eind == std::string::npos) eind = pad.size();
        const std::string deel = pad.substr(begin, eind - begin);
        if (!deel.empty()) uit += "/" + (deel == ".." ? std::string("_.._") : deel);
        begin = eind + 1;
    }
    if (pad.back() == '/') uit += '/';
    return uit;
}

// The report path wherever the report command's decoder could take it:
// member "rapport_pad" of an object, or the third element of an array.
void beperk_rapport_pad(json& args) {
    if (!args.is_object()) return;
    const auto invoer = args.find("invoer");
    if (invoer == args.end()) return;
    if (invoer->is_object()) {
        const auto pad = invoer->find("rapport_pad");
        if (pad != invoer->end() && pad->is_string()) *pad = binnen(omgeving->rapporten, pad->get<std::string>());
    } else if (invoer->is_array() && invoer->size() > 2 && (*invoer)[2].is_string()) {
        (*invoer)[2] = binnen(omgeving->rapporten, (*invoer)[2].get<std::string>());
    }
}

// The document paths of the contract wherever the scan command's decoder
// could take the contract from.
void beperk_documenten(json& args) {
    if (!args.is_object()) return;
    const auto invoer = args.find("invoer");
    if (invoer == args.end()) return;
    json* contract = nullptr;
    if (invoer->is_object() && invoer->contains("invoercontract")) contract = &(*invoer)["invoercontract"];
    if (invoer->is_array() && !invoer->empty()) contract = &(*invoer)[0];
    if (!contract || !contract->is_object()) return;
    const auto configuratie = contract->find("scan_configuratie");
    if (configuratie == contract->end() || !configuratie->is_object()) return;
    const auto lijst = configuratie->find("deep_dive_documenten");
    if (lijst == configuratie->end() || !lijst->is_array()) return;
    for (json& element : *lijst) {
        if (!element.is_object()) continue;
        const auto pad = element.find("bestandspad");
        if (pad != element.end() && pad->is_string()) *pad = binnen(omgeving->documenten, pad->get<std::string>());
    }
}

void verwacht_json(const std::string& tekst, const char* wat) {
    const auto w = zyl::json::lees_waarde_uit_tekst(tekst);
    if (!w) zyl::fuzz::faal(wat, tekst);
}

// One page call, waited for.
void roep_aan(const std::string& commando, const std::variant<json, zyl::shell::RuweBytes>& args) {
    std::mutex m;
    std::condition_variable klaar;
    bool beantwoord = false;
    omgeving->shell->roep_aan(commando, args, [&](bool gelukt, std::string antwoord) {
        verwacht_json(antwoord, gelukt ? "a reply is JSON" : "an error is JSON");
        if (!gelukt) {
            const auto w = zyl::json::lees_waarde_uit_tekst(antwoord);
            zyl::fuzz::verwacht(w->is_string(), "an error is a JSON string", antwoord);
        }
        std::lock_guard slot(m);
        beantwoord = true;
        klaar.notify_all();
    });
    std::unique_lock slot(m);
    klaar.wait(slot, [&] { return beantwoord; });
}

json vast_contract() {
    return json::parse(R"({
      "scan_configuratie": {"scan_modus": "triveld", "deep_dive_documenten": []},
      "organisatie": {"organisatie_naam": "Voorbeeld B.V.", "verwerkingen_buiten_eer": false},
      "dataopslag": [{"locatie_land": "nl", "opslagtype": "eigen_server", "encryptie_at_rest": true}],
      "toegangsrechten": {"mfa_verplicht": true, "periodieke_toegangsreview": "kwartaal"},
      "organisatorisch": {"verwerkingsregister_aanwezig": true,
                          "verwerkingsregister_laatst_bijgewerkt": "2025-01-15T00:00:00Z", "dpo_aangesteld": false}
    })");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char sjabloon[] = "/tmp/zyl-fuzz-dispatcher-XXXXXX";
    if (!::mkdtemp(sjabloon)) zyl::fuzz::faal("a temporary folder");
    omgeving = new Omgeving;
    omgeving->map = sjabloon;
    omgeving->resources = omgeving->map / "resources";
    omgeving->rapporten = omgeving->map / "rapporten";
    omgeving->documenten = omgeving->map / "documenten";
    fs::create_directories(omgeving->resources);
    fs::create_directories(omgeving->documenten);
    namespace tekst = zyl::teksten::scan;
    for (const auto& naam : {tekst::ruleset_bestand, tekst::parameters_bestand})
        fs::copy_file(fs::path(ZYL_FUZZ_RESOURCES) / std::string(naam), omgeving->resources / std::string(naam));
    {
        std::FILE* f = std::fopen((omgeving->documenten / "verwerkingsregister.pdf").c_str(), "wb");
        if (!f) zyl::fuzz::faal("a document");
        std::fputs("%PDF-1.4 verwerkingsregister\n", f);
        std::fclose(f);
    }
    omgeving->instellingen.controleer_update = []() -> std::expected<zyl::app::UpdateStatus, std::string> {
        return std::unexpected(std::string("no network in the fuzz target"));
    };
    omgeving->instellingen.rapport.benchmark_log = omgeving->map / "benchmark_log.jsonl";
    omgeving->shell = std::make_unique<zyl::shell::InProcesShell>(
        omgeving->resources,
        [](const std::string&, const std::string& payload) { verwacht_json(payload, "an event payload is JSON"); },
        [](zyl::shell::PaginaAanroep&& a) { return zyl::app::verwerk_opdracht(std::move(a), omgeving->instellingen); });

    auto scan = scan_engine_tv::voer_scan_uit({omgeving->resources / std::string(tekst::ruleset_bestand),
                                               omgeving->resources / std::string(tekst::parameters_bestand),
                                               vast_contract(), {}, std::make_shared<std::atomic<bool>>(false),
                                               scan_engine_tv::ScanModus::Triveld});
    if (!scan) zyl::fuzz::faal("the fixed scan runs", scan.error().bericht);
    omgeving->resultaten = std::move(scan->regel_resultaten);
    omgeving->score = scan_engine_tv::bereken_score(omgeving->resultaten);
    std::atexit(ruim_op);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto rest = zyl::fuzz::als_tekst(data + 1, size - 1);
    std::variant<json, zyl::shell::RuweBytes> args;
    if (auto w = zyl::json::lees_waarde_uit_tekst(rest)) {
        beperk_rapport_pad(*w);
        beperk_documenten(*w);
        args = std::move(*w);
    } else {
        args = zyl::shell::RuweBytes{std::string(rest)};
    }

    auto sessie = std::make_shared<zyl::app::ScanSessie>();
    omgeving->shell->state().registreer(sessie);
    switch (data[0] % 4) {
        case 0:
            roep_aan("stop_scan", args);
            zyl::fuzz::verwacht(sessie->stop_gevraagd.is_ingedrukt(), "stop_scan sets the stop flag");
            break;
        case 1: {
            const auto nu = std::chrono::steady_clock::now();
            zyl::app::sla_resultaten_op(*sessie, sessie->huidige_scan.load(), omgeving->resultaten, omgeving->score);
            zyl::app::sla_tijden_en_invoer_op(*sessie, sessie->huidige_scan.load(), nu, nu, nu, nu, vast_contract());
            roep_aan("genereer_rapport_command", args);
            break;
        }
        case 2:
            roep_aan("voer_scan_uit_command", args);
            break;
        case 3:
            roep_aan("voer_scan_uit_command", args);
            roep_aan("genereer_rapport_command", args);
            break;
    }
    std::error_code fout;
    fs::remove_all(omgeving->rapporten, fout);
    fs::remove(omgeving->instellingen.rapport.benchmark_log, fout);
    return 0;
}
