// The dispatcher driven as the page drives it, through the in-process shell:
// the four commands, their refusals, and the report command's every error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "app/lib.hpp"
#include "app/shell/in_proces.hpp"
#include "app/state.hpp"
#include "json/lezer.hpp"
#include "test_support/omgeving.hpp"
#include "test_support/regelset.hpp"
#include "test_support/tijdelijke_map.hpp"

namespace {

using namespace zyl::app;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using zyl_test::parameters_tekst;

// Two field rules, R1 on `a` (hoog, with explanation and advice) and R2 on
// `b` (midden, "deels"), and any more.
std::string ruleset(const std::vector<zyl_test::TestRegel>& meer = {}) {
    // regels[0] keeps TestRegel's defaults for its id, check and risk; only regels[1] sets them.
    std::vector<zyl_test::TestRegel> regels(2);
    regels[0].artikel = "Art. 30 AVG";
    regels[0].titel = "Register";
    regels[0].boete = "categorie2";
    // Extra members, as JSON text, added to the rule's object.
    regels[0].leden =
        R"("gekoppeld_veld":"a","toelichting":"Er is geen register.","aanbeveling":"Leg een register aan.")";
    regels[1].id = "R2";
    regels[1].artikel = "Art. 5 AVG";
    regels[1].titel = "Bewaartermijn";
    regels[1].check = "b == true";
    regels[1].risico = "midden";
    regels[1].status_bij_falen = "deels";
    regels[1].leden = R"("gekoppeld_veld":"b")";
    // Appended after R1 and R2, so those two keep the first places and every added rule adds one
    // progress event.
    regels.insert(regels.end(), meer.begin(), meer.end());
    return zyl_test::regelset_tekst(regels);
}

// A file's content; beyond a few bytes only its size and its first bytes,
// so that a failed comparison with a report stays readable.
std::string lees(const fs::path& pad) {
    // Binary, so the bytes are compared exactly as written.
    std::ifstream in(pad, std::ios::binary);
    std::string inhoud{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A 3000-byte PDF shows as "%PDF-... (3000 bytes)".
    if (inhoud.size() <= 64) return inhoud;
    return inhoud.substr(0, 5) + "... (" + std::to_string(inhoud.size()) + " bytes)";
}

// Everything below a folder, as paths relative to it.
std::set<std::string> namen_in(const fs::path& map) {
    std::set<std::string> uit;
    // Folders are listed as well as files, and the set makes the result independent of the order
    // of the directory walk.
    for (const auto& e : fs::recursive_directory_iterator(map)) uit.insert(e.path().lexically_relative(map).string());
    return uit;
}

// Lowers the file-size limit of the process for its lifetime: a write past
// it fails part-way with EFBIG, as a write on a full disk fails part-way.
class BestandsGrens {
public:
    // The old limit is saved for the destructor. SIGXFSZ is ignored because by default it ends the
    // process when a write passes the limit; ignored, the write fails with EFBIG instead. Only the
    // soft limit is lowered, so raising it back later is allowed.
    explicit BestandsGrens(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &oud_);
        struct sigaction negeer {};
        negeer.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &negeer, &oud_signaal_);
        rlimit nieuw = oud_;
        nieuw.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &nieuw);
    }
    // Undoes the constructor in reverse order: the limit first, then the signal's old handling.
    ~BestandsGrens() {
        ::setrlimit(RLIMIT_FSIZE, &oud_);
        ::sigaction(SIGXFSZ, &oud_signaal_, nullptr);
    }
    BestandsGrens(const BestandsGrens&) = delete;
    BestandsGrens& operator=(const BestandsGrens&) = delete;

private:
    rlimit oud_{};
    struct sigaction oud_signaal_ {};
};

