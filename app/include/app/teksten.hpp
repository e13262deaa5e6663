// The application's own texts, in one place: the shell layer's refusals,
// the start-up failures, and what the scan, report and update commands
// answer. Each is a constant; a text with blanks to fill (the shell's) is a
// function beside the constants. The engine's and the report's texts stay
// in their own modules.
#pragma once

#include <string>
#include <string_view>

namespace zyl::teksten {

// The text of an exception that carries none.
inline constexpr std::string_view onbekende_uitzondering = "unknown exception";

// A failed lookup of the resource folder, followed by the shell's
// description (the scan and the report command).
inline constexpr std::string_view resource_map_fout = "resource_dir niet beschikbaar: ";

// A command that ended with an exception (out of memory, say), followed by
// the exception's text: the dispatcher's answer for the commands that run
// inside the call (the scan task answers with scan::taak_fout).
inline constexpr std::string_view opdracht_onderbroken = "Opdracht onderbroken: ";

// The shell layer's own refusals.
namespace shell {
std::string commando_niet_gevonden(std::string_view commando);
std::string state_niet_geregistreerd(std::string_view argument, std::string_view commando, std::string_view type);
std::string ongeldig_argument(std::string_view argument, std::string_view commando, std::string_view oorzaak);
std::string sleutel_ontbreekt(std::string_view commando, std::string_view sleutel);
std::string waarde_verwacht(std::string_view sleutel);
// A page message whose member `veld` is missing or of the wrong kind.
std::string ongeldig_bericht(std::string_view veld);
// A page message of a kind the shell does not know.
std::string onbekende_berichtsoort(std::string_view soort);
// A command handler that threw instead of answering, with the exception's
// text.
std::string verwerker_onderbroken(std::string_view commando, std::string_view oorzaak);
inline constexpr std::string_view taak_geannuleerd = "the task was cancelled";
// What carries a name that is no UTF-8, and so cannot reach the page: a
// folder or a file chosen in the picker, or an item dropped on the window.
enum class Naamdrager : unsigned char { Map, Bestand, BestandOfMap };
// The refusal of such a name; `naam` is shown in its debug form.
std::string naam_geen_utf8(Naamdrager drager, std::string_view naam);
// The refusal of a dropped address that names no file or folder on this
// computer; `adres` is shown in its debug form.
std::string geen_lokaal_bestand(std::string_view adres);
// The page event of an item dropped on the window.
inline constexpr std::string_view neerzet_event = "bestand_neergezet";
// The in-process shell's description when it was given no resource folder.
inline constexpr std::string_view geen_resource_map = "resource folder not available";
}  // namespace shell

// Start-up of the desktop application.
namespace opstart {
inline constexpr std::string_view product_naam = "Morvane ZYL Triveld";
inline constexpr std::string_view identificatie = "nl.morvane.zyl-triveld";
inline constexpr std::string_view onherstelbaar = "fatal error on the main thread: ";
inline constexpr std::string_view draad_mislukt = "unable to create thread with 8MiB stack";
inline constexpr std::string_view configuratie_mislukt =
    "building the generated configuration of the desktop shell failed during creation";
inline constexpr std::string_view draaien_mislukt = "error while running the desktop application (GTK shell)";
inline constexpr std::string_view sessie_dubbel = "a state object of type ScanSessie is already registered";
inline constexpr std::string_view pagina_leeg = "the embedded page is empty";
inline constexpr std::string_view icoon_ongeldig = "the window icon is not 32 x 32 RGBA pixels";
}  // namespace opstart

// The scan command: its event, the two resource files it reads, its errors.
namespace scan {
inline constexpr std::string_view event_naam = "scan_voortgang";
inline constexpr std::string_view ruleset_bestand = "zyl_triveld_ruleset_v1_0_7.json";
inline constexpr std::string_view parameters_bestand = "zyl_triveld_ruleset_parameters_v1_3.json";
inline constexpr std::string_view geannuleerd = "ZYL-SCAN-GEANNULEERD: scan onderbroken door gebruiker";
inline constexpr std::string_view taak_fout = "Scan-taak onderbroken: ";
}  // namespace scan

// The report command and its benchmark line.
namespace rapport {
inline constexpr std::string_view vergrendeling = "ZYL-RAPPORT-006: state vergrendeling mislukt";
inline constexpr std::string_view geen_resultaten =
    "ZYL-RAPPORT-007: geen scanresultaten beschikbaar, voer eerst een scan uit";
inline constexpr std::string_view geen_score =
    "ZYL-RAPPORT-007: geen scorer-uitvoer beschikbaar, voer eerst een scan uit";
inline constexpr std::string_view ruleset_lezen = "ZYL-RAPPORT-008: ruleset lezen mislukt: ";
inline constexpr std::string_view ruleset_parsen = "ZYL-RAPPORT-009: ruleset JSON parsen mislukt: ";
inline constexpr std::string_view geen_regels = "ZYL-RAPPORT-009: ruleset JSON mist 'regels'-array";
inline constexpr std::string_view pdf = "ZYL-RAPPORT-003: PDF-generatie mislukt: ";
inline constexpr std::string_view map_aanmaken = "ZYL-RAPPORT-004: map aanmaken mislukt: ";
// A report path that begins with "~" while no home folder is known.
inline constexpr std::string_view geen_thuismap =
    "ZYL-RAPPORT-004: map aanmaken mislukt: de thuismap (~) is onbekend: HOME is niet gezet en de "
    "gebruikersdatabase noemt geen thuismap";
inline constexpr std::string_view schrijven = "ZYL-RAPPORT-005: schrijven naar schijf mislukt: ";
// The report's name in a shared folder (as /tmp) holds a link or a file that
// another user put there first: it is not written through or over.
inline constexpr std::string_view vreemde_link =
    "ZYL-RAPPORT-005: schrijven naar schijf geweigerd: het rapportpad is in een gedeelde map een symbolische "
    "koppeling van een andere gebruiker; kies een andere map";
inline constexpr std::string_view vreemd_bestand =
    "ZYL-RAPPORT-005: schrijven naar schijf geweigerd: het rapportbestand bestaat al in een gedeelde map en is van "
    "een andere gebruiker; kies een andere map";
inline constexpr std::string_view benchmark = "ZYL-BENCHMARK-001: benchmarklogregel schrijven mislukt: ";
inline constexpr std::string_view onbekende_gebruiker = "Onbekend";
}  // namespace rapport

// The update check.
namespace update {
inline constexpr std::string_view ophalen_mislukt = "ZYL-UPDATE-003: manifest ophalen mislukt: ";
inline constexpr std::string_view parseren_mislukt = "ZYL-UPDATE-003: manifest parseren mislukt: ";
inline constexpr std::string_view sleutel_configuratie = "ZYL-UPDATE-001: ongeldige publieke sleutel configuratie";
inline constexpr std::string_view sleutel_lengte = "ZYL-UPDATE-001: publieke sleutel heeft verkeerde lengte";
inline constexpr std::string_view sleutel_ongeldig = "ZYL-UPDATE-001: publieke sleutel is ongeldig";
inline constexpr std::string_view handtekening_hex = "ZYL-UPDATE-001: ongeldige handtekening in manifest";
inline constexpr std::string_view handtekening_lengte = "ZYL-UPDATE-001: handtekening heeft verkeerde lengte";
inline constexpr std::string_view verificatie_mislukt = "ZYL-UPDATE-001: handtekeningverificatie mislukt";
inline constexpr std::string_view body_decoderen = "error decoding response body: ";
}  // namespace update

}  // namespace zyl::teksten
