// The scan command driven through the in-process runtime: progress events,
// the reply's exact JSON, the stop flag, engine and worker failures, the
// scan mode taken from the contract, and the argument decoder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "app/commands/scan_command.hpp"
#include "app/shell/in_proces.hpp"
#include "test_support/regelset.hpp"
#include "test_support/tijdelijke_map.hpp"

namespace {

using namespace zyl::app;
namespace fs = std::filesystem;

// A field rule on `a` with risk "hoog", titled "T <id>".
zyl_test::TestRegel veldregel(const std::string& id, const std::string& check) {
    // The id also forms the title, so each rule's texts differ; `check` is the condition the
    // engine evaluates on the contract.
    zyl_test::TestRegel r;
    r.id = id;
    r.titel = "T " + id;
    r.check = check;
    return r;
}

// A resource folder with a rule set and a parameters file.
class Resources {
public:
    // Both files are written under the fixed names the scan looks for. Pointing at a subfolder, or
    // overwriting one file, produces the load failures tested below.
    explicit Resources(const std::vector<zyl_test::TestRegel>& regels) {
        map_.schrijf("zyl_triveld_ruleset_v1_0_7.json", zyl_test::regelset_tekst(regels));
        map_.schrijf("zyl_triveld_ruleset_parameters_v1_3.json", zyl_test::parameters_tekst);
    }
    const fs::path& map() const { return map_.pad(); }

private:
    zyl_test::TijdelijkeMap map_{"zyl-scan"};
};

// Holds the command's single answer and every emitted event as "name payload", in the order the
// event callback received them.
struct Scan {
    ScanUitkomst uitkomst;
    std::vector<std::string> events;
};

// Runs the command and waits for its one answer.
Scan scan(const std::optional<fs::path>& resources, std::shared_ptr<ScanSessie> sessie, nlohmann::json contract,
          EngineRun engine = {}) {
    // The event callback may run on runtime threads, so it and the final copy both take this
    // mutex.
    std::mutex m;
    std::vector<std::string> events;
    zyl::shell::InProcesApp app(resources, [&](const std::string& naam, const std::string& payload) {
        std::lock_guard slot(m);
        events.push_back(naam + " " + payload);
    });
    // Each call has its own runtime, and it is stopped after the answer. Once `stop()` returns
    // nothing of the runtime still runs, so `app`, `events` and the promise can go out of scope.
    zyl::shell::DraadRuntime runtime;
    std::promise<ScanUitkomst> belofte;
    voer_scan_uit_command(app, sessie, ScanCommandInvoer{std::move(contract)}, runtime,
                          [&](ScanUitkomst u) { belofte.set_value(std::move(u)); }, std::move(engine));
    // Blocks until the command delivers its outcome through the completion callback.
    auto uitkomst = belofte.get_future().get();
    runtime.stop();
    std::lock_guard slot(m);
    return {std::move(uitkomst), events};
}

// Success gives "OK " plus the reply JSON, failure gives "ERR " plus the error text, so tests
// compare one string.
std::string antwoord(const ScanUitkomst& u) { return u ? "OK " + schrijf_scan_antwoord(*u) : "ERR " + u.error(); }

// With `a` true, rules checking "a == true" or "a != false" hold and "a == false" fails.
const nlohmann::json contract = {{"a", true}};

TEST(ScanCommand, ReportsProgressInOrderAndAnswersWithTheScore) {
    // R1 and R3 hold and R2 fails. That makes 2 of 3 compliant (66.66666666666666), one failure in
    // the "hoog" count and class Rood, with one progress event per rule.
    Resources r({veldregel("R1", "a == true"), veldregel("R2", "a == false"), veldregel("R3", "a != false")});
    auto sessie = std::make_shared<ScanSessie>();
    const Scan s = scan(r.map(), sessie, contract);
    EXPECT_EQ(antwoord(s.uitkomst),
              R"(OK {"scorer_uitvoer":{"compliance_percentage":66.66666666666666,"score_klasse":"Rood","hoog":1,"midden":0,"laag":0}})");
    EXPECT_EQ(s.events, (std::vector<std::string>{R"(scan_voortgang {"verwerkt":1,"totaal":3})",
                                                  R"(scan_voortgang {"verwerkt":2,"totaal":3})",
                                                  R"(scan_voortgang {"verwerkt":3,"totaal":3})"}));
    // A successful scan stores the per-rule results, the score, the contract it scanned and the
    // scoring-done marker in the session.
    EXPECT_EQ(sessie->regel_resultaten.lees()->value().size(), 3u);
    EXPECT_EQ(sessie->score_resultaat.lees()->value().hoog, 1u);
    EXPECT_EQ(sessie->laatste_invoercontract.lees()->value(), contract);
    EXPECT_TRUE(sessie->scoring_klaar.lees()->has_value());
}

TEST(ScanCommand, PercentagesKeepTheirExactTexts) {
    std::vector<zyl_test::TestRegel> regels;
    // 29 of 50 rules hold and 21 fail. The expected text is 57.99999999999999, not 58.0, so the
    // computed double is written with its exact shortest text.
    for (int i = 0; i < 50; ++i) regels.push_back(veldregel("R" + std::to_string(i), i < 29 ? "a == true" : "a == false"));
    Resources r(regels);
    EXPECT_EQ(antwoord(scan(r.map(), std::make_shared<ScanSessie>(), contract).uitkomst),
              R"(OK {"scorer_uitvoer":{"compliance_percentage":57.99999999999999,"score_klasse":"Rood","hoog":21,"midden":0,"laag":0}})");
    // An empty rule set scores 100.0 and Groen and stores an empty, but present, result list.
    Resources leeg({});
    auto sessie = std::make_shared<ScanSessie>();
    EXPECT_EQ(antwoord(scan(leeg.map(), sessie, contract).uitkomst),
              R"(OK {"scorer_uitvoer":{"compliance_percentage":100.0,"score_klasse":"Groen","hoog":0,"midden":0,"laag":0}})");
    EXPECT_TRUE(sessie->regel_resultaten.lees()->value().empty());
}

TEST(ScanCommand, WritesItsRecordsWithTheirNumberFormsAndKeyOrder) {
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // Drives the writers directly. Whole doubles keep ".0", small ones take exponent form,
    // `uint64` max is written in full, quote and control characters are escaped, and keys stay in
    // the fixed order shown.
    const struct {
        ScorerUitvoer uitvoer;
        const char* verwacht;
    } gevallen[] = {
        {{100.0, "Groen", 0, 0, 0},
         R"({"compliance_percentage":100.0,"score_klasse":"Groen","hoog":0,"midden":0,"laag":0})"},
        {{0.0, "Rood", 3, 2, 1}, R"({"compliance_percentage":0.0,"score_klasse":"Rood","hoog":3,"midden":2,"laag":1})"},
        {{200.0 / 3.0, "Oranje", 0, 1, 0},
         R"({"compliance_percentage":66.66666666666667,"score_klasse":"Oranje","hoog":0,"midden":1,"laag":0})"},
        {{57.99999999999999, "Rood", max, 0, max},
         R"({"compliance_percentage":57.99999999999999,"score_klasse":"Rood","hoog":18446744073709551615,"midden":0,"laag":18446744073709551615})"},
        {{1e-7, "a\"\x01", 0, 0, 0},
         R"({"compliance_percentage":1e-7,"score_klasse":"a\"\u0001","hoog":0,"midden":0,"laag":0})"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.verwacht);
        EXPECT_EQ(schrijf_scorer_uitvoer(g.uitvoer), g.verwacht);
        // The scan reply is the scorer record wrapped under the single key `scorer_uitvoer`.
        EXPECT_EQ(schrijf_scan_antwoord({g.uitvoer}), std::string(R"({"scorer_uitvoer":)") + g.verwacht + "}");
    }
    // The progress record writes both counts as plain integers, including zero and `uint64` max.
    EXPECT_EQ(schrijf_scan_voortgang({0, 0}), R"({"verwerkt":0,"totaal":0})");
    EXPECT_EQ(schrijf_scan_voortgang({7, max}), R"({"verwerkt":7,"totaal":18446744073709551615})");
}