class Umask {
public:
    // umask returns the mask it replaces, which the destructor puts back.
    explicit Umask(mode_t masker) : oud_(::umask(masker)) {}
    ~Umask() { ::umask(oud_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t oud_;
};

class Dispatcher : public ::testing::Test {
protected:
    // The rule set and its parameters are written under the file names the dispatcher looks for in
    // resources; the benchmark log is pointed into the temporary folder, and the update check is
    // replaced by a fixed answer.
    void SetUp() override {
        fs::create_directories(map_ / "resources");
        schrijf(map_ / "resources" / "zyl_triveld_ruleset_v1_0_7.json", ruleset());
        schrijf(map_ / "resources" / "zyl_triveld_ruleset_parameters_v1_3.json", std::string(parameters_tekst));
        instellingen_.rapport.benchmark_log = map_ / "benchmark_testdata" / "benchmark_log.jsonl";
        instellingen_.controleer_update = [] {
            return std::expected<UpdateStatus, std::string>(UpdateStatus{"0.1.0", "0.2.0", true, false});
        };
        maak_shell(map_ / "resources");
    }
    // The shell goes first, while events_, m_ and instellingen_, which its callbacks use through
    // this, still exist.
    void TearDown() override { shell_.reset(); }

    // The old shell is gone before the new one is made, and each new shell gets a fresh session
    // registered.
    void maak_shell(std::optional<fs::path> resources) {
        shell_.reset();
        shell_ = std::make_unique<zyl::shell::InProcesShell>(
            resources,
            [this](const std::string& naam, const std::string& payload) {
                // Events may come from the shell's own threads, so every reader and writer of
                // events_ holds m_.
                std::lock_guard slot(m_);
                events_.push_back(naam + " " + payload);
            },
            [this](zyl::shell::PaginaAanroep&& a) { return verwerk_opdracht(std::move(a), instellingen_); });
        sessie_ = std::make_shared<ScanSessie>();
        shell_->state().registreer(sessie_);
    }

    static void schrijf(const fs::path& pad, const std::string& inhoud) { std::ofstream(pad, std::ios::binary) << inhoud; }

    // Waits without bound for the receiver; a call that may block (writing into a FIFO) goes
    // through rapport_binnen_grens.
    std::string roep(const std::string& commando, std::variant<nlohmann::json, zyl::shell::RuweBytes> args =
                                                      nlohmann::json::object()) {
        std::promise<std::string> belofte;
        auto f = belofte.get_future();
        shell_->roep_aan(commando, std::move(args),
                         [&](bool gelukt, std::string json) { belofte.set_value((gelukt ? "OK " : "ERR ") + json); });
        return f.get();
    }

    // The report call on a thread of its own, answered within a bounded
    // time. A call that is still blocked then (a writer waiting for the
    // reader of a FIFO) is set free by a reader that drains `fifo`, and the
    // answer is "GEEN ANTWOORD".
    std::string rapport_binnen_grens(const std::string& pad, const fs::path& fifo) {
        std::promise<std::string> belofte;
        auto antwoord = belofte.get_future();
        // The thread captures by reference; the join below keeps belofte and this alive until it
        // is done.
        std::thread t([&] { belofte.set_value(roep("genereer_rapport_command", rapport_invoer(pad))); });
        std::string uit;
        if (antwoord.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
            uit = antwoord.get();
        } else {
            uit = "GEEN ANTWOORD";
            // Opening the read side of the FIFO lets a writer blocked in its open go on;
            // O_NONBLOCK keeps this open and the reads from blocking the test in turn.
            const int lezer = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            char buf[4096];
            while (antwoord.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
                while (lezer >= 0 && ::read(lezer, buf, sizeof buf) > 0) {
                }
            if (lezer >= 0) ::close(lezer);
        }
        t.join();
        return uit;
    }

    // By default a is true and b false, so R2's "b == true" fails.
    std::string scan(const nlohmann::json& contract = {{"a", true}, {"b", false}}) {
        return roep("voer_scan_uit_command", nlohmann::json{{"invoer", {{"invoercontract", contract}}}});
    }

    nlohmann::json rapport_invoer(const std::string& pad) {
        return {{"invoer",
                 {{"organisatie_naam", "Acme B.V."}, {"kvk_nummer", "12345678"}, {"rapport_pad", pad},
                  {"scan_id", "s-1"}, {"scan_modus", "triveld"}}}};
    }

    std::vector<std::string> benchmark_regels() {
        std::ifstream in(instellingen_.rapport.benchmark_log);
        std::vector<std::string> uit;
        for (std::string r; std::getline(in, r);) uit.push_back(r);
        return uit;
    }

    const zyl_test::TijdelijkeMap tijdelijk_{"zyl-dispatcher"};
    const fs::path map_ = tijdelijk_.pad();
    DispatcherInstellingen instellingen_;
    std::unique_ptr<zyl::shell::InProcesShell> shell_;
    std::shared_ptr<ScanSessie> sessie_;
    std::mutex m_;
    std::vector<std::string> events_;
};

// One of the two rules fails, R2 at midden, which gives 50.0 percent and one midden finding.
const std::string geslaagde_scan =
    R"(OK {"scorer_uitvoer":{"compliance_percentage":50.0,"score_klasse":"Rood","hoog":0,"midden":1,"laag":0}})";

// One progress event per rule, both before the answer; events are kept as "name payload".
TEST_F(Dispatcher, ScanAnswersWithTheScoreAfterItsProgressEvents) {
    const std::string antwoord = scan();
    std::lock_guard slot(m_);
    EXPECT_EQ(events_, (std::vector<std::string>{R"(scan_voortgang {"verwerkt":1,"totaal":2})",
                                                 R"(scan_voortgang {"verwerkt":2,"totaal":2})"}));
    EXPECT_EQ(antwoord.substr(0, 3), "OK ");
    EXPECT_NE(antwoord.find(R"("compliance_percentage":50.0,)"), std::string::npos);
}

// Any argument, raw bytes included, is accepted; reset_sessie clears the flag between cases. A
// different case, a trailing space, a prefix or an empty name is an unknown command and leaves the
// flag unset.
TEST_F(Dispatcher, StopScanSetsTheFlagWhateverItsArgumentsAndOnlyByItsExactName) {
    EXPECT_EQ(roep("stop_scan", nlohmann::json{{"invoer", 5}}), "OK null");
    EXPECT_TRUE(sessie_->stop_gevraagd.is_ingedrukt());
    reset_sessie(*sessie_);
    EXPECT_EQ(roep("stop_scan", zyl::shell::RuweBytes{"x"}), "OK null");
    EXPECT_TRUE(sessie_->stop_gevraagd.is_ingedrukt());
    reset_sessie(*sessie_);
    for (const char* naam : {"Stop_scan", "stop_scan ", "stop_sca", "stop", ""}) {
        EXPECT_EQ(roep(naam), std::string("ERR \"command ") + naam + " not found\"");
    }
    EXPECT_FALSE(sessie_->stop_gevraagd.is_ingedrukt());
}

// A missing field inside invoer and a missing invoer give different texts, and neither refusal
// touches the results of the earlier scan.
TEST_F(Dispatcher, ARefusedScanLeavesThePreviousResults) {
    ASSERT_EQ(scan().substr(0, 3), "OK ");
    EXPECT_EQ(roep("voer_scan_uit_command", nlohmann::json{{"invoer", {{"contract", 1}}}}),
              R"(ERR "invalid argument `invoer` for command `voer_scan_uit_command`: missing field `invoercontract`")");
    EXPECT_EQ(roep("voer_scan_uit_command"),
              R"(ERR "invalid argument `invoer` for command `voer_scan_uit_command`: command voer_scan_uit_command is missing the required key invoer")");
    EXPECT_TRUE(sessie_->regel_resultaten.lees()->has_value());
    EXPECT_TRUE(sessie_->score_resultaat.lees()->has_value());
}

// This shell has no event receiver and no registered session; the fixture's session belongs to the
// shell it replaces.
TEST_F(Dispatcher, WithoutARegisteredSessionEveryCommandThatNeedsOneIsRefused) {
    shell_ = std::make_unique<zyl::shell::InProcesShell>(
        map_ / "resources", nullptr, [this](zyl::shell::PaginaAanroep&& a) { return verwerk_opdracht(std::move(a), instellingen_); });
    const std::string tekst = "no state object of type `ScanSessie` is registered for argument `sessie` of command ";
    EXPECT_EQ(roep("stop_scan"), "ERR \"" + tekst + "`stop_scan`\"");
    EXPECT_EQ(scan(), "ERR \"" + tekst + "`voer_scan_uit_command`\"");
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer("x.pdf")), "ERR \"" + tekst + "`genereer_rapport_command`\"");
}

// The stub ignores invoer; an error string from the update check reaches the page unchanged.
TEST_F(Dispatcher, UpdateCheckIgnoresItsArguments) {
    EXPECT_EQ(roep("controleer_update", nlohmann::json{{"invoer", 1}}),
              R"(OK {"huidige_versie":"0.1.0","beschikbare_versie":"0.2.0","update_beschikbaar":true,"verplicht":false})");
    instellingen_.controleer_update = [] {
        return std::expected<UpdateStatus, std::string>(std::unexpected(std::string("ZYL-UPDATE-003: weg")));
    };
    EXPECT_EQ(roep("controleer_update"), R"(ERR "ZYL-UPDATE-003: weg")");
}

// The folders rapporten/2026 are created on the way. The line's nine keys are checked through its
// parsed form, and its opening bytes through rfind at position 0; aantal_documenten is 0 because
// the scan configuration lists no documents.
TEST_F(Dispatcher, AReportAfterAScanIsWrittenWithItsFoldersAndOneBenchmarkLine) {
    ASSERT_EQ(scan(nlohmann::json{{"a", true},
                                  {"b", false},
                                  {"dataopslag", {1, 2}},
                                  {"scan_configuratie", {{"scan_modus", "triveld"}}}}),
              geslaagde_scan);
    const std::string pad = (map_ / "rapporten" / "2026" / "rapport.pdf").string();
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer(pad)), "OK \"" + pad + "\"");
    std::ifstream pdf(pad, std::ios::binary);
    std::string kop(5, '\0');
    pdf.read(kop.data(), 5);
    EXPECT_EQ(kop, "%PDF-");
    const auto regels = benchmark_regels();
    ASSERT_EQ(regels.size(), 1u);
    const auto regel = nlohmann::json::parse(regels[0]);
    EXPECT_EQ(regel.size(), 9u);
    EXPECT_EQ(regel["aantal_dataopslag_items"], 2);
    EXPECT_EQ(regel["scan_modus"], "triveld");
    EXPECT_EQ(regels[0].rfind(R"({"aantal_dataopslag_items":2,"aantal_documenten":0,"fase_pdf_generatie_ms":)", 0), 0u);

    // The same scan reported again replaces the file and adds a second line.
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer(pad)), "OK \"" + pad + "\"");
    EXPECT_EQ(benchmark_regels().size(), 2u);
}

