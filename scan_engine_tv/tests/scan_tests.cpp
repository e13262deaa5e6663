// The scan run: loading order, selection by mode, statuses, progress, the
// cancel flag, errors that end the run, and the metrics line.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "scan_engine_tv/engine.hpp"
#include "test_hulp.hpp"
#include "test_support/regelset.hpp"

namespace {

using namespace std::chrono_literals;

using nlohmann::json;
using scan_engine_tv::RegelStatus;
using scan_engine_tv::RisicoNiveau;
using scan_engine_tv::ScanFout;
using scan_engine_tv::ScanModus;

// One rule of the generated rule set. The defaults give a field rule in mode "triveld" that passes
// on the contract {"a": true}. Tests override only the fields they need through designated
// initializers.
struct RegelSpec {
    std::string id = "";
    std::string check = "a == true";
    std::string scan_modus = "triveld";
    std::string status_bij_falen = "verkeerd";
    std::string document_type = "";  // set: a document rule
    std::string risico = "midden";
};

// Builds the rule set in the order of the specs. Tests compare results in this order. Each id
// gives its article and title, so id "waar" becomes "Art. waar" and "Titel waar", which the status
// test checks.
std::string ruleset_tekst(const std::vector<RegelSpec>& regels) {
    std::vector<zyl_test::TestRegel> lijst;
    for (const RegelSpec& r : regels) {
        zyl_test::TestRegel t;
        t.id = r.id;
        t.artikel = "Art. " + r.id;
        t.titel = "Titel " + r.id;
        t.check = r.check;
        t.scan_modus = r.scan_modus;
        t.risico = r.risico;
        t.status_bij_falen = r.status_bij_falen;
        // An empty document_type leaves leden unset, so the spec stays a field rule.
        if (!r.document_type.empty()) t.leden = zyl_test::document_koppeling(r.document_type);
        lijst.push_back(std::move(t));
    }
    return zyl_test::regelset_tekst(lijst);
}

using zyl_test::parameters_tekst;

// What one run leaves behind: the result or the ScanFout, every (done, total) pair the callback
// got in call order, and the text the engine wrote to standard error.
struct Verloop {
    std::expected<scan_engine_tv::ScanResultaat, ScanFout> resultaat;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> voortgang;
    std::string stderr_tekst;
};

// Writes both input files once into its temporary map, so draai can run several scans on the same
// files.
struct Omgeving {
    zyl_test::TijdelijkeMap map;
    std::filesystem::path ruleset;
    std::filesystem::path parameters;

    // These initializers call map.schrijf. That works only because map is declared before ruleset
    // and parameters, so it is constructed first.
    explicit Omgeving(const std::vector<RegelSpec>& regels)
        : ruleset(map.schrijf("ruleset.json", ruleset_tekst(regels))),
          parameters(map.schrijf("parameters.json", parameters_tekst)) {}