TEST(ScanCommand, AStopDuringTheRunCancelsAndLeavesTheSessionEmpty) {
    Resources r({veldregel("R1", "a == true"), veldregel("R2", "a == true")});
    auto sessie = std::make_shared<ScanSessie>();
    // The first scan fills the session, so the clearing by the cancelled one can be seen.
    ASSERT_TRUE(scan(r.map(), sessie, contract).uitkomst);  // an earlier scan's results
    // The engine wrapper sets the stop itself, after the command has started, so the real engine
    // finds it already set.
    const Scan s = scan(r.map(), sessie, contract, [sessie](scan_engine_tv::ScanOpdracht o) {
        stop_scan(*sessie);
        return scan_engine_tv::voer_scan_uit(std::move(o));
    });
    EXPECT_EQ(antwoord(s.uitkomst), "ERR ZYL-SCAN-GEANNULEERD: scan onderbroken door gebruiker");
    EXPECT_TRUE(s.events.empty());  // the engine saw the stop before its first rule
    EXPECT_FALSE(sessie->regel_resultaten.lees()->has_value());
    EXPECT_FALSE(sessie->laatste_invoercontract.lees()->has_value());
    // A cancelled scan leaves the flag set; compare the next test, where a stop set before a scan
    // is cleared when that scan starts.
    EXPECT_TRUE(sessie->stop_gevraagd.is_ingedrukt());
}