// The array form takes the five values by position, in the order of rapport_invoer's keys; four or
// six elements give different messages. The float's message shows the parsed double, whose last
// digit differs from the literal's. No file appears at niet.pdf.
TEST_F(Dispatcher, ReportArgumentsInBothFormsAndTheirRefusals) {
    ASSERT_EQ(scan(), geslaagde_scan);
    const std::string pad = (map_ / "r.pdf").string();
    EXPECT_EQ(roep("genereer_rapport_command",
                   nlohmann::json{{"invoer", {"Acme", "1", pad, "s", "triveld"}}}),
              "OK \"" + pad + "\"");
    const std::string voor = R"(ERR "invalid argument `invoer` for command `genereer_rapport_command`: )";
    EXPECT_EQ(roep("genereer_rapport_command", nlohmann::json{{"invoer", {"Acme", "1", pad, "s"}}}),
              voor + R"(invalid length 4, expected struct RapportCommandInvoer with 5 elements")");
    EXPECT_EQ(roep("genereer_rapport_command", nlohmann::json{{"invoer", {"A", "1", pad, "s", "t", "u"}}}),
              voor + R"(invalid length 6, expected fewer elements in array")");
    auto invoer = rapport_invoer((map_ / "niet.pdf").string());
    invoer["invoer"]["kvk_nummer"] = 12345678;
    EXPECT_EQ(roep("genereer_rapport_command", invoer),
              voor + R"(invalid type: integer `12345678`, expected a string")");
    invoer["invoer"]["kvk_nummer"] = 0.007814407348632812;
    EXPECT_EQ(roep("genereer_rapport_command", invoer),
              voor + R"(invalid type: floating point `0.007814407348632813`, expected a string")");
    invoer["invoer"].erase("kvk_nummer");
    EXPECT_EQ(roep("genereer_rapport_command", invoer), voor + R"(missing field `kvk_nummer`")");
    EXPECT_FALSE(fs::exists(map_ / "niet.pdf"));
}

// A string of the arguments that is no UTF-8. Read from a call's text (as
// the probe reads its lines) the reader refuses it with its position; held in
// a tree already, the refusal shows its bad byte as U+FFFD and reads nothing
// past the end of the string (a lead byte at the end once read three more).
TEST_F(Dispatcher, ArgumentStringsThatAreNoUtf8AreRefusedWithoutReadingPastThem) {
    // Forty bytes "a" and the tail, in a string that holds no more than that,
    // so that a read past its end is seen by the address sanitizer.
    auto met_staart = [](std::string_view staart) {
        // The string is exactly as long as its content, so any read beyond it leaves the
        // allocation.
        std::string s(40 + staart.size(), 'a');
        s.replace(40, staart.size(), staart);
        return s;
    };
    const std::string lang(40, 'a');
    const auto regel = zyl::json::lees_waarde_uit_tekst(R"({"cmd":"genereer_rapport_command","args":{"invoer":")" +
                                                        met_staart("\xf7") + "\"}}");
    // A successful parse gives "OK", which fails the comparison.
    EXPECT_EQ(regel ? "OK" : regel.error().tekst(), "invalid unicode code point at line 1 column 94");

    const std::string voor = R"(ERR "invalid argument `invoer` for command `genereer_rapport_command`: invalid type: string \")";
    const std::string na = R"(\", expected struct RapportCommandInvoer")";
    // A single invalid byte gives one U+FFFD (EF BF BD); the two bytes of a cut-short three-byte
    // sequence give two, one per byte.
    EXPECT_EQ(roep("genereer_rapport_command", nlohmann::json{{"invoer", met_staart("\xf7")}}),
              voor + lang + "\xef\xbf\xbd" + na);
    EXPECT_EQ(roep("genereer_rapport_command", nlohmann::json{{"invoer", met_staart("\xe2\x82")}}),  // U+20AC cut short
              voor + lang + "\xef\xbf\xbd\xef\xbf\xbd" + na);
}

