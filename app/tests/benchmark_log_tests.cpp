// The benchmark log line: keys and values, the local time form, appending,
// the incomplete session, and a log that cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "app/commands/benchmark_log.hpp"
#include "test_support/omgeving.hpp"
#include "test_support/tijdelijke_map.hpp"

namespace {

using namespace zyl::app;
using scan_engine_tv::Tijdstip;
using zyl_test::Tijdzone;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// All moments are offsets from this zero point, so each expected duration is just the difference
// of two offsets.
const Moment t0{};

// Stores the scan's four moments under the session's current huidige_scan value: rule-set loading
// from 0 to 1.5 s, evaluation ending at 4.999999 s, scoring ending at 5.007 s.
void vul(ScanSessie& s, nlohmann::json contract) {
    sla_tijden_en_invoer_op(s, s.huidige_scan.load(), t0, t0 + 1500ms, t0 + 4999999us, t0 + 5s + 7ms,
                            std::move(contract));
}

// Traced: loading 1500 - 0 = 1500; evaluation 4999.999 - 1500 = 3499.999 gives 3499, so
// milliseconds are cut off, not rounded; scoring 5007 - 4999.999 = 7.001 gives 7; PDF 10250 -
// 10000 = 250; total from t0 to 10.25 s gives 10250. The item and document counts are the array
// sizes 2 and 3, and 13:07:09 UTC in March shows as 14:07:09+01:00.
TEST(BenchmarkLog, LineHasTheNineKeysInByteOrder) {
    Tijdzone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    const auto nu = Tijdstip::van(std::chrono::sys_days{std::chrono::March / 5 / 2026} + 13h + 7min + 9s);
    const nlohmann::json contract = {{"dataopslag", {{{"naam", "a"}}, {{"naam", "b"}}}},
                                     {"scan_configuratie", {{"scan_modus", "triveld"}, {"deep_dive_documenten", {1, 2, 3}}}}};
    EXPECT_EQ(bouw_benchmarkregel(t0, t0 + 1500ms, t0 + 4999999us, t0 + 5s + 7ms, contract, t0 + 10s, t0 + 10s + 250ms, nu),
              R"({"aantal_dataopslag_items":2,"aantal_documenten":3,"fase_pdf_generatie_ms":250,)"
              R"("fase_regelset_evaluatie_ms":3499,"fase_risicoscoring_ms":7,"fase_ruleset_laden_ms":1500,)"
              R"("scan_modus":"triveld","tijdstip":"2026-03-05T14:07:09+01:00","totaal_scan_ms":10250})");
    // Without scan_configuratie, and a duration whose end lies before its start.
    EXPECT_EQ(bouw_benchmarkregel(t0 + 2s, t0 + 1s, t0 + 1s, t0 + 1s, nlohmann::json{{"dataopslag", "x"}}, t0, t0, nu),
              R"({"aantal_dataopslag_items":0,"aantal_documenten":0,"fase_pdf_generatie_ms":0,)"
              R"("fase_regelset_evaluatie_ms":0,"fase_risicoscoring_ms":0,"fase_ruleset_laden_ms":0,)"
              R"("scan_modus":"","tijdstip":"2026-03-05T14:07:09+01:00","totaal_scan_ms":0})");
}

// The fraction takes 3, 6 or 9 digits, as many as the value needs: 120 ms stays "120", not "12".
// The POSIX zone "<-0330>3:30" lies 3.5 hours west, so 12:07 UTC becomes 08:37 at -03:30, and UTC
// shows as +00:00.
TEST(BenchmarkLog, LocalTimeHasItsOffsetAndTheFewestFractionDigits) {
    Tijdzone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    const auto zomer = std::chrono::sys_days{std::chrono::July / 5 / 2026} + 12h + 7min + 9s;
    // July falls in summer time, so 12:07:09 UTC shows as 14:07:09+02:00.
    EXPECT_EQ(lokale_tijd_rfc3339(Tijdstip::van(zomer + 123456700ns)), "2026-07-05T14:07:09.123456700+02:00");
    EXPECT_EQ(lokale_tijd_rfc3339(Tijdstip::van(zomer + 123456us)), "2026-07-05T14:07:09.123456+02:00");
    EXPECT_EQ(lokale_tijd_rfc3339(Tijdstip::van(zomer + 120ms)), "2026-07-05T14:07:09.120+02:00");
    Tijdzone utc("UTC0");
    EXPECT_EQ(lokale_tijd_rfc3339(Tijdstip::van(zomer)), "2026-07-05T12:07:09+00:00");
    Tijdzone west("<-0330>3:30");
    EXPECT_EQ(lokale_tijd_rfc3339(Tijdstip::van(zomer)), "2026-07-05T08:37:09-03:30");
}

// A moment past 2262-04-11, where a count of nanoseconds since 1970 ends.
TEST(BenchmarkLog, LocalTimeHoldsYearsPastTheEndOfNanosecondCounts) {
    using namespace std::chrono;
    Tijdzone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    const auto seconden = [](sys_seconds s) { return s.time_since_epoch().count(); };
    // Tijdstip is built from whole seconds and a nanosecond part, so the moment never passes
    // through a count of nanoseconds. Midnight UTC on 2262-04-12 is 02:00 in summer time; 22:59:59
    // UTC on the last day of 9999 is 23:59:59 at +01:00, and 250000000 ns shows as .250.
    EXPECT_EQ(lokale_tijd_rfc3339(Tijdstip{seconden(sys_days{year{2262} / 4 / 12}), 0}), "2262-04-12T02:00:00+02:00");
    EXPECT_EQ(lokale_tijd_rfc3339(Tijdstip{seconden(sys_days{year{9999} / 12 / 31} + 22h + 59min + 59s), 250'000'000}),
              "9999-12-31T23:59:59.250+01:00");
}

class LogMap : public ::testing::Test {
protected:
    std::vector<std::string> regels(const fs::path& pad) {
        std::ifstream in(pad);
        std::vector<std::string> uit;
        for (std::string r; std::getline(in, r);) uit.push_back(r);
        return uit;
    }
    // Declared before map_, so it is built first and map_ can take its path.
    const zyl_test::TijdelijkeMap tijdelijk_{"zyl-benchmark"};
    const fs::path map_ = tijdelijk_.pad();
};

// The first line's PDF phase runs from 6 s to 7 s (1000 ms), the second's from 8 s to 8.005 s (5
// ms); the total runs from t0 to 8.005 s (8005 ms), and loading keeps its 1500 ms from vul. The
// last byte check shows that the final line also ends in a newline.
TEST_F(LogMap, CreatesTheFolderAndAppendsOneLinePerReport) {
    const fs::path pad = map_ / "benchmark_testdata" / "benchmark_log.jsonl";
    ScanSessie s;
    vul(s, nlohmann::json::object());
    ASSERT_TRUE(schrijf_benchmarkregel(s, t0 + 6s, t0 + 7s, pad));
    ASSERT_TRUE(schrijf_benchmarkregel(s, t0 + 8s, t0 + 8s + 5ms, pad));
    const auto lijnen = regels(pad);
    ASSERT_EQ(lijnen.size(), 2u);
    EXPECT_NE(lijnen[0].find(R"("fase_pdf_generatie_ms":1000,)"), std::string::npos);
    EXPECT_NE(lijnen[1].find(R"("fase_pdf_generatie_ms":5,)"), std::string::npos);
    EXPECT_NE(lijnen[1].find(R"("totaal_scan_ms":8005})"), std::string::npos);
    EXPECT_NE(lijnen[1].find(R"("fase_ruleset_laden_ms":1500,)"), std::string::npos);
    std::ifstream ruw(pad, std::ios::binary);
    const std::string alles((std::istreambuf_iterator<char>(ruw)), {});
    EXPECT_EQ(alles.back(), '\n');
}

// A fresh session has none of its moments, and a session whose scoring_klaar slot was left
// poisoned by a throwing edit cannot be read; both count as success yet leave no file at all, not
// even an empty one.
TEST_F(LogMap, AnIncompleteSessionWritesNothing) {
    const fs::path pad = map_ / "log.jsonl";
    ScanSessie leeg;
    EXPECT_TRUE(schrijf_benchmarkregel(leeg, t0, t0, pad));
    ScanSessie vergiftigd;
    vul(vergiftigd, nlohmann::json::object());
    EXPECT_THROW(vergiftigd.scoring_klaar.bewerk([](auto&, bool) { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_TRUE(schrijf_benchmarkregel(vergiftigd, t0, t0, pad));
    EXPECT_FALSE(fs::exists(pad));
}

// A regular file used as the log's folder gives ENOTDIR (20), a folder used as the log file EISDIR
// (21), each in the "(os error N)" form.
TEST_F(LogMap, ALogThatCannotBeOpenedGivesTheIoError) {
    fs::create_directories(map_);
    std::ofstream(map_ / "bestand") << "geen map";
    ScanSessie s;
    vul(s, nlohmann::json::object());
    const auto r = schrijf_benchmarkregel(s, t0, t0, map_ / "bestand" / "benchmark_log.jsonl");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Not a directory (os error 20)");
    fs::create_directories(map_ / "als_map.jsonl");
    EXPECT_EQ(schrijf_benchmarkregel(s, t0, t0, map_ / "als_map.jsonl").error(), "Is a directory (os error 21)");
}

TEST(BenchmarkLog, TheBuiltInPathIsAbsoluteAndNamedAsAgreed) {
    const fs::path pad = benchmark_log_pad();
    EXPECT_TRUE(pad.is_absolute());
    EXPECT_EQ(pad.filename(), "benchmark_log.jsonl");
    EXPECT_EQ(pad.parent_path().filename(), "benchmark_testdata");
}

}  // namespace