TEST(ScanCommand, AStopBeforeTheScanHasNoEffect) {
    Resources r({veldregel("R1", "a == true")});
    auto sessie = std::make_shared<ScanSessie>();
    // This stop comes before the scan; the scan still succeeds and ends with the flag unset.
    stop_scan(*sessie);
    EXPECT_TRUE(scan(r.map(), sessie, contract).uitkomst);
    EXPECT_FALSE(sessie->stop_gevraagd.is_ingedrukt());
}

// Scans started side by side on one runtime, as the dispatcher starts them,
// each answering on its own future.
class Scans {
public:
    // All scans share one app and one runtime. There is no event callback, so progress events go
    // nowhere.
    explicit Scans(const fs::path& resources) : app_(resources, nullptr) {}
    ~Scans() { runtime_.stop(); }

    std::future<ScanUitkomst> start(const std::shared_ptr<ScanSessie>& sessie, nlohmann::json contract,
                                    EngineRun engine = {}) {
        // The promise lives in a `shared_ptr` owned by the completion callback, so it outlives
        // this call and is set once the scan ends.
        auto belofte = std::make_shared<std::promise<ScanUitkomst>>();
        auto uitkomst = belofte->get_future();
        voer_scan_uit_command(app_, sessie, ScanCommandInvoer{std::move(contract)}, runtime_,
                              [belofte](ScanUitkomst u) { belofte->set_value(std::move(u)); }, std::move(engine));
        return uitkomst;
    }

private:
    zyl::shell::InProcesApp app_;
    zyl::shell::DraadRuntime runtime_;
};

// The real engine run, halted in its progress call after the first rule
// (past its first cancel test, before the next) until released: meanwhile
// the test stops it and starts other scans. Released at the latest when it
// goes, which must come before the runtime's stop.
class Halte {
public:
    // Locals are destroyed in reverse order, so a `Halte` declared after its `Scans` releases the
    // engine before `~Scans` stops the runtime.
    ~Halte() { laat_los(); }