TEST_F(Dispatcher, ReportErrorsInTheOrderTheyAreTested) {
    const std::string pad = (map_ / "r.pdf").string();
    // Before any scan, the missing results are reported ahead of every other check.
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer(pad)),
              R"(ERR "ZYL-RAPPORT-007: geen scanresultaten beschikbaar, voer eerst een scan uit")");
    ASSERT_EQ(scan(), geslaagde_scan);

    // Rule-set problems at report time.
    const fs::path rs = map_ / "resources" / "zyl_triveld_ruleset_v1_0_7.json";
    // A top-level array and an object under "regels" both lack the array; text after the JSON
    // value is a parse error.
    const std::pair<std::string, std::string> ruleset_fouten[] = {
        {"[]", R"(ERR "ZYL-RAPPORT-009: ruleset JSON mist 'regels'-array")"},
        {R"({"regels":{}})", R"(ERR "ZYL-RAPPORT-009: ruleset JSON mist 'regels'-array")"},
        {R"({"regels":[]} x)", R"(ERR "ZYL-RAPPORT-009: ruleset JSON parsen mislukt: trailing characters at line 1 column 15")"},
    };
    for (const auto& [inhoud, verwacht] : ruleset_fouten) {
        schrijf(rs, inhoud);
        EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer(pad)), verwacht);
    }
    fs::remove(rs);
    // A missing file fails the read (008) before any parse check (009).
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer(pad)),
              R"~(ERR "ZYL-RAPPORT-008: ruleset lezen mislukt: No such file or directory (os error 2)")~");
    schrijf(rs, R"({"regels":[]})");  // every finding gets empty texts, and the report is written
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer(pad)), "OK \"" + pad + "\"");

    // Report paths.
    schrijf(map_ / "bestand", "x");
    // Creating the report's folder fails under a regular file (004); a path that names a folder
    // fails at writing (005).
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer((map_ / "bestand" / "sub" / "r.pdf").string())),
              R"~(ERR "ZYL-RAPPORT-004: map aanmaken mislukt: Not a directory (os error 20)")~");
    fs::create_directories(map_ / "een_map");
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer((map_ / "een_map").string())),
              R"~(ERR "ZYL-RAPPORT-005: schrijven naar schijf mislukt: Is a directory (os error 21)")~");

    // Poisoned and empty slots.
    EXPECT_THROW(sessie_->score_resultaat.bewerk([](auto&, bool) { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer(pad)), R"(ERR "ZYL-RAPPORT-006: state vergrendeling mislukt")");
    // Registering another ScanSessie makes later calls use it: its rule results are set but hold
    // no value, and it has no score, which gives 007.
    auto sessie = std::make_shared<ScanSessie>();
    sessie->regel_resultaten.vervang({});
    shell_->state().registreer(sessie);
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer(pad)),
              R"(ERR "ZYL-RAPPORT-007: geen scorer-uitvoer beschikbaar, voer eerst een scan uit")");
    // A poisoned slot of rule results gives 006, ahead of the missing score.
    EXPECT_THROW(sessie->regel_resultaten.bewerk([](auto&, bool) { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer(pad)), R"(ERR "ZYL-RAPPORT-006: state vergrendeling mislukt")");
}

TEST_F(Dispatcher, AReportPathWithANulByteIsRefusedAndWritesNothing) {
    ASSERT_EQ(scan(), geslaagde_scan);
    schrijf(map_ / "belangrijk", "belangrijk");
    // Every name below map_ before the calls; afterwards it must be the same set.
    const auto voor = namen_in(map_);
    const std::string nul(1, '\0');
    const struct {
        std::string pad;
        std::string verwacht;
    } gevallen[] = {
        // The operating system would read the path only up to the NUL.
        {(map_ / "belangrijk").string() + nul + ".pdf",
         R"(ERR "ZYL-RAPPORT-005: schrijven naar schijf mislukt: path contains a NUL byte")"},
        {(map_ / "sub").string() + nul + "x/r.pdf",
         R"(ERR "ZYL-RAPPORT-004: map aanmaken mislukt: path contains a NUL byte")"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer(g.pad)), g.verwacht);
    EXPECT_EQ(lees(map_ / "belangrijk"), "belangrijk");
    EXPECT_EQ(namen_in(map_), voor);
}

TEST_F(Dispatcher, AReportPathThatIsNoRegularFileIsRefusedAndLeftAlone) {
    ASSERT_EQ(scan(), geslaagde_scan);
    // Opening a FIFO for writing blocks until a reader appears, hence rapport_binnen_grens; a call
    // that blocked is answered "GEEN ANTWOORD" and differs from the expected text.
    const fs::path fifo = map_ / "fifo.pdf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink("fifo.pdf", map_ / "naar-fifo.pdf");
    const std::string voor = "ERR \"ZYL-RAPPORT-005: schrijven naar schijf mislukt: ";
    const struct {
        std::string pad;
        std::string verwacht;
    } gevallen[] = {
        {fifo.string(), voor + "path names a FIFO, not a regular file\""},
        {(map_ / "naar-fifo.pdf").string(), voor + "path names a FIFO, not a regular file\""},
        {"/dev/null", voor + "path names a character device, not a regular file\""},
    };
    for (const auto& g : gevallen) EXPECT_EQ(rapport_binnen_grens(g.pad, fifo), g.verwacht) << g.pad;
    // symlink_status looks at the names themselves: the FIFO is still a FIFO and the link still a
    // link.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(map_ / "naar-fifo.pdf")));
    EXPECT_EQ(namen_in(map_), (std::set<std::string>{"fifo.pdf", "naar-fifo.pdf", "resources",
                                                     "resources/zyl_triveld_ruleset_parameters_v1_3.json",
                                                     "resources/zyl_triveld_ruleset_v1_0_7.json"}));
}

TEST_F(Dispatcher, AReportPathThatCanOnlyNameAFolderCreatesNoFolder) {
    ASSERT_EQ(scan(), geslaagde_scan);
    const auto voor = namen_in(map_);
    // A trailing "/", "." or ".." can only name a folder; each gives EISDIR (21) and none of the
    // folders nieuw, a, a/b, c or d is created.
    for (const std::string& pad : {(map_ / "nieuw").string() + "/", (map_ / "a" / "b").string() + "/",
                                  (map_ / "c" / ".").string(), (map_ / "d" / "..").string()})
        EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer(pad)),
                  R"~(ERR "ZYL-RAPPORT-005: schrijven naar schijf mislukt: Is a directory (os error 21)")~")
            << pad;
    EXPECT_EQ(namen_in(map_), voor);
}

TEST_F(Dispatcher, AReplacedReportIsEitherTheOldOneOrTheNewOneWhole) {
    ASSERT_EQ(scan(), geslaagde_scan);
    const fs::path pad = map_ / "r.pdf";
    schrijf(pad, "het vorige rapport");
    fs::permissions(pad, fs::perms(0600));
    const auto voor = namen_in(map_);

    std::string antwoord;
    {
        // 512 bytes is less than the PDF, so writing fails part-way with EFBIG (27); the guard
        // ends before the next call.
        const BestandsGrens grens(512);
        antwoord = roep("genereer_rapport_command", rapport_invoer(pad.string()));
    }
    // The failed write leaves the old content whole, no temporary file and no benchmark line.
    EXPECT_EQ(antwoord, R"~(ERR "ZYL-RAPPORT-005: schrijven naar schijf mislukt: File too large (os error 27)")~");
    EXPECT_EQ(lees(pad), "het vorige rapport");
    EXPECT_EQ(namen_in(map_), voor);  // no temporary file left behind, no benchmark line

    // Replaced whole; the file keeps its permissions, as a file written
    // over in place would.
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer(pad.string())), "OK \"" + pad.string() + "\"");
    EXPECT_EQ(lees(pad).substr(0, 5), "%PDF-");
    EXPECT_EQ(fs::status(pad).permissions(), fs::perms(0600));
    // Only the successful report added a line.
    EXPECT_EQ(benchmark_regels().size(), 1u);

    // A new file gets 0666 less the umask.
    {
        // 0666 less 027 gives 0640.
        const Umask masker(027);
        EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer((map_ / "nieuw.pdf").string())),
                  "OK \"" + (map_ / "nieuw.pdf").string() + "\"");
    }
    EXPECT_EQ(fs::status(map_ / "nieuw.pdf").permissions(), fs::perms(0640));
    auto na = namen_in(map_);
    // Apart from the log's folder, the log and nieuw.pdf, the folder holds what it held before.
    for (const char* n : {"benchmark_testdata", "benchmark_testdata/benchmark_log.jsonl", "nieuw.pdf"}) na.erase(n);
    EXPECT_EQ(na, voor);
}