    // `annuleer_na`: the callback sets the cancel flag after that many rules.
    Verloop draai(ScanModus modus, json contract = json{{"a", true}}, std::uint64_t annuleer_na = 0,
              bool vooraf_geannuleerd = false) const {
        Verloop run;
        // The flag is shared by the ScanOpdracht and the callback's copy. Its starting value lets
        // a test cancel before the first rule.
        auto vlag = std::make_shared<std::atomic<bool>>(vooraf_geannuleerd);
        scan_engine_tv::ScanOpdracht opdracht{ruleset, parameters, std::move(contract),
                                              [&run, vlag, annuleer_na](std::uint64_t v, std::uint64_t t) {
                                                  run.voortgang.emplace_back(v, t);
                                                  // With annuleer_na 2 and five rules, the call after
                                                  // rule 2 sets the flag, and the run stops before
                                                  // rule 3. The default 0 never matches, because the
                                                  // first reported count is 1.
                                                  if (v == annuleer_na) vlag->store(true);
                                              },
                                              vlag, modus};
        // Capturing around this call alone means stderr_tekst holds only what this run wrote.
        testing::internal::CaptureStderr();
        // The callback holds run by reference. That is sound because it is only called inside
        // voer_scan_uit, while run is still alive.
        run.resultaat = scan_engine_tv::voer_scan_uit(std::move(opdracht));
        run.stderr_tekst = testing::internal::GetCapturedStderr();
        return run;
    }
};

// Dereferences resultaat without a check, so callers must first assert that the run succeeded.
std::vector<std::string> ids(const Verloop& run) {
    std::vector<std::string> uit;
    for (const auto& r : run.resultaat->regel_resultaten) uit.push_back(r.rule_id);
    return uit;
}

using Voortgang = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// Triveld skips the rule that is only for the extended scan. The extended mode runs all three
// rules in file order.
TEST(VoerScanUit, SelectsByModeInFileOrder) {
    const Omgeving o({{.id = "A", .scan_modus = "triveld"},
                      {.id = "B", .scan_modus = "triveld_met_documentcontrole_alleen"},
                      {.id = "C", .scan_modus = "triveld_en_triveld_met_documentcontrole"}});
    const Verloop uitgebreid = o.draai(ScanModus::TriveldMetDocumentcontrole);
    ASSERT_TRUE(uitgebreid.resultaat) << uitgebreid.resultaat.error().bericht;
    EXPECT_EQ(ids(uitgebreid), (std::vector<std::string>{"A", "B", "C"}));
    const Verloop snel = o.draai(ScanModus::Triveld);
    ASSERT_TRUE(snel.resultaat);
    EXPECT_EQ(ids(snel), (std::vector<std::string>{"A", "C"}));
    // The total in each progress pair counts only the selected rules, here 2 rather than the 3 in
    // the file.
    EXPECT_EQ(snel.voortgang, (Voortgang{{1, 2}, {2, 2}}));
}

TEST(VoerScanUit, StatusesCopiesAndDocumentResults) {
    const zyl_test::TijdelijkeMap docs;
    // An existing file, so the document rule for verwerkingsregister finds its document. Its hash
    // is checked below.
    const auto bestaand = docs.schrijf("register.xlsx", "x").string();
    const Omgeving o({
        {.id = "waar", .check = "a == true", .status_bij_falen = "verkeerd", .risico = "hoog"},
        {.id = "deels", .check = "a == false", .status_bij_falen = "deels", .risico = "laag"},
        {.id = "goed", .check = "a == false", .status_bij_falen = "goed"},
        {.id = "verkeerd", .check = "a == false", .status_bij_falen = "verkeerd"},
        {.id = "doc_er", .status_bij_falen = "deels", .document_type = "verwerkingsregister"},
        {.id = "doc_weg", .status_bij_falen = "deels", .document_type = "dpia"},
    });
    // Only a verwerkingsregister document is listed, so the dpia rule has none.
    const json contract = {{"a", true},
                           {"scan_configuratie",
                            {{"deep_dive_documenten",
                              json::array({{{"document_type", "verwerkingsregister"},
                                            {"bestandsnaam", "Register"},
                                            {"bestandspad", bestaand}}})}}}};
    const Verloop run = o.draai(ScanModus::TriveldMetDocumentcontrole, contract);
    ASSERT_TRUE(run.resultaat) << run.resultaat.error().bericht;
    const auto& r = run.resultaat->regel_resultaten;
    ASSERT_EQ(r.size(), 6u);
    // A passing rule is Goed. A failing field rule takes its status_bij_falen, so "goed" still
    // gives Goed. The document rule without a document is Verkeerd, even though its
    // status_bij_falen is "deels".
    const RegelStatus verwacht[] = {RegelStatus::Goed, RegelStatus::Deels, RegelStatus::Goed,
                                    RegelStatus::Verkeerd, RegelStatus::Goed, RegelStatus::Verkeerd};
    for (std::size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].status, verwacht[i]) << r[i].rule_id;
    EXPECT_EQ(r[0].titel, "Titel waar");
    EXPECT_EQ(r[0].artikel, "Art. waar");
    EXPECT_EQ(r[0].risico_niveau, RisicoNiveau::Hoog);
    EXPECT_EQ(r[1].risico_niveau, RisicoNiveau::Laag);