    EngineRun run() {
        // The lambda holds the shared state by copy, so the engine thread can still use it after
        // the `Halte` itself is gone.
        return [staat = staat_](scan_engine_tv::ScanOpdracht o) {
            auto voortgang = std::move(o.voortgang);
            // The original progress call runs first, so the event and count still go out. Only
            // then does the run signal and wait.
            o.voortgang = [staat, voortgang = std::move(voortgang)](std::uint64_t v, std::uint64_t t) mutable {
                voortgang(v, t);
                // Each wrapped run halts once, at its first progress report. With the two-rule
                // sets used here, that is before its second rule.
                if (v == 1) {
                    staat->bereikt.set_value();
                    staat->los.wait();
                }
            };
            return scan_engine_tv::voer_scan_uit(std::move(o));
        };
    }
    void wacht_tot_bereikt() { bereikt_.wait(); }
    void laat_los() {
        // The flag keeps `set_value` from being called twice, which would throw
        // `std::future_error`. Tests may release early and the destructor then releases again
        // harmlessly.
        if (!losgelaten_) staat_->los_belofte.set_value();
        losgelaten_ = true;
    }

private:
    struct Staat {
        std::promise<void> bereikt;
        std::promise<void> los_belofte;
        std::shared_future<void> los = los_belofte.get_future().share();
    };
    std::shared_ptr<Staat> staat_ = std::make_shared<Staat>();
    // The future is taken at construction, so `wacht_tot_bereikt` works whether the engine signals
    // before or after it is called.
    std::future<void> bereikt_ = staat_->bereikt.get_future();
    bool losgelaten_ = false;
};

// Against the two `a == true` rules, contract A scores 100.0 Groen and B scores 0.0 Rood with hoog
// 2. The `scan` member makes the stored contract show which scan's outcome was kept.
const nlohmann::json contract_a = {{"a", true}, {"scan", "A"}};
const nlohmann::json contract_b = {{"a", false}, {"scan", "B"}};
const char* const antwoord_a =
    R"(OK {"scorer_uitvoer":{"compliance_percentage":100.0,"score_klasse":"Groen","hoog":0,"midden":0,"laag":0}})";
const char* const antwoord_b =
    R"(OK {"scorer_uitvoer":{"compliance_percentage":0.0,"score_klasse":"Rood","hoog":2,"midden":0,"laag":0}})";
const char* const gestopt = "ERR ZYL-SCAN-GEANNULEERD: scan onderbroken door gebruiker";

// A scan overtaken by a newer one. With a stop between their starts it
// keeps its stop (its engine ends before the next rule) and answers the stop
// text; without one it answers its own score. Either way the newer scan runs
// to its end and only its outcome is stored.
TEST(ScanCommand, AnOvertakenScanKeepsItsStopAndStoresNothing) {
    Resources r({veldregel("R1", "a == true"), veldregel("R2", "a == true")});
    for (const bool met_stop : {true, false}) {
        SCOPED_TRACE(met_stop ? "with a stop" : "without a stop");
        auto sessie = std::make_shared<ScanSessie>();
        Scans scans(r.map());
        Halte halte;
        auto a = scans.start(sessie, contract_a, halte.run());
        halte.wacht_tot_bereikt();
        // The stop reaches only scan A, which is halted. The start of B then clears the flag, yet
        // A still answers with the stop text.
        if (met_stop) stop_scan(*sessie);
        auto b = scans.start(sessie, contract_b);
        // B runs the real engine without halting and finishes while A is still held.
        EXPECT_EQ(antwoord(b.get()), antwoord_b);
        halte.laat_los();
        EXPECT_EQ(antwoord(a.get()), met_stop ? gestopt : antwoord_a);
        // A ends after B, yet the session holds B's contract, score and results, and no flag is
        // left set.
        EXPECT_EQ(sessie->laatste_invoercontract.lees()->value(), contract_b);
        EXPECT_EQ(sessie->score_resultaat.lees()->value().hoog, 2u);
        // Under contract B the first rule fails, which marks its result Verkeerd.
        EXPECT_EQ(sessie->regel_resultaten.lees()->value().at(0).status, scan_engine_tv::RegelStatus::Verkeerd);
        EXPECT_FALSE(sessie->stop_gevraagd.is_ingedrukt());
    }
}

