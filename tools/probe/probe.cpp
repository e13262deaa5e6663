// zyl-probe: a development tool that prints what the system's own readers
// make of a file, as exactly one line: "OK <result>" or "ERR <text>".
//
//   zyl-probe ruleset FILE   the decoded rule set as compact JSON
//   zyl-probe value FILE     the untyped value tree, written back compactly
//   zyl-probe laad FILE      the loader: the number of rules, or the error
//   zyl-probe rapport INPUT_FILE OUT_PDF   the PDF report of a report record
// and the subcommands of engine_probe and app_probe; zyl-probe-app has the
// ones that need the whole application.
#include "uitvoer.hpp"
#include <cstdio>
#include <string>
#include <string_view>

#include "json/lezer.hpp"
#include "json/record.hpp"
#include "json/schrijver.hpp"
#include "json/tekst.hpp"
#include "platform/proces.hpp"
#include "scan_engine_tv/ruleset.hpp"
#include "engine_probe.hpp"
#include "rapport_probe.hpp"
#include "app_probe.hpp"
#include "app/commands/scan_command.hpp"

namespace {

int gebruik() {
    std::fputs("usage: zyl-probe ruleset|value|laad|scan-invoer|rapport-invoer|debug FILE, rapport INPUT OUT_PDF, or the engine subcommands (zyl-probe-app has calls and the update subcommands)\n", stderr);
    return 2;
}

using zyl::probe::ok;
using zyl::probe::err;

}  // namespace

int main(int argc, char** argv) {
    zyl::platform::open_gesloten_standaardkanalen();
    if (const auto code = zyl_probe::engine_opdracht(argc, argv)) return *code;
    if (argc == 4 && std::string_view(argv[1]) == "rapport") return zyl::probe::rapport(argv[2], argv[3]);
    if (const auto code = zyl::probe::app_opdracht(argc, argv)) return *code;
    if (argc != 3) return gebruik();
    const std::string_view opdracht = argv[1];
    const char* pad = argv[2];

    if (opdracht == "laad") {
        auto r = scan_engine_tv::laad_ruleset(pad);
        if (!r) return err(zyl::app::beschrijf_scanfout(r.error()));
        return ok(std::to_string(r->regels.size()));
    }

    if (opdracht != "ruleset" && opdracht != "value") return gebruik();
    auto tekst = zyl::json::lees_utf8_bestand(pad);
    if (!tekst) return err(tekst.error());

    if (opdracht == "ruleset") {
        auto r = scan_engine_tv::lees_ruleset(*tekst);
        if (!r) return err(r.error());
        return ok(zyl::json::naar_json_tekst(*r));
    }
    auto w = zyl::json::lees_waarde_uit_tekst(*tekst);
    if (!w) return err(w.error().tekst());
    return ok(zyl::json::schrijf_compact(*w));
}