    // Document results follow rule order. A missing document leaves bestandspad empty.
    const auto& d = run.resultaat->document_resultaten;
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].rule_id, "doc_er");
    EXPECT_EQ(d[0].bestandsnaam, "Register");
    EXPECT_EQ(d[0].sha256, "2d711642b726b04401627ca9fbac32f5c8530fb1903cc4db02258717921a4881");
    EXPECT_EQ(d[1].rule_id, "doc_weg");
    EXPECT_EQ(d[1].status, RegelStatus::Verkeerd);
    EXPECT_EQ(d[1].bestandspad, "");
    EXPECT_LE(run.resultaat->ruleset_geladen, run.resultaat->regels_geevalueerd);

    // Field and document rules share one count, so the total is 6.
    EXPECT_EQ(run.voortgang, (Voortgang{{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}}));
    // The metrics line shows the duration with exactly three decimals, the total split into 4
    // field rules and 2 document rules, and the mode by its enum name.
    EXPECT_TRUE(std::regex_match(run.stderr_tekst,
                                 std::regex("\\[SCAN-METRICS\\] doorlooptijd_seconden=[0-9]+\\.[0-9]{3} totaal_regels=6 "
                                            "veldregels=4 documentregels=2 scan_modus=TriveldMetDocumentcontrole\n")))
        << run.stderr_tekst;
}

// Covers an empty rule set and a set whose only rule is excluded by the mode. In both cases the
// run succeeds with nothing selected.
TEST(VoerScanUit, NoRuleSelected) {
    for (const auto& regels : {std::vector<RegelSpec>{},
                               std::vector<RegelSpec>{{.id = "X", .scan_modus = "triveld_met_documentcontrole_alleen"}}}) {
        const Omgeving o(regels);
        const Verloop run = o.draai(ScanModus::Triveld, json{{"a", true}}, 0, true);  // cancelled: still no test
        ASSERT_TRUE(run.resultaat);
        EXPECT_TRUE(run.resultaat->regel_resultaten.empty());
        EXPECT_TRUE(run.resultaat->document_resultaten.empty());
        EXPECT_TRUE(run.voortgang.empty());
        // A run of zero rules still prints the metrics line, with duration 0.000.
        EXPECT_EQ(run.stderr_tekst,
                  "[SCAN-METRICS] doorlooptijd_seconden=0.000 totaal_regels=0 veldregels=0 documentregels=0 "
                  "scan_modus=Triveld\n");
    }
}

// The flag is read before each rule, so it takes effect only if a rule remains.
TEST(VoerScanUit, CancelFlagBeforeEachRule) {
    const Omgeving o({{.id = "1"}, {.id = "2"}, {.id = "3"}, {.id = "4"}, {.id = "5"}});
    const Verloop na_twee = o.draai(ScanModus::Triveld, json{{"a", true}}, 2);
    ASSERT_FALSE(na_twee.resultaat);
    EXPECT_EQ(na_twee.resultaat.error(), ScanFout::geannuleerd());
    EXPECT_EQ(na_twee.voortgang, (Voortgang{{1, 5}, {2, 5}}));
    // A cancelled run prints no metrics line.
    EXPECT_EQ(na_twee.stderr_tekst, "");

    // A cancel after the fifth and last rule finds no rule left to stop, so all five results
    // return.
    const Verloop na_laatste = o.draai(ScanModus::Triveld, json{{"a", true}}, 5);
    ASSERT_TRUE(na_laatste.resultaat);
    EXPECT_EQ(na_laatste.resultaat->regel_resultaten.size(), 5u);

    // Cancelled before rule 1: no progress is reported at all.
    const Verloop vooraf = o.draai(ScanModus::Triveld, json{{"a", true}}, 0, true);
    EXPECT_EQ(vooraf.resultaat.error(), ScanFout::geannuleerd());
    EXPECT_TRUE(vooraf.voortgang.empty());
}

// The check passes loading but cannot be evaluated. Once cancelled, the run returns geannuleerd
// instead of the syntax error, so the flag is read before evaluation.
TEST(VoerScanUit, CancelledBeforeAnEvaluationThatWouldFail) {
    const Omgeving o(std::vector<RegelSpec>{{.id = "1", .check = "voor elk x: a == 1"}});
    EXPECT_EQ(o.draai(ScanModus::Triveld, json{{"a", true}}, 0, true).resultaat.error(), ScanFout::geannuleerd());
    EXPECT_EQ(o.draai(ScanModus::Triveld).resultaat.error(), ScanFout::ongekende_syntax("voor elk x"));
}