// A newer scan that fails leaves the session empty, whatever the older one
// then finds.
TEST(ScanCommand, AnOvertakenScanStoresNothingAfterTheNewerOneFailed) {
    Resources r({veldregel("R1", "a == true"), veldregel("R2", "a == true")});
    auto sessie = std::make_shared<ScanSessie>();
    Scans scans(r.map());
    // A completed scan first fills the session, so the clearing can be seen.
    ASSERT_EQ(antwoord(scans.start(sessie, contract_a).get()), antwoord_a);
    Halte tweede;
    auto c = scans.start(sessie, contract_a, tweede.run());
    tweede.wacht_tot_bereikt();
    const EngineRun kapot = [](scan_engine_tv::ScanOpdracht) {
        return std::expected<scan_engine_tv::ScanResultaat, scan_engine_tv::ScanFout>(
            std::unexpected(scan_engine_tv::ScanFout::ruleset_laadfout("weg")));
    };
    // The failing engine's error is answered in its debug form, and the session is emptied.
    EXPECT_EQ(antwoord(scans.start(sessie, contract_b, kapot).get()), R"(ERR RulesetLaadfout("weg"))");
    tweede.laat_los();
    // The older scan still answers its own score, but stores nothing over the newer scan's
    // failure.
    EXPECT_EQ(antwoord(c.get()), antwoord_a);
    EXPECT_FALSE(sessie->regel_resultaten.lees()->has_value());
    EXPECT_FALSE(sessie->laatste_invoercontract.lees()->has_value());
}

// A stop while two scans run ends both; the next scan is not stopped by it.
TEST(ScanCommand, AStopEndsEveryScanRunningThenAndNoLaterOne) {
    Resources r({veldregel("R1", "a == true"), veldregel("R2", "a == true")});
    auto sessie = std::make_shared<ScanSessie>();
    Scans scans(r.map());
    Halte eerste, tweede;
    auto a = scans.start(sessie, contract_a, eerste.run());
    eerste.wacht_tot_bereikt();
    auto b = scans.start(sessie, contract_b, tweede.run());
    tweede.wacht_tot_bereikt();
    // One stop while both scans are halted cancels both after release. The scan started afterwards
    // is not affected.
    stop_scan(*sessie);
    eerste.laat_los();
    tweede.laat_los();
    EXPECT_EQ(antwoord(a.get()), gestopt);
    EXPECT_EQ(antwoord(b.get()), gestopt);
    EXPECT_FALSE(sessie->regel_resultaten.lees()->has_value());
    EXPECT_EQ(antwoord(scans.start(sessie, contract_a).get()), antwoord_a);
    EXPECT_EQ(sessie->laatste_invoercontract.lees()->value(), contract_a);
}