TEST_F(Dispatcher, AReportPathThatIsALinkWritesThroughToTheFileItNames) {
    ASSERT_EQ(scan(), geslaagde_scan);
    fs::create_directories(map_ / "echt");
    fs::create_directories(map_ / "links");
    schrijf(map_ / "echt" / "doel.pdf", "oud");
    // Relative links are read from the link's own folder.
    fs::create_symlink("../echt/doel.pdf", map_ / "links" / "bestaand.pdf");
    fs::create_symlink("bestaand.pdf", map_ / "links" / "keten.pdf");
    fs::create_symlink(map_ / "echt" / "nieuw.pdf", map_ / "links" / "los.pdf");
    const struct {
        const char* link;
        const char* doel;
    } gevallen[] = {{"bestaand.pdf", "doel.pdf"}, {"keten.pdf", "doel.pdf"}, {"los.pdf", "nieuw.pdf"}};
    for (const auto& g : gevallen) {
        const fs::path link = map_ / "links" / g.link;
        const auto doel = fs::read_symlink(link);
        EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer(link.string())), "OK \"" + link.string() + "\"");
        // The link itself is still the same link; only the file it names was written.
        EXPECT_EQ(fs::read_symlink(link), doel);
        EXPECT_EQ(lees(map_ / "echt" / g.doel).substr(0, 5), "%PDF-") << g.link;
    }
    // A link that names itself ends the search.
    fs::create_symlink("lus.pdf", map_ / "links" / "lus.pdf");
    // A link that names itself gives ELOOP (40).
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer((map_ / "links" / "lus.pdf").string())),
              R"~(ERR "ZYL-RAPPORT-005: schrijven naar schijf mislukt: Too many levels of symbolic links (os error 40)")~");
    // nieuw.pdf was created through los.pdf.
    EXPECT_EQ(namen_in(map_ / "echt"), (std::set<std::string>{"doel.pdf", "nieuw.pdf"}));
    EXPECT_EQ(namen_in(map_ / "links"), (std::set<std::string>{"bestaand.pdf", "keten.pdf", "los.pdf", "lus.pdf"}));
}

// In a shared folder with the sticky bit (as /tmp) anyone may put a link or
// a file under the report's predictable name first: another user's link
// there is not followed, and another user's file is not written, each with a
// message that says why; the link, what it names and the file stay as they
// were.
TEST_F(Dispatcher, AReportInASharedFolderRefusesTheLinkOrFileOfAnotherUser) {
    // Only root can give a link and a file to another user; uid 4202 needs no account. The folder
    // gets mode 01777, the sticky bit, as /tmp has.
    if (::geteuid() != 0) GTEST_SKIP() << "needs a link and a file of another user";
    ASSERT_EQ(scan(), geslaagde_scan);
    constexpr uid_t andere = 4202;
    const fs::path gedeeld = map_ / "gedeeld";
    fs::create_directories(gedeeld);
    fs::permissions(gedeeld, fs::perms(01777));
    schrijf(map_ / "eigen.pdf", "mijn bestand");
    fs::create_symlink(map_ / "eigen.pdf", gedeeld / "link.pdf");
    fs::create_symlink(map_ / "nergens.pdf", gedeeld / "los.pdf");
    schrijf(gedeeld / "bestand.pdf", "van een ander");
    fs::permissions(gedeeld / "bestand.pdf", fs::perms(0666));
    for (const char* naam : {"link.pdf", "los.pdf", "bestand.pdf"})
        ASSERT_EQ(::lchown((gedeeld / naam).c_str(), andere, andere), 0);
    const std::string link =
        R"(ERR "ZYL-RAPPORT-005: schrijven naar schijf geweigerd: het rapportpad is in een gedeelde map een )"
        R"(symbolische koppeling van een andere gebruiker; kies een andere map")";
    const std::string bestand =
        R"(ERR "ZYL-RAPPORT-005: schrijven naar schijf geweigerd: het rapportbestand bestaat al in een gedeelde )"
        R"(map en is van een andere gebruiker; kies een andere map")";
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer((gedeeld / "link.pdf").string())), link);
    // A link whose target does not exist is refused with the same message and its target is not
    // created.
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer((gedeeld / "los.pdf").string())), link);
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer((gedeeld / "bestand.pdf").string())), bestand);
    EXPECT_EQ(lees(map_ / "eigen.pdf"), "mijn bestand");
    EXPECT_EQ(lees(gedeeld / "bestand.pdf"), "van een ander");
    EXPECT_FALSE(fs::exists(fs::symlink_status(map_ / "nergens.pdf")));
    EXPECT_EQ(namen_in(gedeeld), (std::set<std::string>{"bestand.pdf", "link.pdf", "los.pdf"}));
    // No refused report adds a benchmark line.
    EXPECT_TRUE(benchmark_regels().empty());
}

// Makes `map` the working folder for one test and restores the old one.
class Werkmap {
public:
    // The working folder belongs to the whole process, so every thread sees the change until the
    // destructor.
    explicit Werkmap(const fs::path& map) : oud_(fs::current_path()) { fs::current_path(map); }
    ~Werkmap() { fs::current_path(oud_); }
    Werkmap(const Werkmap&) = delete;
    Werkmap& operator=(const Werkmap&) = delete;

private:
    fs::path oud_;
};

