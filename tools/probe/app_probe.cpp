/*
 * Dispatches zyl-probe's application subcommands: each reads a UTF-8 file, parses it as JSON,
 * decodes or formats it, and prints one OK or ERR line through regel, whose return value becomes
 * the exit code.
 */
#include "uitvoer.hpp"
#include "app_probe.hpp"

#include <cstdio>
#include <string>
#include <string_view>

#include "app/commands/rapport_command.hpp"
#include "app/commands/scan_command.hpp"
#include "json/lezer.hpp"
#include "json/record.hpp"
#include "json/schrijver.hpp"
#include "json/tekst.hpp"

namespace zyl::probe {

namespace {

// Stops at the first failing step (file read, JSON parse, decode) and prints its message as ERR;
// on success the decoded value is written back as JSON text.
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
    // The file must hold a single JSON string; its decoded text, not the raw file, is given to
    // debug_tekst.
    const auto s = json::lees_uit_tekst<std::string>(*tekst);
    if (!s) return regel("ERR", s.error().tekst());
    return regel("OK", json::debug_tekst(*s));
}

}  // namespace

std::optional<int> app_opdracht(int argc, char** argv) {
    // nullopt leaves argv unhandled: wrong argument count or an unknown subcommand name.
    if (argc != 3) return std::nullopt;
    const std::string_view opdracht = argv[1];
    if (opdracht == "scan-invoer") return via_waarde<app::ScanCommandInvoer>(argv[2], app::lees_scan_command_invoer);
    if (opdracht == "rapport-invoer")
        return via_waarde<app::RapportCommandInvoer>(argv[2], app::lees_rapport_command_invoer);
    if (opdracht == "debug") return debug(argv[2]);
    return std::nullopt;
}

}  // namespace zyl::probe
