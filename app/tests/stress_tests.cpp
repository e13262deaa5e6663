// Concurrent scans, stop requests and reports through the dispatcher. Run
// under ThreadSanitizer as well (the tsan preset): every call must be
// answered exactly once with one of its possible answers, and no data race
// may show.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include "app/lib.hpp"
#include "app/shell/in_proces.hpp"
#include "app/state.hpp"
#include "test_support/regelset.hpp"
#include "test_support/tijdelijke_map.hpp"

namespace {

using namespace zyl::app;
namespace fs = std::filesystem;

TEST(Stress, ConcurrentScansStopsAndReportsAreEachAnsweredOnce) {
    const zyl_test::TijdelijkeMap tijdelijk("zyl-stress");
    const fs::path& map = tijdelijk.pad();
    // Thirty rules: the final scan below checks for exactly 30 stored results and 30 progress
    // events.
    std::vector<zyl_test::TestRegel> regels(30);
    for (std::size_t i = 0; i < regels.size(); ++i) {
        regels[i].id = "R" + std::to_string(i);
        regels[i].risico = "laag";
    }
    tijdelijk.schrijf("zyl_triveld_ruleset_v1_0_7.json", zyl_test::regelset_tekst(regels));
    tijdelijk.schrijf(
        "zyl_triveld_ruleset_parameters_v1_3.json",
        R"({"parameters":{"verwerkingsregister_actualiteit_maanden":{"waarde":1},"ruleset_actualiteit_dagen":{"waarde":1}}})");

    DispatcherInstellingen instellingen;
    instellingen.rapport.benchmark_log = map / "benchmark_testdata" / "benchmark_log.jsonl";
    // The update check is replaced by a lambda that returns a default UpdateStatus as success.
    instellingen.controleer_update = [] { return std::expected<UpdateStatus, std::string>(UpdateStatus{}); };

    std::atomic<int> events{0};
    zyl::shell::InProcesShell shell(
        map, [&](const std::string&, const std::string&) { ++events; },
        [&](zyl::shell::PaginaAanroep&& a) { return verwerk_opdracht(std::move(a), instellingen); });
    // Registered before any thread starts, so every command works on the session that is inspected
    // at the end.
    auto sessie = std::make_shared<ScanSessie>();
    shell.state().registreer(sessie);

    constexpr int scans = 12, stops = 40, rapporten = 8;
    // One count per call, 12 + 40 + 8 = 60; wait() returns once all 60 answers have counted down.
    std::latch alle_antwoorden(scans + stops + rapporten);
    std::mutex m;
    std::vector<std::string> onverwacht;
    std::atomic<int> dubbel{0};
    // Each call gets its own flag: exchange(true) returns the previous value, so a second answer
    // to the same call raises dubbel. Callbacks may run on several threads at once, so failed
    // answers are collected under m.
    auto antwoord = [&](auto controleer) {
        auto beantwoord = std::make_shared<std::atomic<bool>>(false);
        return [&, controleer, beantwoord](bool gelukt, std::string json) {
            if (beantwoord->exchange(true)) ++dubbel;
            if (!controleer(gelukt, json)) {
                std::lock_guard slot(m);
                onverwacht.push_back(json);
            }
            alle_antwoorden.count_down();
        };
    };
    // A scan either succeeds with scorer output or, when a stop reached it, fails with the cancel
    // message; anything else counts as unexpected.
    const auto scan_antwoord = [](bool gelukt, const std::string& json) {
        return gelukt ? json.starts_with(R"({"scorer_uitvoer":)")
                      : json == R"("ZYL-SCAN-GEANNULEERD: scan onderbroken door gebruiker")";
    };
    // The answer is a JSON string, hence the leading quote before the folder path; a failure must
    // carry error code 007.
    const auto rapport_antwoord = [&](bool gelukt, const std::string& json) {
        return gelukt ? json.starts_with("\"" + map.string())
                      : json.starts_with(R"("ZYL-RAPPORT-007: )");
    };

    std::vector<std::thread> draden;
    draden.emplace_back([&] {
        for (int i = 0; i < scans; ++i)
            shell.roep_aan("voer_scan_uit_command", nlohmann::json{{"invoer", {{"invoercontract", {{"a", i % 2 == 0}}}}}},
                           antwoord(scan_antwoord));
    });
    draden.emplace_back([&] {
        for (int i = 0; i < stops; ++i) {
            // A stop request always succeeds with JSON null, whether or not a scan is running.
            shell.roep_aan("stop_scan", nlohmann::json::object(),
                           antwoord([](bool gelukt, const std::string& json) { return gelukt && json == "null"; }));
            std::this_thread::yield();
        }
    });
    draden.emplace_back([&] {
        for (int i = 0; i < rapporten; ++i) {
            const std::string pad = (map / ("r" + std::to_string(i) + ".pdf")).string();
            shell.roep_aan("genereer_rapport_command",
                           nlohmann::json{{"invoer",
                                           {{"organisatie_naam", "A"}, {"kvk_nummer", "1"}, {"rapport_pad", pad},
                                            {"scan_id", "s"}, {"scan_modus", "triveld"}}}},
                           antwoord(rapport_antwoord));
        }
    });
    // Joining only shows that every call was made; the latch wait is what ensures every callback
    // has run.
    for (auto& d : draden) d.join();
    alle_antwoorden.wait();

    EXPECT_EQ(dubbel.load(), 0);
    // The streamed front() is evaluated only when the expectation fails, so the vector is then not
    // empty.
    EXPECT_TRUE(onverwacht.empty()) << onverwacht.front();
    // A stop ends a run before its next rule, so the scans above may all have
    // ended without a progress event.
    const int events_bij_stops = events.load();

    // Afterwards a scan without a stop request fills the session again.
    std::promise<std::string> laatste;
    // get() below blocks until this callback has set the promise.
    shell.roep_aan("voer_scan_uit_command", nlohmann::json{{"invoer", {{"invoercontract", {{"a", true}}}}}},
                   [&](bool, std::string json) { laatste.set_value(json); });
    EXPECT_EQ(laatste.get_future().get(),
              R"({"scorer_uitvoer":{"compliance_percentage":100.0,"score_klasse":"Groen","hoog":0,"midden":0,"laag":0}})");
    EXPECT_EQ(sessie->regel_resultaten.lees()->value().size(), 30u);
    // Subtracting the count taken before this scan leaves only its own events, one per rule: 30.
    EXPECT_EQ(events.load() - events_bij_stops, 30);
}

}  // namespace