TEST(VoerScanUit, AnErrorEndsTheRunWithoutMetrics) {
    const zyl_test::TijdelijkeMap docs;
    // The directory itself is given as a document path, so reading it fails.
    const std::string map = docs.pad().string();
    struct G {
        const char* naam;
        std::vector<RegelSpec> regels;
        json contract;
        ScanFout fout;
    };
    const G gevallen[] = {
        {"expression that passes loading but cannot be evaluated",
         {{.id = "1"}, {.id = "2"}, {.id = "3", .check = "voor elk element in x: a == 1"}, {.id = "4"}, {.id = "5"}},
         json{{"a", true}},
         ScanFout::ongekende_syntax("voor elk element in x")},
        {"document that cannot be read",
         {{.id = "1"}, {.id = "2"}, {.id = "3", .document_type = "dpia"}},
         json{{"a", true},
              {"scan_configuratie", {{"deep_dive_documenten", json::array({{{"document_type", "dpia"}, {"bestandspad", map}}})}}}},
         ScanFout::pad_onbereikbaar(map + ": Is a directory (os error 21)")},
    };
    for (const G& g : gevallen) {
        SCOPED_TRACE(g.naam);
        const Omgeving o(g.regels);
        const Verloop run = o.draai(ScanModus::Triveld, g.contract);
        ASSERT_FALSE(run.resultaat);
        EXPECT_EQ(run.resultaat.error(), g.fout);
        // Rules 1 and 2 are reported. Rule 3 fails, so it gets no progress call, and nothing runs
        // after it.
        EXPECT_EQ(run.voortgang, (Voortgang{{1, g.regels.size()}, {2, g.regels.size()}}));
        EXPECT_EQ(run.stderr_tekst, "");
    }
}

// A cancel while a long document is hashed ends the run between two blocks
// of it, not after the whole file.
TEST(VoerScanUit, ACancelEndsTheDocumentBeingHashed) {
    const zyl_test::TijdelijkeMap docs;
    const auto groot = docs.schrijf("groot.bin", "");
    // 64 << 30 is 68,719,476,736 bytes.
    std::filesystem::resize_file(groot, std::uint64_t{64} << 30);  // sparse: hashing it whole takes minutes
    // The document rule comes first, so a cancel during its hash leaves zero progress calls.
    const Omgeving o({{.id = "doc", .document_type = "dpia"}, {.id = "veld"}});
    const json contract = {
        {"a", true},
        {"scan_configuratie",
         {{"deep_dive_documenten", json::array({{{"document_type", "dpia"}, {"bestandspad", groot.string()}}})}}}};
    // ScanOpdracht is built directly rather than through draai, because the scan runs on its own
    // thread and the test must keep the flag.
    auto vlag = std::make_shared<std::atomic<bool>>(false);
    // An atomic counter, because the callback runs on the scan thread while the test thread reads
    // it.
    auto voortgang = std::make_shared<std::atomic<int>>(0);
    scan_engine_tv::ScanOpdracht opdracht{o.ruleset, o.parameters, contract,
                                          [voortgang](std::uint64_t, std::uint64_t) { ++*voortgang; }, vlag,
                                          ScanModus::Triveld};

    const zyl_test::LeesWachter gelezen(groot);
    // mutable lets the captured opdracht be moved into voer_scan_uit.
    auto run = zyl_test::op_eigen_draad(
        [opdracht = std::move(opdracht)]() mutable { return scan_engine_tv::voer_scan_uit(std::move(opdracht)); });
    // The flag is set only after the wait on gelezen succeeds, so the cancel lands while the file
    // is being read.
    ASSERT_TRUE(gelezen.wacht(10s));
    vlag->store(true);
    ASSERT_EQ(run.wait_for(10s), std::future_status::ready) << "the hash went on after the cancel";
    const auto r = run.get();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), ScanFout::geannuleerd());
    // The first rule never finished, so progress was never reported.
    EXPECT_EQ(voortgang->load(), 0);
}