// A report folder typed as "~" or beginning with "~/" is the home folder, as
// the folder picker and a shell read it; "~name" and a "~" further on are
// ordinary names. A relative path is answered with the absolute path where
// the report now is, so that the page names a folder the user can find.
TEST_F(Dispatcher, AReportPathWithATildeIsInTheHomeFolderAndTheAnswerIsAbsolute) {
    ASSERT_EQ(scan(), geslaagde_scan);
    const fs::path thuis = map_ / "thuis";
    fs::create_directories(thuis);
    fs::create_directories(map_ / "werk");
    zyl_test::Omgevingsvariabele home("HOME", thuis.string());
    const Werkmap werkmap(map_ / "werk");
    // Read back rather than built from map_, so the expected paths match the form in which the
    // system reports the working folder.
    const fs::path werk = fs::current_path();
    const struct {
        std::string pad;
        fs::path waar;
    } gevallen[] = {
        {"~/Rapporten/zyl_triveld_1.pdf", thuis / "Rapporten" / "zyl_triveld_1.pdf"},
        {"~/zyl_triveld_2.pdf", thuis / "zyl_triveld_2.pdf"},
        {"Rapporten/zyl_triveld_3.pdf", werk / "Rapporten" / "zyl_triveld_3.pdf"},
        {"zyl_triveld_4.pdf", werk / "zyl_triveld_4.pdf"},
        {"~gebruiker/zyl_triveld_5.pdf", werk / "~gebruiker" / "zyl_triveld_5.pdf"},
        {"a/~/zyl_triveld_6.pdf", werk / "a" / "~" / "zyl_triveld_6.pdf"},
        {"~zyl_triveld_7.pdf", werk / "~zyl_triveld_7.pdf"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.pad);
        EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer(g.pad)), "OK \"" + g.waar.string() + "\"");
        EXPECT_EQ(lees(g.waar).substr(0, 5), "%PDF-");
    }
    // A home folder given with a closing "/" gets no second one.
    home.zet(thuis.string() + "/");
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer("~/zyl_triveld_8.pdf")),
              "OK \"" + (thuis / "zyl_triveld_8.pdf").string() + "\"");
    // No folder named "~" appeared in the working folder, so the "~/" paths were taken as the home
    // folder.
    EXPECT_FALSE(fs::exists(werk / "~"));
    // Seven reports in the loop and one after it, one line each.
    EXPECT_EQ(benchmark_regels().size(), 8u);
}

// The text of a PDF's first page.
std::string eerste_pagina(const fs::path& pdf) {
    // Pages 1 to 1 only, written to standard output by "-"; when pdftotext cannot run, the text is
    // empty and the search below finds nothing.
    const std::string opdracht = "pdftotext -f 1 -l 1 '" + pdf.string() + "' -";
    // pclose as deleter waits for the command to end; a failed popen leaves p empty and the loop
    // never reads.
    std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(opdracht.c_str(), "r"), ::pclose);
    std::string uit;
    char blok[4096];
    for (std::size_t n; p && (n = std::fread(blok, 1, sizeof blok, p.get())) > 0;) uit.append(blok, n);
    return uit;
}

// A clock that stands at `nu`.
scan_engine_tv::Klok klok_op(std::chrono::sys_seconds nu) {
    // Every call gives the same moment: whole seconds since 1970 and no nanoseconds.
    return [nu] { return scan_engine_tv::Tijdstip{nu.time_since_epoch().count(), 0}; };
}

// "Now" past 2262-04-11, where a count of nanoseconds since 1970 ends, is
// the date on the cover all the same.
TEST_F(Dispatcher, TheCoverDateHoldsAClockPastTheYear2262) {
    using namespace std::chrono;
    ASSERT_EQ(scan(), geslaagde_scan);
    const fs::path pad = map_ / "r.pdf";
    const struct {
        sys_seconds nu;
        const char* datum;
    } gevallen[] = {
        {sys_days{year{2262} / 4 / 12}, "Datum: 2262-04-12T00:00:00+00:00"},
        {sys_days{year{9999} / 12 / 31} + 23h + 59min + 59s, "Datum: 9999-12-31T23:59:59+00:00"},
    };
    for (const auto& g : gevallen) {
        instellingen_.rapport.klok = klok_op(g.nu);
        ASSERT_EQ(roep("genereer_rapport_command", rapport_invoer(pad.string())), "OK \"" + pad.string() + "\"");
        EXPECT_NE(eerste_pagina(pad).find(g.datum), std::string::npos) << eerste_pagina(pad);
    }
}

TEST_F(Dispatcher, AMissingResourceFolderFailsScanAndReport) {
    ASSERT_EQ(scan(), geslaagde_scan);
    auto oude = sessie_;
    // A shell without a resource folder; the old session is registered on it so that scan results
    // exist and the report gets as far as the resources.
    maak_shell(std::nullopt);
    shell_->state().registreer(oude);
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer((map_ / "r.pdf").string())),
              R"(ERR "resource_dir niet beschikbaar: resource folder not available")");
    EXPECT_EQ(scan(), R"(ERR "resource_dir niet beschikbaar: resource folder not available")");
}

// The log's folder is a regular file, so the line cannot be written; the report is answered as
// made and only standard error carries ZYL-BENCHMARK-001.
TEST_F(Dispatcher, ABenchmarkLogThatCannotBeWrittenDoesNotFailTheReport) {
    ASSERT_EQ(scan(), geslaagde_scan);
    schrijf(map_ / "blokkade", "x");
    instellingen_.rapport.benchmark_log = map_ / "blokkade" / "benchmark_log.jsonl";
    const std::string pad = (map_ / "r.pdf").string();
    ::testing::internal::CaptureStderr();
    const std::string antwoord = roep("genereer_rapport_command", rapport_invoer(pad));
    const std::string fout = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(antwoord, "OK \"" + pad + "\"");
    EXPECT_NE(fout.find("ZYL-BENCHMARK-001: benchmarklogregel schrijven mislukt: Not a directory (os error 20)\n"),
              std::string::npos);
}

// The extended scan stopped while it hashes a large document: the stop ends
// the document check, and the page gets the cancellation as for any stop.
zyl_test::TestRegel dpia_regel() {
    zyl_test::TestRegel d;
    d.id = "D1";
    d.artikel = "Art. 35 AVG";
    d.titel = "DPIA";
    d.check = "";
    d.scan_modus = "triveld_met_documentcontrole_alleen";
    d.boete = "categorie2";
    d.leden = zyl_test::document_koppeling("dpia");
    return d;
}

