#include "app/commands/rapport_command.hpp"

#include <cstdlib>

#include "app/commands/benchmark_log.hpp"
#include "app/commands/scan_command.hpp"
#include "app/teksten.hpp"
#include "json/lezer.hpp"
#include "json/tekst.hpp"
#include "platform/bestand.hpp"
#include "platform/proces.hpp"
#include "report_generator/rapport.hpp"
#include "scan_engine_tv/ruleset.hpp"
#include "scan_engine_tv/tijd.hpp"

namespace zyl::app {

namespace {

std::string tekst_of_leeg(const nlohmann::json& element, const char* sleutel) {
    const auto it = element.find(sleutel);
    if (it == element.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

// Creates the report's parent folder and every missing folder above it. On
// this platform only "/" separates path components; "\" is an ordinary
// character of a name. A path whose last component is empty, "." or ".."
// names a folder and never a file: the write refuses it, so no folder is
// made for it.
std::expected<void, std::string> maak_ouder_mappen(const std::string& pad) {
    const auto schuin = pad.rfind('/');
    const std::string_view laatste =
        schuin == std::string::npos ? std::string_view(pad) : std::string_view(pad).substr(schuin + 1);
    if (laatste.empty() || laatste == "." || laatste == "..") return {};
    const std::filesystem::path ouder = std::filesystem::path(pad).parent_path();
    if (ouder.empty()) return {};
    // The system calls would read the folder's name only up to the NUL.
    if (ouder.native().find('\0') != std::string::npos) return std::unexpected(std::string(platform::nul_in_pad_tekst));
    std::error_code ec;
    std::filesystem::create_directories(ouder, ec);
    if (ec) return std::unexpected(platform::os_fout_tekst(ec.value()));
    return {};
}

// The report path as the system is to read it: "~" alone, or before the
// first "/", is the home folder, as the folder picker and a shell read it;
// "~name" and a "~" further on are ordinary names.
std::expected<std::string, std::string> pad_op_schijf(const std::string& pad) {
    if (pad != "~" && !pad.starts_with("~/")) return pad;
    const auto thuis = platform::thuismap();
    if (!thuis) return std::unexpected(std::string(teksten::rapport::geen_thuismap));
    std::string uit = thuis->native();
    if (pad == "~") return uit;
    // One "/" between the two, also where the home folder ends in one ("/").
    while (uit.ends_with('/')) uit.pop_back();
    return uit + pad.substr(1);
}

// Where the report is: a relative path joined onto the working folder, from
// which the system read it, so that the page names a folder the user can
// find; an absolute path as it stands. Where the working folder cannot be
// told, the path as written is the best answer.
std::string waar_het_staat(std::string pad) {
    if (pad.starts_with('/')) return pad;
    std::error_code fout;
    const std::filesystem::path werkmap = std::filesystem::current_path(fout);
    if (fout) return pad;
    return (werkmap / pad).native();
}

// The answer to a write that failed: the I/O error's text, or what the user
// should know of a link or file that another user put in a shared folder.
std::string schrijffout(const platform::BestandsFout& fout) {
    if (fout.soort == platform::BestandsFout::Soort::AndereEigenaar)
        return std::string(fout.bestandssoort == platform::Bestandssoort::Link ? teksten::rapport::vreemde_link
                                                                                 : teksten::rapport::vreemd_bestand);
    return std::string(teksten::rapport::schrijven) + fout.tekst;
}

std::optional<std::string> omgevingstekst(const char* naam) {
    const char* w = std::getenv(naam);
    if (!w || !json::is_geldige_utf8(w)) return std::nullopt;
    return std::string(w);
}

}  // namespace

json::Resultaat<RapportCommandInvoer> lees_rapport_command_invoer(const nlohmann::json& waarde) {
    return json::lees_uit_boom<RapportCommandInvoer>(waarde);
}

json::Resultaat<RapportCommandInvoer> lees_rapport_command_invoer_lijst(const nlohmann::json& waarde) {
    return lees_rapport_command_invoer(waarde);
}

std::expected<RapportCommandInvoer, std::string> lees_rapport_argument(shell::PaginaAanroep& aanroep) {
    return shell::neem_pagina_argument(aanroep, "invoer", lees_rapport_command_invoer);
}

RegelToelichtingen bouw_regel_toelichtingen(const nlohmann::json& regels) {
    RegelToelichtingen kaart;
    for (const auto& element : regels) {
        if (!element.is_object()) continue;
        const auto id = element.find("rule_id");
        if (id == element.end() || !id->is_string()) continue;
        kaart.insert_or_assign(id->get<std::string>(),
                               std::pair{tekst_of_leeg(element, "toelichting"), tekst_of_leeg(element, "aanbeveling")});
    }
    return kaart;
}

report_generator::RapportBevinding bouw_rapport_rij(scan_engine_tv::RegelResultaat r,
                                                    const RegelToelichtingen& toelichtingen) {
    report_generator::RapportBevinding b;
    b.artikel = std::move(r.artikel);
    b.titel = std::move(r.titel);
    // The words of the rule set's own enumerations.
    b.status = json::EnumInfo<scan_engine_tv::RegelStatus>::waarden[static_cast<std::size_t>(r.status)];
    b.risico = json::EnumInfo<scan_engine_tv::RisicoNiveau>::waarden[static_cast<std::size_t>(r.risico_niveau)];
    if (const auto it = toelichtingen.find(r.rule_id); it != toelichtingen.end()) {
        b.toelichting = it->second.first;
        b.aanbeveling = it->second.second;
    }
    return b;
}

std::string datum(scan_engine_tv::Tijdstip moment) { return scan_engine_tv::utc_tekst(moment); }

std::string uitgevoerd_door() {
    if (auto u = omgevingstekst("USER")) return *u;
    if (auto u = omgevingstekst("USERNAME")) return *u;
    return std::string(teksten::rapport::onbekende_gebruiker);
}

RapportOmgeving standaard_rapport_omgeving() { return {benchmark_log_pad()}; }

std::expected<std::string, std::string> genereer_rapport_command(shell::AppHandle& app, ScanSessie& sessie,
                                                                 RapportCommandInvoer invoer,
                                                                 const RapportOmgeving& omgeving) {
    using std::unexpected;
    const Moment start = std::chrono::steady_clock::now();

    auto resultaten = sessie.regel_resultaten.lees();
    if (!resultaten) return unexpected(std::string(teksten::rapport::vergrendeling));
    if (!*resultaten) return unexpected(std::string(teksten::rapport::geen_resultaten));
    auto score = sessie.score_resultaat.lees();
    if (!score) return unexpected(std::string(teksten::rapport::vergrendeling));
    if (!*score) return unexpected(std::string(teksten::rapport::geen_score));

    const auto map = app.resourcemap_pad();
    if (!map) return unexpected(std::string(teksten::resource_map_fout) + map.error());

    RegelToelichtingen toelichtingen;
    {
        const auto tekst = json::lees_utf8_bestand(*map / teksten::scan::ruleset_bestand);
        if (!tekst) return unexpected(std::string(teksten::rapport::ruleset_lezen) + tekst.error());
        const auto boom = json::lees_waarde_uit_tekst(*tekst);
        if (!boom) return unexpected(std::string(teksten::rapport::ruleset_parsen) + boom.error().tekst());
        const auto regels = boom->is_object() ? boom->find("regels") : boom->end();
        if (!boom->is_object() || regels == boom->end() || !regels->is_array())
            return unexpected(std::string(teksten::rapport::geen_regels));
        toelichtingen = bouw_regel_toelichtingen(*regels);
    }

    report_generator::RapportInvoer rapport;
    for (auto& r : **resultaten) rapport.bevindingen.push_back(bouw_rapport_rij(std::move(r), toelichtingen));
    rapport.organisatie_naam = invoer.organisatie_naam;
    rapport.scan_id = invoer.scan_id;
    rapport.datum = datum(omgeving.klok());
    rapport.uitgevoerd_door = uitgevoerd_door();
    rapport.conformiteit = (*score)->compliance_percentage;
    rapport.hoog = (*score)->hoog;
    rapport.midden = (*score)->midden;
    rapport.laag = (*score)->laag;

    const auto pdf = report_generator::genereer_rapport_pdf(rapport);
    if (!pdf) return unexpected(std::string(teksten::rapport::pdf) + pdf.error());

    auto pad = pad_op_schijf(invoer.rapport_pad);
    if (!pad) return unexpected(std::move(pad.error()));
    if (auto m = maak_ouder_mappen(*pad); !m) return unexpected(std::string(teksten::rapport::map_aanmaken) + m.error());
    const std::string_view bytes(reinterpret_cast<const char*>(pdf->data()), pdf->size());
    if (auto w = platform::vervang_bestand(*pad, bytes); !w) return unexpected(schrijffout(w.error()));

    const auto b = schrijf_benchmarkregel(sessie, start, std::chrono::steady_clock::now(), omgeving.benchmark_log,
                                          omgeving.klok);
    if (!b) platform::schrijf_standaardfout(std::string(teksten::rapport::benchmark) + b.error() + "\n");
    return waar_het_staat(std::move(*pad));
}

}  // namespace zyl::app