TEST(ScanCommand, FailuresAnswerTheirTextsAndLeaveTheSessionEmpty) {
    Resources goed({veldregel("R1", "a == true")});
    // The rule's check holds a quote, a backslash, a newline, non-ASCII letters, a combining mark
    // and a no-break space; the expected error text shows which of these are escaped and how.
    Resources fout({veldregel("R1", "x \" \\ \n é € \u0301 \u00a0")});
    auto sessie = std::make_shared<ScanSessie>();
    // Refills the session before each failure so its clearing is observable. A failed `ASSERT`
    // inside this lambda returns only from the lambda.
    auto gevuld = [&] {
        ASSERT_TRUE(scan(goed.map(), sessie, contract).uitkomst);
        ASSERT_TRUE(sessie->regel_resultaten.lees()->has_value());
    };

    gevuld();
    EXPECT_EQ(antwoord(scan(fout.map(), sessie, contract).uitkomst),
              R"~(ERR OngekendeSyntax("R1: x \" \\ \n é € \u{301} \u{a0}"))~");
    EXPECT_FALSE(sessie->regel_resultaten.lees()->has_value());

    gevuld();
    // A folder that does not exist makes loading the rule set fail with the OS error text.
    EXPECT_EQ(antwoord(scan(goed.map() / "weg", sessie, contract).uitkomst),
              R"~(ERR RulesetLaadfout("No such file or directory (os error 2)"))~");
    EXPECT_FALSE(sessie->score_resultaat.lees()->has_value());

    // The parameters reader's text in the engine error's debug form, its
    // number halfway between two shortest texts named by the farther one.
    gevuld();
    Resources tussenin({veldregel("R1", "a == true")});
    std::ofstream(tussenin.map() / "zyl_triveld_ruleset_parameters_v1_3.json")
        << R"({"parameters":{"verwerkingsregister_actualiteit_maanden":{"waarde":0.007814407348632812},"ruleset_actualiteit_dagen":{"waarde":30}}})";
    EXPECT_EQ(antwoord(scan(tussenin.map(), sessie, contract).uitkomst),
              R"~(ERR ParametersLaadfout("invalid type: floating point `0.007814407348632813`, expected u32 at line 1 column 87"))~");
    EXPECT_FALSE(sessie->regel_resultaten.lees()->has_value());

    gevuld();
    // Without a resource folder, the scan fails before any engine runs.
    EXPECT_EQ(antwoord(scan(std::nullopt, sessie, contract).uitkomst),
              "ERR resource_dir niet beschikbaar: resource folder not available");
    EXPECT_FALSE(sessie->regel_resultaten.lees()->has_value());

    gevuld();
    stop_scan(*sessie);  // set while the failing run goes on: the failure is answered
    // The engine sets the stop and then throws. The answer carries the exception text rather than
    // the stop text, and nothing is stored.
    const Scan kapot = scan(goed.map(), sessie, contract, [sessie](scan_engine_tv::ScanOpdracht) -> std::expected<scan_engine_tv::ScanResultaat, scan_engine_tv::ScanFout> {
        stop_scan(*sessie);
        throw std::runtime_error("geheugen op");
    });
    EXPECT_EQ(antwoord(kapot.uitkomst), "ERR Scan-taak onderbroken: geheugen op");
    EXPECT_FALSE(sessie->regel_resultaten.lees()->has_value());

    // A progress callback that throws inside the real engine run: the run's
    // failure carries the callback's own text.
    gevuld();
    const Scan voortgang_kapot = scan(goed.map(), sessie, contract, [](scan_engine_tv::ScanOpdracht o) {
        o.voortgang = [](std::uint64_t, std::uint64_t) { throw std::runtime_error("voortgang kapot"); };
        return scan_engine_tv::voer_scan_uit(std::move(o));
    });
    EXPECT_EQ(antwoord(voortgang_kapot.uitkomst), "ERR Scan-taak onderbroken: voortgang kapot");
    EXPECT_FALSE(sessie->regel_resultaten.lees()->has_value());
}