TEST_F(Dispatcher, AStopDuringADocumentCheckEndsTheScanWithTheCancellation) {
    const fs::path groot = map_ / "dpia.pdf";
    schrijf(groot, "");
    // A 64 GiB sparse file takes no disk space, yet hashing it reads all of its bytes.
    fs::resize_file(groot, std::uint64_t{64} << 30);  // sparse: hashing it whole takes minutes
    schrijf(map_ / "resources" / "zyl_triveld_ruleset_v1_0_7.json",
            ruleset({dpia_regel()}));
    const nlohmann::json contract = {
        {"a", true},
        {"b", false},
        {"scan_configuratie",
         {{"scan_modus", "triveld_met_documentcontrole"},
          {"deep_dive_documenten",
           {{{"document_type", "dpia"}, {"bestandsnaam", "dpia.pdf"}, {"bestandspad", groot.string()}}}}}}};
    // IN_ACCESS fires when the file is read, so the stop is sent only once the hash has started;
    // poll waits up to 10 s for that.
    const int gelezen = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(gelezen, groot.c_str(), IN_ACCESS), 0);

    // Held in a shared_ptr that the receiver owns, so the promise outlives a test body that an
    // assertion has ended.
    auto antwoord = std::make_shared<std::promise<std::string>>();
    auto f = antwoord->get_future();
    shell_->roep_aan("voer_scan_uit_command", nlohmann::json{{"invoer", {{"invoercontract", contract}}}},
                     [antwoord](bool gelukt, std::string json) { antwoord->set_value((gelukt ? "OK " : "ERR ") + json); });
    pollfd p{gelezen, POLLIN, 0};
    const bool wordt_gelezen = ::poll(&p, 1, 10'000) == 1;
    ::close(gelezen);
    ASSERT_TRUE(wordt_gelezen) << "the document is not being hashed";
    EXPECT_EQ(roep("stop_scan"), "OK null");
    // Ten seconds is far less than hashing 64 GiB takes, so a ready answer shows that the stop
    // ended the hash.
    ASSERT_EQ(f.wait_for(10s), std::future_status::ready) << "the hash went on after the stop";
    EXPECT_EQ(f.get(), R"(ERR "ZYL-SCAN-GEANNULEERD: scan onderbroken door gebruiker")");
    {
        std::lock_guard slot(m_);
        EXPECT_EQ(events_.size(), 2u);  // the two field rules before the document
    }
    // A stopped scan leaves no rule results.
    EXPECT_FALSE(sessie_->regel_resultaten.lees()->has_value());
}

// An application handle whose resource lookup throws, as a file-system
// lookup can.
class GooiendeApp final : public zyl::shell::AppHandle {
public:
    // Both the scan and the report ask for the resource folder, and both answers carry this
    // exception's text.
    std::expected<fs::path, std::string> resourcemap_pad() const override { throw std::runtime_error("schijf weg"); }
    void emit(std::string_view, std::string) override {}
};

