/*
 * Runs zyl-probe-app's update subcommands. manifest decodes an update manifest file and prints it
 * back as JSON. update runs one update check with a time limit the caller gives and prints the
 * resulting status. is_update_opdracht lets the caller decide whether argv[1] belongs here before
 * calling voer_update_opdracht_uit, which answers a wrong argument count with the usage text and
 * exit code 2.
 */
#include "uitvoer.hpp"
#include "update_probe.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/update.hpp"
#include "json/record.hpp"
#include "json/tekst.hpp"

namespace zyl::probe {

namespace {

int gebruik() {
    std::fputs("usage: zyl-probe-app manifest FILE | zyl-probe-app update URL CA_FILE KEY_HEX SECONDS\n", stderr);
    return 2;
}

int manifest(const char* pad) {
    auto tekst = zyl::json::lees_utf8_bestand(pad);
    if (!tekst) return regel("ERR", tekst.error());
    auto m = zyl::app::lees_update_manifest(*tekst);
    if (!m) return regel("ERR", m.error().tekst());
    return regel("OK", zyl::json::naar_json_tekst(*m));
}

int update(const char* url, const char* ca, const char* sleutel, std::string_view seconden) {
    double s = 0;
    const auto [einde, fout] = std::from_chars(seconden.data(), seconden.data() + seconden.size(), s);
    // SECONDS must parse completely as a finite number with nothing after it, above 0 and at most
    // 3600. For example, "1.5" becomes 1500 ms, while "0", "1.5s" or "inf" get the usage text.
    if (fout != std::errc() || einde != seconden.data() + seconden.size() || !std::isfinite(s) || s <= 0 || s > 3600)
        return gebruik();
    const auto limiet = std::chrono::milliseconds(static_cast<long long>(std::llround(s * 1000)));
    const zyl::app::UpdateBron bron{
        .manifest_url = url,
        .publieke_sleutel_hex = sleutel,
        .ca_bestand = std::filesystem::path(ca),
        .antwoord_limiet = limiet,
        .body_limiet = limiet,
    };
    auto status = zyl::app::controleer_update(bron);
    if (!status) return regel("ERR", status.error());
    return regel("OK", zyl::app::schrijf_update_status(*status));
}

}  // namespace

bool is_update_opdracht(std::string_view opdracht) { return opdracht == "manifest" || opdracht == "update"; }

int voer_update_opdracht_uit(int argc, char** argv) {
    const std::string_view opdracht = argv[1];
    if (opdracht == "manifest" && argc == 3) return manifest(argv[2]);
    if (opdracht == "update" && argc == 6) return update(argv[2], argv[3], argv[4], argv[5]);
    return gebruik();
}

}  // namespace zyl::probe