// The flag is set in the first two calls, yet loading errors come back, so both files are loaded
// before the flag is read.
TEST(VoerScanUit, LoadsTheRuleSetFirstThenTheParameters) {
    const Omgeving o(std::vector<RegelSpec>{{.id = "1"}});
    auto draai = [](std::filesystem::path ruleset, std::filesystem::path parameters, bool geannuleerd) {
        return scan_engine_tv::voer_scan_uit({std::move(ruleset), std::move(parameters), json::object(), {},
                                              std::make_shared<std::atomic<bool>>(geannuleerd), ScanModus::Triveld});
    };
    const auto weg = o.map.pad() / "weg.json";
    // With both paths missing, the rule set error is reported, so the rule set is loaded first.
    EXPECT_EQ(draai(weg, weg, true).error(), ScanFout::ruleset_laadfout("No such file or directory (os error 2)"));
    EXPECT_EQ(draai(o.ruleset, weg, true).error(), ScanFout::parameters_laadfout("No such file or directory (os error 2)"));
    // A rule-set file is no parameters file: the reader stops at its closing brace.
    EXPECT_EQ(draai(o.ruleset, o.ruleset, false).error(),
              ScanFout::parameters_laadfout("missing field `parameters` at line 1 column " +
                                            std::to_string(std::filesystem::file_size(o.ruleset))));
    // No callback, no cancel flag: the run still works.
    testing::internal::CaptureStderr();
    const auto zonder = scan_engine_tv::voer_scan_uit({o.ruleset, o.parameters, json{{"a", true}}, {}, {}, ScanModus::Triveld});
    // The captured text is thrown away, only to keep the metrics line out of the test log.
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(zonder);
    // at(0) fails loudly if the result list is unexpectedly empty.
    EXPECT_EQ(zonder->regel_resultaten.at(0).status, RegelStatus::Goed);
}

TEST(VoerScanUit, StandardErrorThatNobodyReadsDoesNotMatter) {
    const Omgeving o(std::vector<RegelSpec>{{.id = "1"}});
    int pijp[2];
    // The read end is closed at once, so every write to standard error goes to a pipe with no
    // reader.
    ASSERT_EQ(::pipe(pijp), 0);
    ::close(pijp[0]);
    // The original standard error is kept so it can be restored after both runs.
    const int oud = ::dup(STDERR_FILENO);
    ::dup2(pijp[1], STDERR_FILENO);
    ::close(pijp[1]);
    const auto met_gebroken_pijp =
        scan_engine_tv::voer_scan_uit({o.ruleset, o.parameters, json{{"a", true}}, {}, {}, ScanModus::Triveld});
    ::close(STDERR_FILENO);  // and no standard error at all
    // File descriptor 2 is now closed, so writes to standard error fail.
    const auto zonder_stderr =
        scan_engine_tv::voer_scan_uit({o.ruleset, o.parameters, json{{"a", true}}, {}, {}, ScanModus::Triveld});
    ::dup2(oud, STDERR_FILENO);
    ::close(oud);
    // Assertions come after the restore, so their messages reach the real standard error.
    ASSERT_TRUE(met_gebroken_pijp);
    EXPECT_EQ(met_gebroken_pijp->regel_resultaten.size(), 1u);
    ASSERT_TRUE(zonder_stderr);
    EXPECT_EQ(zonder_stderr->regel_resultaten.size(), 1u);
}

// The callback's own exception is no error of the run: it reaches the caller
// as it was thrown, and the run goes no further.
TEST(VoerScanUit, AnExceptionOfTheCallbackReachesTheCaller) {
    // The callback throws on its first call. The exception comes out unchanged, rule 2 never runs,
    // and no metrics line is written.
    const Omgeving o(std::vector<RegelSpec>{{.id = "1"}, {.id = "2"}});
    int aanroepen = 0;
    testing::internal::CaptureStderr();
    try {
        (void)scan_engine_tv::voer_scan_uit({o.ruleset, o.parameters, json{{"a", true}},
                                             [&](std::uint64_t, std::uint64_t) {
                                                 ++aanroepen;
                                                 throw std::runtime_error("kapot");
                                             },
                                             {}, ScanModus::Triveld});
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "kapot");
    }
    EXPECT_EQ(aanroepen, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A null contract is no object. The field a reads as null, so "a == null" passes. The document
// rule finds no scan_configuratie and is Verkeerd.
TEST(VoerScanUit, ContractThatIsNotAnObject) {
    const Omgeving o({{.id = "veld", .check = "a == null"}, {.id = "doc", .document_type = "dpia"}});
    const Verloop run = o.draai(ScanModus::Triveld, json(nullptr));
    ASSERT_TRUE(run.resultaat);
    EXPECT_EQ(run.resultaat->regel_resultaten.at(0).status, RegelStatus::Goed);
    EXPECT_EQ(run.resultaat->regel_resultaten.at(1).status, RegelStatus::Verkeerd);
}

}  // namespace