// The call goes through bezorg_aanroep with this application handle; the scan task's exception
// becomes one answer, "Scan-taak onderbroken:" and the text.
TEST_F(Dispatcher, AScanTaskThatThrowsIsAnsweredOnceAndTheRuntimeGoesOn) {
    GooiendeApp app;
    auto eerste = std::make_shared<std::promise<std::string>>();
    auto f = eerste->get_future();
    zyl::shell::bezorg_aanroep(
        [this](zyl::shell::PaginaAanroep&& a) { return verwerk_opdracht(std::move(a), instellingen_); },
        "voer_scan_uit_command", nlohmann::json{{"invoer", {{"invoercontract", {{"a", true}}}}}},
        [eerste](bool gelukt, std::string json) { eerste->set_value((gelukt ? "OK " : "ERR ") + json); },
        zyl::shell::ShellContext{&app, &shell_->state(), &shell_->runtime()});
    ASSERT_EQ(f.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(f.get(), R"(ERR "Scan-taak onderbroken: schijf weg")");

    // A receiver that throws when it gets its answer is called once, and the
    // runtime still serves the calls after it.
    auto aanroepen = std::make_shared<std::atomic<int>>(0);
    auto gegooid = std::make_shared<std::promise<void>>();
    auto g = gegooid->get_future();
    shell_->roep_aan("voer_scan_uit_command", nlohmann::json{{"invoer", {{"invoercontract", {{"a", true}}}}}},
                     [aanroepen, gegooid](bool, std::string) {
                         if (++*aanroepen == 1) gegooid->set_value();
                         throw std::runtime_error("pagina weg");
                     });
    ASSERT_EQ(g.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(scan(), geslaagde_scan);
    EXPECT_EQ(roep("stop_scan"), "OK null");
    EXPECT_EQ(aanroepen->load(), 1);
}

// A task runtime that has no room for one more task.
class GeenTakenRuntime final : public zyl::shell::TaakRuntime {
public:
    // Both ways of starting work fail as if memory ran out.
    void start_taak(std::move_only_function<void()>) override { throw std::bad_alloc(); }
    void start_blokkerend(zyl::shell::BlokkerendWerk) override { throw std::bad_alloc(); }
};

// A command that throws is answered all the same, out of memory included,
// and the shell serves the calls after it: the exception would otherwise
// leave through the shell and end the process with every later call
// unanswered.
TEST_F(Dispatcher, ACommandThatThrowsIsAnsweredAndTheShellGoesOn) {
    instellingen_.controleer_update = []() -> std::expected<UpdateStatus, std::string> { throw std::bad_alloc(); };
    // The answer carries the exception's what() text; an exception that is not a std::exception
    // gives "unknown exception".
    EXPECT_EQ(roep("controleer_update"), R"(ERR "Opdracht onderbroken: std::bad_alloc")");
    instellingen_.controleer_update = []() -> std::expected<UpdateStatus, std::string> { throw 42; };
    EXPECT_EQ(roep("controleer_update"), R"(ERR "Opdracht onderbroken: unknown exception")");

    ASSERT_EQ(scan(), geslaagde_scan);
    GooiendeApp app;
    std::optional<std::string> antwoord;
    // The answer arrives before bezorg_aanroep returns, so antwoord is read at once without
    // waiting.
    zyl::shell::bezorg_aanroep(
        [this](zyl::shell::PaginaAanroep&& a) { return verwerk_opdracht(std::move(a), instellingen_); },
        "genereer_rapport_command", rapport_invoer((map_ / "r.pdf").string()),
        [&](bool gelukt, std::string json) { antwoord = (gelukt ? "OK " : "ERR ") + json; },
        zyl::shell::ShellContext{&app, &shell_->state(), &shell_->runtime()});
    EXPECT_EQ(antwoord, R"(ERR "Opdracht onderbroken: schijf weg")");
    // The failed lookup came before anything was written.
    EXPECT_FALSE(fs::exists(map_ / "r.pdf"));

    // A scan task that cannot be started is a task failure.
    GeenTakenRuntime geen_taken;
    antwoord.reset();
    zyl::shell::bezorg_aanroep(
        [this](zyl::shell::PaginaAanroep&& a) { return verwerk_opdracht(std::move(a), instellingen_); },
        "voer_scan_uit_command", nlohmann::json{{"invoer", {{"invoercontract", {{"a", true}}}}}},
        [&](bool gelukt, std::string json) { antwoord = (gelukt ? "OK " : "ERR ") + json; },
        zyl::shell::ShellContext{&shell_->app(), &shell_->state(), &geen_taken});
    // A scan task that cannot start is answered as a task failure, not as a command failure.
    EXPECT_EQ(antwoord, R"(ERR "Scan-taak onderbroken: std::bad_alloc")");

    // The shell still answers both commands after these failures.
    EXPECT_EQ(roep("stop_scan"), "OK null");
    EXPECT_EQ(roep("genereer_rapport_command", rapport_invoer((map_ / "r.pdf").string())),
              "OK \"" + (map_ / "r.pdf").string() + "\"");
}

// A benchmark log that is no regular file is refused at once, and the report
// is answered as made: a FIFO without a reader would keep the open waiting
// for ever (and every call behind it), one with a reader would take the line.
TEST_F(Dispatcher, ABenchmarkLogThatIsNoRegularFileIsRefusedAndTheReportIsMade) {
    ASSERT_EQ(scan(), geslaagde_scan);
    const fs::path fifo = map_ / "benchmark_log.jsonl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string pad = (map_ / "r.pdf").string();
    const std::string voor = "ZYL-BENCHMARK-001: benchmarklogregel schrijven mislukt: ";
    const struct {
        const char* naam;
        fs::path log;
        bool met_lezer;
        std::string melding;
    } gevallen[] = {
        {"FIFO", fifo, false, voor + "path names a FIFO, not a regular file\n"},
        {"FIFO with a reader", fifo, true, voor + "path names a FIFO, not a regular file\n"},
        {"device", "/dev/null", false, voor + "path names a character device, not a regular file\n"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Each case points the log at a path that is no regular file; the report itself goes to
        // r.pdf.
        instellingen_.rapport.benchmark_log = g.log;
        // With a reader open, a write into the FIFO would succeed, so this case shows that the
        // path's kind is refused before any open for writing.
        const int lezer = g.met_lezer ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        ::testing::internal::CaptureStderr();
        const std::string antwoord = rapport_binnen_grens(pad, fifo);
        const std::string fout = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(antwoord, "OK \"" + pad + "\"");
        EXPECT_NE(fout.find(g.melding), std::string::npos) << fout;
        if (lezer >= 0) {
            char buf[64];
            // With no writer, read gives 0 or -1 with EAGAIN, never bytes.
            EXPECT_LE(::read(lezer, buf, sizeof buf), 0) << "the line went into the FIFO";
            ::close(lezer);
        }
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

TEST(RapportCommand, HelpersForDateUserAndFindings) {
    using namespace std::chrono;
    const auto t = sys_days{March / 5 / 2026} + 14h + 7min + 9s;
    using scan_engine_tv::Tijdstip;
    // datum writes UTC as +00:00 and the fraction in 3, 6 or 9 digits: 5 µs gives .000005.
    EXPECT_EQ(datum(Tijdstip::van(t)), "2026-03-05T14:07:09+00:00");
    EXPECT_EQ(datum(Tijdstip::van(t + 250ms)), "2026-03-05T14:07:09.250+00:00");
    EXPECT_EQ(datum(Tijdstip::van(t + 123456700ns)), "2026-03-05T14:07:09.123456700+00:00");
    EXPECT_EQ(datum(Tijdstip::van(t + 5us)), "2026-03-05T14:07:09.000005+00:00");

    // Entries without a string rule_id ("los", rule_id 5) are skipped, and the second R1 replaces
    // the first, leaving two entries; an aanbeveling that is no string (7) becomes empty.
    const auto toelichtingen = bouw_regel_toelichtingen(nlohmann::json::parse(
        R"([{"rule_id":"R1","toelichting":"oud"},{"rule_id":"R1","toelichting":"nieuw","aanbeveling":7},)"
        R"({"rule_id":5,"toelichting":"x"},"los",{"rule_id":"R2","aanbeveling":"doe iets"}])"));
    EXPECT_EQ(toelichtingen.size(), 2u);
    const auto b = bouw_rapport_rij({"Titel", "R1", "Art. 5", scan_engine_tv::RegelStatus::Deels,
                                     scan_engine_tv::RisicoNiveau::Hoog},
                                    toelichtingen);
    EXPECT_EQ(b, (report_generator::RapportBevinding{"Art. 5", "Titel", "deels", "hoog", "nieuw", ""}));
    // The rule id is matched exactly: "r1" finds no explanation.
    const auto onbekend = bouw_rapport_rij({"T", "r1", "A", scan_engine_tv::RegelStatus::Goed,
                                            scan_engine_tv::RisicoNiveau::Laag},
                                           toelichtingen);
    EXPECT_EQ(onbekend.toelichting, "");
    EXPECT_EQ(onbekend.status, "goed");
    EXPECT_EQ(onbekend.risico, "laag");
}

TEST(RapportCommand, TheUserComesFromUserThenUsername) {
    struct Omgeving {
        const char* user;
        const char* username;
        const char* verwacht;
    };
    // Copied below because a later setenv or unsetenv may invalidate the pointers getenv returned.
    const char* oud_user = std::getenv("USER");
    const char* oud_username = std::getenv("USERNAME");
    const std::string bewaar_user = oud_user ? oud_user : "";
    const std::string bewaar_username = oud_username ? oud_username : "";
    // USER wins over USERNAME and "Onbekend" is the last resort; an empty USER is used as it
    // stands, but a USER that is not UTF-8 ("\xff") is passed over for USERNAME.
    for (const Omgeving& o : {Omgeving{"anna", "bert", "anna"}, Omgeving{nullptr, "bert", "bert"},
                              Omgeving{nullptr, nullptr, "Onbekend"}, Omgeving{"", "bert", ""},
                              Omgeving{"\xff", "bert", "bert"}}) {
        o.user ? ::setenv("USER", o.user, 1) : ::unsetenv("USER");
        o.username ? ::setenv("USERNAME", o.username, 1) : ::unsetenv("USERNAME");
        EXPECT_EQ(uitgevoerd_door(), o.verwacht);
    }
    oud_user ? ::setenv("USER", bewaar_user.c_str(), 1) : ::unsetenv("USER");
    oud_username ? ::setenv("USERNAME", bewaar_username.c_str(), 1) : ::unsetenv("USERNAME");
}

}  // namespace