TEST(ScanCommand, TheExtendedScanRunsTheDocumentRules) {
    // The document rule has an empty check and a scan mode limited to the document-checking scan,
    // linked to one required document.
    zyl_test::TestRegel document = veldregel("D1", "");
    document.scan_modus = "triveld_met_documentcontrole_alleen";
    document.leden = zyl_test::document_koppeling("privacyverklaring");
    Resources r({veldregel("R1", "a == true"), document});
    // In plain mode only R1 runs. The extended mode also runs the document rule, which fails
    // because the listed documents are empty: 1 of 2 gives 50.0, hoog 1.
    const nlohmann::json kort = {{"a", true}, {"scan_configuratie", {{"scan_modus", "triveld"}}}};
    nlohmann::json uitgebreid = kort;
    uitgebreid["scan_configuratie"]["scan_modus"] = "triveld_met_documentcontrole";
    uitgebreid["scan_configuratie"]["deep_dive_documenten"] = nlohmann::json::array();

    auto sessie = std::make_shared<ScanSessie>();
    EXPECT_EQ(antwoord(scan(r.map(), sessie, kort).uitkomst),
              R"(OK {"scorer_uitvoer":{"compliance_percentage":100.0,"score_klasse":"Groen","hoog":0,"midden":0,"laag":0}})");
    EXPECT_EQ(sessie->regel_resultaten.lees()->value().size(), 1u);
    // The listed documents do not include the required one: that rule is not met.
    EXPECT_EQ(antwoord(scan(r.map(), sessie, uitgebreid).uitkomst),
              R"(OK {"scorer_uitvoer":{"compliance_percentage":50.0,"score_klasse":"Rood","hoog":1,"midden":0,"laag":0}})");
    EXPECT_EQ(sessie->regel_resultaten.lees()->value().size(), 2u);

    // Only the exact string at `scan_configuratie.scan_modus` selects the extended mode. A null
    // contract, different letter case, a number, or a `scan_configuratie` that is not an object
    // all fall back to Triveld.
    const std::pair<nlohmann::json, scan_engine_tv::ScanModus> modi[] = {
        {nlohmann::json(nullptr), scan_engine_tv::ScanModus::Triveld},
        {nlohmann::json{{"scan_configuratie", {{"scan_modus", "Triveld_met_documentcontrole"}}}}, scan_engine_tv::ScanModus::Triveld},
        {nlohmann::json{{"scan_configuratie", {{"scan_modus", 1}}}}, scan_engine_tv::ScanModus::Triveld},
        {nlohmann::json{{"scan_configuratie", "triveld_met_documentcontrole"}}, scan_engine_tv::ScanModus::Triveld},
        {uitgebreid, scan_engine_tv::ScanModus::TriveldMetDocumentcontrole},
    };
    for (const auto& [c, modus] : modi) EXPECT_EQ(scan_modus_van(c), modus) << c.dump();
}

TEST(ScanCommand, DecodesItsArgumentInBothForms) {
    // Decodes a JSON text as the command argument and returns "OK " plus the contract dumped, or
    // "ERR " plus the error text.
    auto lees = [](const char* tekst) {
        auto r = lees_scan_command_invoer(nlohmann::json::parse(tekst));
        return r ? "OK " + r->invoercontract.dump() : "ERR " + r.error().tekst();
    };
    // Unknown members are ignored, and a null contract is accepted.
    EXPECT_EQ(lees(R"({"invoercontract":{"a":[1]},"ander":1})"), R"(OK {"a":[1]})");
    EXPECT_EQ(lees(R"({"invoercontract":null})"), "OK null");
    // The array form takes the contract as its single element; an array of the wrong length is
    // refused.
    EXPECT_EQ(lees(R"([{"a":1}])"), R"(OK {"a":1})");
    // The key is matched with exact letter case.
    EXPECT_EQ(lees(R"({"Invoercontract":1})"), "ERR missing field `invoercontract`");
    EXPECT_EQ(lees("[]"), "ERR invalid length 0, expected struct ScanCommandInvoer with 1 element");
    EXPECT_EQ(lees("[1,2]"), "ERR invalid length 2, expected fewer elements in array");
    EXPECT_EQ(lees(R"("x")"), R"(ERR invalid type: string "x", expected struct ScanCommandInvoer)");
    EXPECT_EQ(lees("0.007814407348632812"),
              "ERR invalid type: floating point `0.007814407348632813`, expected struct ScanCommandInvoer");
}

}  // namespace
