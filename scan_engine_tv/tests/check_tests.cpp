// Check expressions: every form against one contract, the errors with their
// texts, the date window under a fixed clock, and the date helpers.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>

#include "json/lezer.hpp"
#include "scan_engine_tv/check.hpp"
#include "scan_engine_tv/tijd.hpp"
#include "test_hulp.hpp"

namespace {

using namespace std::chrono;
using nlohmann::json;
using scan_engine_tv::Tijdstip;

// Parses with the project's own reader. A parse failure is recorded without stopping the test, and
// null is returned, so every path then reads as null.
json lees(const std::string& tekst) {
    auto w = zyl::json::lees_waarde_uit_tekst(tekst);
    // The streamed message is built only when the expectation fails, that is, when w holds an
    // error, so error() is read only then.
    EXPECT_TRUE(w) << w.error().tekst();
    return w ? *w : json();
}

// "Now" in these tests: 2026-03-31T12:00:00Z.
sys_time<nanoseconds> vast_nu() { return sys_days{year{2026} / 3 / 31} + 12h; }
// Tijdstip::van splits the fixed instant into whole seconds and a nanosecond rest, here 0, so
// every case in these tables sees the same "now".
const scan_engine_tv::Klok vaste_klok = [] { return Tijdstip::van(vast_nu()); };

// Each field serves particular cases. heel is 2.0 and aantal is 2, to tell the double from the
// integer by their text. quote holds a quoted string. dataopslag has ovk null in one item. The
// empty key holding an empty key serves the empty-path cases.
const char* const contract_tekst = R"({
  "organisatie": {"verwerkingen_buiten_eer": true, "naam": "Acme", "leeg": "", "quote": "\"ja\"",
                  "aantal": 2, "min": -3, "f": 1.5, "heel": 2.0, "exp": 1e2, "klein": 1e-7, "n": null,
                  "lijst": [1], "obj": {}, "s_true": "true", "nee": "nee", "spatie": "a b"},
  "dataopslag": [
    {"systeem_naam": "CRM", "encryptie_at_rest": true, "land": "nl", "ovk": true},
    {"systeem_naam": "HR", "encryptie_at_rest": true, "land": "de", "ovk": null}
  ],
  "leeg_opslag": [],
  "null_opslag": [{"encryptie_at_rest": null}],
  "tekst_opslag": "CRM",
  "strings": ["a"],
  "datum": {"alleen_dag": "2025-01-15", "recent": "2026-01-15T00:00:00Z", "oud": "2024-01-15T00:00:00Z",
            "grens": "2025-03-31T12:00:00Z", "net_voor": "2025-03-31T11:59:59.999999999Z",
            "offset": "2025-03-31T13:00:00+01:00", "nu": "2026-03-31T12:00:00Z", "bool": true,
            "feb": "2026-02-28T12:00:00Z", "feb_voor": "2026-02-28T11:59:59Z"},
  "a": true,
  "": {"": "leeg pad"}
})";

struct Geval {
    const char* expressie;
    std::string verwacht;  // "true", "false" or "ERR <variant>(<text>)"
    // The value put in for {verwerkingsregister_actualiteit_maanden}; the other cases leave it at
    // 12.
    std::uint32_t maanden = 12;
};

// Folds the result into one string so that EXPECT_EQ shows a failure in a single line. An error
// becomes "ERR <kind>(<message>)", for example "ERR OngekendeSyntax(a != true)".
std::string uitkomst(const std::expected<bool, scan_engine_tv::ScanFout>& r) {
    if (r) return *r ? "true" : "false";
    return "ERR " + std::string(r.error().naam()) + "(" + r.error().bericht + ")";
}

TEST(EvalueerCheck, EveryFormAgainstTheContract) {
    const json contract = lees(contract_tekst);
    // Values compare by their text. So the literal "Acme" with quotes fails against the name while
    // the quoted field matches "ja". The integer 2 and the double 2.0 differ, and a list or object
    // never equals its written form.
    const Geval gevallen[] = {
        // equality: values compare by their text
        {"organisatie.verwerkingen_buiten_eer == true", "true"},
        {"organisatie.s_true == true", "true"},
        {"organisatie.ontbreekt == true", "false"},
        {"organisatie.ontbreekt == null", "true"},
        {"organisatie.n == null", "true"},
        {"organisatie.naam == \"Acme\"", "false"},
        {"organisatie.quote == \"ja\"", "true"},
        {"organisatie.naam == Acme", "true"},
        {"organisatie.naam == acme", "false"},
        {"organisatie.spatie ==   a b  ", "true"},
        {"  organisatie.naam == Acme \n", "true"},
        {"organisatie.aantal == 2", "true"},
        {"organisatie.aantal == 2.0", "false"},
        {"organisatie.min == -3", "true"},
        {"organisatie.f == 1.5", "true"},
        {"organisatie.heel == 2.0", "true"},
        {"organisatie.heel == 2", "false"},
        {"organisatie.exp == 100.0", "true"},
        {"organisatie.klein == 1e-7", "true"},
        {"organisatie.lijst == [1]", "false"},
        {"organisatie.obj == {}", "false"},
        {"organisatie.leeg == ", "ERR OngekendeSyntax(organisatie.leeg ==)"},  // trimmed first: " == " is gone
        {" == leeg pad", "ERR OngekendeSyntax(== leeg pad)"},
        {".  == leeg pad", "true"},  // path "." is two empty keys
        {"organisatie.naam == Acme != x", "false"},  // both separators: an equality with literal "Acme != x"
        {"dataopslag.0.systeem_naam == CRM", "false"},  // arrays are not indexed
        // inequality
        {"organisatie.ontbreekt != ja", "true"},
        {"organisatie.ontbreekt != null", "false"},
        {"organisatie.nee != nee", "false"},
        {"organisatie.lijst != [1]", "true"},
        // membership
        {"organisatie.nee in [ja, nee]", "true"},
        {"organisatie.nee in [ja,nee]", "true"},
        {"organisatie.verwerkingen_buiten_eer in [true, false]", "true"},
        {"organisatie.aantal in [1, 2]", "false"},
        {"organisatie.ontbreekt in [x, null]", "true"},
        {"organisatie.leeg in []", "true"},
        {"organisatie.leeg in [a,,b]", "true"},
        {"organisatie.nee in [ja, nee", "true"},
        {"organisatie.nee in [ja, nee]]]", "true"},
        {"organisatie.naam in [acme]", "false"},
        // conjunction: two operands, the left an equality
        {"a == true AND organisatie.nee == nee", "true"},
        {"a == false AND organisatie.nee == nee", "false"},
        {"a == true AND organisatie.nee == ja", "false"},
        {"a == 1 AND b == 2 AND c == 3", "false"},
        {"a == true AND organisatie.naam == Acme AND x == 1", "false"},  // literal "Acme AND x == 1"
        {"a == true AND b != 2", "ERR OngekendeSyntax(b != 2)"},
        {"a == false AND b != 2", "false"},
        {"a != false AND b == 2", "ERR OngekendeSyntax(a != false)"},
        {"a in [true] AND x == 1", "ERR OngekendeSyntax(a in [true])"},
        // for-each
        {"voor elk item in dataopslag: encryptie_at_rest == true", "true"},
        {"voor elk item in dataopslag: land in [nl, de]", "true"},
        {"voor elk item in dataopslag: land in [nl]", "false"},
        {"voor elk item in dataopslag: ovk != false", "true"},
        {"voor elk item in dataopslag: ovk == true", "false"},
        {"voor elk item in dataopslag: systeem_naam == CRM == x", "false"},
        {"voor elk item in dataopslag: a == true", "false"},  // the outer root cannot be reached
        {"voor elk item in leeg_opslag: encryptie_at_rest == true", "true"},
        {"voor elk item in ontbreekt: encryptie_at_rest == true", "true"},
        {"voor elk item in null_opslag: encryptie_at_rest == true", "false"},
        {"voor elk item in tekst_opslag: x == 1", "ERR OngekendeSyntax(Veld tekst_opslag is geen array)"},
        {"voor elk item in organisatie: x == 1", "ERR OngekendeSyntax(Veld organisatie is geen array)"},
        {"voor elk item in dataopslag.categorie_gegevens: x == bsn", "true"},  // crosses an array: null
        {"voor elk item in strings: x == a", "false"},
        {"voor elk item in dataopslag: x binnen 3 maanden", "ERR OngekendeSyntax(x binnen 3 maanden)"},
        {"voor elk item in leeg_opslag: x binnen 3 maanden", "true"},
        {"voor elk item in dataopslag: a == 1 AND b == 2", "false"},  // read as one equality
        {"voor elk dataopslag: x == 1", "ERR OngekendeSyntax(voor elk dataopslag)"},
        {"voor elk item in dataopslag x == 1", "ERR OngekendeSyntax(voor elk item in dataopslag x == 1)"},
        {"Voor elk item in dataopslag: x == 1", "false"},  // capital V: an equality on an odd path
        // no form
        {"organisatie.naam = Acme", "ERR OngekendeSyntax(organisatie.naam = Acme)"},
        {"  ", "ERR OngekendeSyntax()"},
        {"datum.recent binnen 12 maanden", "ERR OngekendeSyntax(datum.recent binnen 12 maanden)"},
        {"a ==true", "ERR OngekendeSyntax(a ==true)"},
    };
    // SCOPED_TRACE adds the expression to any failure inside this iteration, so a failing row can
    // be told from its neighbours.
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.expressie);
        EXPECT_EQ(uitkomst(scan_engine_tv::evalueer_check(g.expressie, contract, g.maanden, vaste_klok)), g.verwacht);
    }
}

// The date form is accepted only as the right operand of a conjunction; alone it is a syntax
// error, as the first table shows. Under the fixed clock, 12 months back is 2025-03-31T12:00Z, and
// that bound itself counts as inside.
TEST(EvalueerCheck, DateWindowCountsCalendarMonthsBackFromNow) {
    const json contract = lees(contract_tekst);
    // Worked cases follow. 31 March 2026 minus one month clamps to 28 February, because 2026 is no
    // leap year, so 12:00 on the 28th is inside and 11:59:59 is not. 13:00+01:00 is 12:00 UTC,
    // exactly the bound. 4294967296 does not fit in 32 bits and is refused as syntax. Counts from
    // 2^31 up are refused by the month arithmetic. 2147483647 passes that check but reaches a year
    // below the earliest one, so it fails too.
    const Geval gevallen[] = {
        {"a == true AND datum.recent binnen 12 maanden", "true"},
        {"a == true AND datum.oud binnen 12 maanden", "false"},
        {"a == true AND datum.oud binnen 27 maanden", "true"},
        {"a == true AND datum.grens binnen 12 maanden", "true"},      // exactly at the bound
        {"a == true AND datum.net_voor binnen 12 maanden", "false"},  // a nanosecond before it
        {"a == true AND datum.offset binnen 12 maanden", "true"},     // 12:00 UTC: the offset is applied
        {"a == true AND datum.nu binnen 0 maanden", "true"},
        {"a == true AND datum.recent binnen 0 maanden", "false"},
        {"a == true AND datum.feb binnen 1 maanden", "true"},  // 31 March minus a month is 28 February
        {"a == true AND datum.feb_voor binnen 1 maanden", "false"},
        {"a == true AND datum.recent binnen +6 maanden", "true"},
        {"a == true AND datum.recent binnen 006 maanden", "true"},
        {"a == true AND datum.recent binnen 2 maandenlang", "false"},  // " maanden" only has to occur
        {"a == true AND datum.recent binnen {verwerkingsregister_actualiteit_maanden} maanden", "true", 12},
        {"a == true AND datum.recent binnen {verwerkingsregister_actualiteit_maanden} maanden", "false", 2},
        {"a == true AND datum.recent binnen {{ verwerkingsregister_actualiteit_maanden } maanden", "true", 12},
        {"a == true AND datum.recent binnen {x} maanden", "ERR OngekendeSyntax(Onbekende parameter: x)"},
        {"a == true AND datum.ontbreekt binnen {x} maanden", "ERR OngekendeSyntax(Onbekende parameter: x)"},
        {"a == true AND datum.recent binnen {verwerkingsregister_actualiteit_maanden maanden",
         "ERR OngekendeSyntax(Onbekende parameter: verwerkingsregister_actualiteit_maanden maanden)"},
        {"a == true AND datum.recent binnen twaalf maanden", "ERR OngekendeSyntax(datum.recent binnen twaalf maanden)"},
        {"a == true AND datum.recent binnen -1 maanden", "ERR OngekendeSyntax(datum.recent binnen -1 maanden)"},
        {"a == true AND datum.recent binnen + maanden", "ERR OngekendeSyntax(datum.recent binnen + maanden)"},
        {"a == true AND datum.recent binnen 4294967296 maanden",
         "ERR OngekendeSyntax(datum.recent binnen 4294967296 maanden)"},
        {"a == true AND datum.recent binnen 2147483648 maanden", "ERR OngekendeSyntax(Datumberekening mislukt)"},
        {"a == true AND datum.recent binnen 4294967295 maanden", "ERR OngekendeSyntax(Datumberekening mislukt)"},
        {"a == true AND datum.recent binnen 2147483647 maanden", "ERR OngekendeSyntax(Datumberekening mislukt)"},
        {"a == true AND datum.alleen_dag binnen 12 maanden",
         "ERR OngekendeSyntax(Geen geldige datum in veld datum.alleen_dag: 2025-01-15)"},
        {"a == true AND organisatie.naam binnen 12 maanden",
         "ERR OngekendeSyntax(Geen geldige datum in veld organisatie.naam: Acme)"},
        {"a == true AND datum.bool binnen 12 maanden", "false"},
        {"a == true AND datum.ontbreekt binnen 12 maanden", "false"},
        {"a == false AND datum.alleen_dag binnen 12 maanden", "false"},  // the right operand is not looked at
    };
    // Each case runs against the same contract and the same fixed clock, with its own month
    // parameter.
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.expressie);
        EXPECT_EQ(uitkomst(scan_engine_tv::evalueer_check(g.expressie, contract, g.maanden, vaste_klok)), g.verwacht);
    }
}

// A window that reaches hundreds of thousands of years back still compares:
// from the fixed "now" (2026-03-31T12:00Z) 3,170,042 months back is
// -262144-01-31T12:00Z, the last bound the arithmetic supports; one month more
// fails. 24,314 months back is 0000-01-31T12:00Z, just after the dates that
// the contract can hold.
TEST(EvalueerCheck, DateWindowReachesTheEarliestSupportedDate) {
    // A contract built in place. nul is the first instant of year 0, and grens, net_voor and
    // offset sit on and around the 24,314-month bound.
    const json c = {{"a", true}, {"d", "2020-01-01T00:00:00Z"}, {"nul", "0000-01-01T00:00:00+00:00"},
                    {"grens", "0000-01-31T12:00:00Z"}, {"net_voor", "0000-01-31T11:59:59.999Z"},
                    {"offset", "0000-01-31T13:00:00+01:00"}};
    // The month index is year × 12 + (month − 1) − count. From March 2026 (24,314), 24,314 months
    // give index 0, which is 0000-01-31. 3,170,042 give −3,145,728, which is exactly −262144 × 12,
    // so January −262144. One month more gives year −262145, below the limit. For nul, 24,315
    // gives index −1, which is −0001-12-31T12:00, so 0000-01-01 is then inside.
    const Geval gevallen[] = {
        {"a == true AND d binnen 417528 maanden", "true"},
        {"a == true AND d binnen 3170042 maanden", "true"},
        {"a == true AND nul binnen 3170042 maanden", "true"},
        {"a == true AND d binnen 3170043 maanden", "ERR OngekendeSyntax(Datumberekening mislukt)"},
        {"a == true AND d binnen {verwerkingsregister_actualiteit_maanden} maanden", "true", 3'170'042},
        {"a == true AND d binnen {verwerkingsregister_actualiteit_maanden} maanden",
         "ERR OngekendeSyntax(Datumberekening mislukt)", 3'170'043},
        {"a == true AND d binnen {verwerkingsregister_actualiteit_maanden} maanden",
         "ERR OngekendeSyntax(Datumberekening mislukt)", 4'294'967'295u},
        {"a == true AND grens binnen 24314 maanden", "true"},
        {"a == true AND net_voor binnen 24314 maanden", "false"},
        {"a == true AND offset binnen 24314 maanden", "true"},
        {"a == true AND nul binnen 24314 maanden", "false"},
        {"a == true AND nul binnen 24315 maanden", "true"},
    };
    // The month parameter matters only for the placeholder rows; the rest give their count
    // literally.
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.expressie);
        EXPECT_EQ(uitkomst(scan_engine_tv::evalueer_check(g.expressie, c, g.maanden, vaste_klok)), g.verwacht);
    }
}

// A clock that stands at `nu`.
scan_engine_tv::Klok klok_op(sys_seconds nu) {
    // Builds the instant from whole seconds with a zero fraction, so a "now" past 2262 never
    // passes through a nanosecond count.
    return [nu] { return Tijdstip{nu.time_since_epoch().count(), 0}; };
}

// "Now" past 2262-04-11, where a count of nanoseconds since 1970 ends: the
// window of a month reaches back from that year, so a date in 2030 lies
// far before it and one a day before "now" inside it.
TEST(EvalueerCheck, DateWindowHoldsAClockPastTheYear2262) {
    // ver lies after both clocks and still counts as inside even a 0-month window, since the
    // window has only a lower bound. d2262 is one day before the 2262 clock, inside a month, and
    // d9999 is one day before the 9999 clock.
    const json c = {{"a", true},
                    {"d2030", "2030-01-01T00:00:00Z"},
                    {"d2262", "2262-04-11T00:00:00Z"},
                    {"d9999", "9999-06-14T12:00:00Z"},
                    {"ver", "9999-12-31T23:59:59Z"}};
    // Each case carries its own clock, because "now" changes between rows.
    const struct {
        sys_seconds nu;
        const char* expressie;
        const char* verwacht;
    } gevallen[] = {
        {sys_days{year{2262} / 4 / 12}, "a == true AND d2030 binnen 1 maanden", "false"},
        {sys_days{year{2262} / 4 / 12}, "a == true AND d2262 binnen 1 maanden", "true"},
        {sys_days{year{2262} / 4 / 12}, "a == true AND ver binnen 0 maanden", "true"},
        {sys_days{year{9999} / 6 / 15} + 12h, "a == true AND d2030 binnen 1 maanden", "false"},
        {sys_days{year{9999} / 6 / 15} + 12h, "a == true AND d2262 binnen 1 maanden", "false"},
        {sys_days{year{9999} / 6 / 15} + 12h, "a == true AND d9999 binnen 1 maanden", "true"},
        {sys_days{year{9999} / 6 / 15} + 12h, "a == true AND d9999 binnen 0 maanden", "false"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.expressie);
        // The 12 passed as months plays no part, since every expression gives its count literally.
        EXPECT_EQ(uitkomst(scan_engine_tv::evalueer_check(g.expressie, c, 12, klok_op(g.nu))), g.verwacht);
    }
}

// No clock is passed, so the outcomes must hold for any present-day "now": ver lies after it and
// counts as inside a 0-month window, while the 1970 date is more than a month back.
TEST(EvalueerCheck, DateWindowUsesTheSystemClockByDefault) {
    const json c = {{"a", true}, {"ver", "9999-12-31T00:00:00Z"}, {"oud", "1970-01-01T00:00:00Z"}};
    EXPECT_EQ(uitkomst(scan_engine_tv::evalueer_check("a == true AND ver binnen 0 maanden", c, 12)), "true");
    EXPECT_EQ(uitkomst(scan_engine_tv::evalueer_check("a == true AND oud binnen 1 maanden", c, 12)), "false");
}

TEST(EvalueerCheck, SeparateFormsAndLookupsStandAlone) {
    const json contract = lees(contract_tekst);
    // Each single-form evaluator refuses the other forms, and its message is the expression text
    // itself.
    EXPECT_EQ(uitkomst(scan_engine_tv::evalueer_gelijk("a != true", contract)), "ERR OngekendeSyntax(a != true)");
    EXPECT_EQ(uitkomst(scan_engine_tv::evalueer_ongelijk("a == true", contract)), "ERR OngekendeSyntax(a == true)");
    EXPECT_EQ(uitkomst(scan_engine_tv::evalueer_in_lijst("a == true", contract)), "ERR OngekendeSyntax(a == true)");
    EXPECT_EQ(uitkomst(scan_engine_tv::evalueer_gelijk(" == leeg pad", json{{"", "leeg pad"}})), "true");  // path "": one empty key
    // zoek_veld returns the value at the path, a whole array included.
    EXPECT_EQ(scan_engine_tv::zoek_veld(contract, "dataopslag"), contract["dataopslag"]);
    EXPECT_EQ(scan_engine_tv::zoek_veld(contract, "organisatie.naam"), json("Acme"));
    // "." splits into two empty keys and so reaches contract[""][""].
    EXPECT_EQ(scan_engine_tv::zoek_veld(contract, "."), json("leeg pad"));
    // A key beyond a string value finds nothing, and the result is null, not an error.
    EXPECT_TRUE(scan_engine_tv::zoek_veld(contract, "organisatie.naam.x").is_null());
    EXPECT_TRUE(scan_engine_tv::zoek_veld(json(nullptr), "a").is_null());
    // Arrays are never indexed, not even by "0".
    EXPECT_TRUE(scan_engine_tv::zoek_veld(json::array({1}), "0").is_null());
    // A contract that is not an object: every path is null.
    EXPECT_EQ(uitkomst(scan_engine_tv::evalueer_check("a == null", json(nullptr), 12, vaste_klok)), "true");
}

// The value's text is compared exactly. The 64-bit extremes are spelled in full, false is lower
// case only, and doubles keep their written form ("0.1", "1.0"). A JSON string compares by its
// content, so the string "null" matches "null".
TEST(WaardeGelijkAan, ComparesByTheValueText) {
    EXPECT_TRUE(scan_engine_tv::waarde_gelijk_aan(json(nullptr), "null"));
    EXPECT_TRUE(scan_engine_tv::waarde_gelijk_aan(json(false), "false"));
    EXPECT_FALSE(scan_engine_tv::waarde_gelijk_aan(json(false), "False"));
    EXPECT_TRUE(scan_engine_tv::waarde_gelijk_aan(json(std::uint64_t{18446744073709551615u}), "18446744073709551615"));
    EXPECT_TRUE(scan_engine_tv::waarde_gelijk_aan(json(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808"));
    EXPECT_TRUE(scan_engine_tv::waarde_gelijk_aan(json(0.1), "0.1"));
    EXPECT_TRUE(scan_engine_tv::waarde_gelijk_aan(json(1.0), "1.0"));
    EXPECT_TRUE(scan_engine_tv::waarde_gelijk_aan(json("null"), "null"));
    EXPECT_FALSE(scan_engine_tv::waarde_gelijk_aan(json::object(), "{}"));
}

TEST(LeesDatumTijd, ReadsTheRelaxedRfc3339Form) {
    struct G {
        const char* tekst;
        const char* utc;  // nullptr: refused
    };
    // Each accepted text is written back in UTC with "+00:00". Worked cases: 10:30 at +23:59 lies
    // 23 h 59 min earlier, at 10:31 on the 14th. 10:30 at −01:30 is 12:00. The leap second
    // 23:59:60 rolls into the next year. One minute before year 0 prints as −0001. A fraction of
    // .5 prints as .500, and digits past the ninth are cut off.
    const G gevallen[] = {
        {"2024-01-15T10:30:00Z", "2024-01-15T10:30:00+00:00"},
        {"2024-01-15t10:30:00z", "2024-01-15T10:30:00+00:00"},
        {"2024-01-15 10:30:00Z", "2024-01-15T10:30:00+00:00"},
        {"2024-01-15T10:30:00 UTC", "2024-01-15T10:30:00+00:00"},
        {"2024-01-15T10:30:00uTc", "2024-01-15T10:30:00+00:00"},
        {"2024-01-15T10:30:00.123456+01:00", "2024-01-15T09:30:00.123456+00:00"},
        {"2024-01-15T10:30:00.5-01:30", "2024-01-15T12:00:00.500+00:00"},
        {"2024-01-15T10:30:00\u221201:00", "2024-01-15T11:30:00+00:00"},
        {"2024-01-15T10:30:00+0100", "2024-01-15T09:30:00+00:00"},
        {"2024-01-15T10:30:00+01 00", "2024-01-15T09:30:00+00:00"},
        {"2024-01-15T10:30:00+23:59", "2024-01-14T10:31:00+00:00"},
        {"2024-01-15T10:30:00-00:00", "2024-01-15T10:30:00+00:00"},
        {"2024-01-15T10:30:00Z \t", "2024-01-15T10:30:00+00:00"},
        {"2024-01-15T10:30:00.1234567891234Z", "2024-01-15T10:30:00.123456789+00:00"},
        {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00+00:00"},
        {"2016-12-31T23:59:60Z", "2017-01-01T00:00:00+00:00"},
        {"0000-01-01T00:00:00+00:01", "-0001-12-31T23:59:00+00:00"},
        {"2024-01-15", nullptr},
        {"2024-01-15T10:30:00", nullptr},
        {"2024-01-15T10:30Z", nullptr},
        {"2024-01-15T10:30:00.Z", nullptr},
        {"2024-01-15T10:30:00+24:00", nullptr},
        {"2024-01-15T10:30:00+01:60", nullptr},
        {"2024-01-15T10:30:00+01", nullptr},
        {"2024-01-15T10:30:00Zx", nullptr},
        {"2024-02-30T10:30:00Z", nullptr},
        {"2023-02-29T10:30:00Z", nullptr},
        {"2024-13-01T10:30:00Z", nullptr},
        {"2024-01-15T24:00:00Z", nullptr},
        {"gisteren", nullptr},
        {"", nullptr},
    };
    for (const G& g : gevallen) {
        SCOPED_TRACE(g.tekst);
        const auto t = scan_engine_tv::lees_datum_tijd(g.tekst);
        if (g.utc == nullptr) {
            // The message is built only if the expectation fails, which happens only when t holds
            // a value, so the dereference then shows the wrongly accepted instant.
            EXPECT_FALSE(t) << scan_engine_tv::utc_tekst(*t);
        } else {
            // ASSERT ends the whole test function, so the cases after a failed parse are not run.
            ASSERT_TRUE(t);
            EXPECT_EQ(scan_engine_tv::utc_tekst(*t), g.utc);
        }
    }
}

TEST(MaandenTerug, SameTimeOfDayOnTheSameOrLastDay) {
    struct G {
        const char* nu;
        std::uint32_t maanden;
        const char* verwacht;  // nullptr: out of range
    };
    // The time of day is kept, and the day is clamped to the target month's last day. So 31 March
    // 2024 minus one month gives 29 February, and in 2023 it gives the 28th. 417,517 months back
    // from January 2026 gives index 24,312 − 417,517 = −393,205. Divided downward by 12 that is
    // year −32768, with a rest of 11, so December. Years outside 0–9999 print with their sign.
    const G gevallen[] = {
        {"2024-03-31T10:00:00.25Z", 1, "2024-02-29T10:00:00.250+00:00"},
        {"2023-03-31T10:00:00Z", 1, "2023-02-28T10:00:00+00:00"},
        {"2024-05-31T23:59:59Z", 3, "2024-02-29T23:59:59+00:00"},
        {"2024-01-15T08:00:00Z", 12, "2023-01-15T08:00:00+00:00"},
        {"2024-01-10T08:00:00Z", 13, "2022-12-10T08:00:00+00:00"},
        {"2024-01-31T08:00:00Z", 0, "2024-01-31T08:00:00+00:00"},
        {"2026-01-01T00:00:00Z", 417'516, "-32767-01-01T00:00:00+00:00"},
        {"2026-01-01T00:00:00Z", 417'517, "-32768-12-01T00:00:00+00:00"},
        {"2026-01-01T00:00:00Z", 417'528, "-32768-01-01T00:00:00+00:00"},
        // Leap years of the proleptic calendar, far back: -100 is none, -262144 is one.
        {"2024-03-31T06:00:00Z", 25'489, "-0100-02-28T06:00:00+00:00"},
        {"2024-03-31T06:00:00Z", 3'170'017, "-262144-02-29T06:00:00+00:00"},
        // The earliest date the month arithmetic supports is -262144-01-01.
        {"2026-01-01T23:59:59.999999999Z", 3'170'040, "-262144-01-01T23:59:59.999999999+00:00"},
        {"2026-01-01T00:00:00Z", 3'170'041, nullptr},
        {"2026-01-31T00:00:00Z", 3'170'041, nullptr},
        {"2026-01-01T00:00:00Z", 2'147'483'647, nullptr},
        {"2026-01-01T00:00:00Z", 2'147'483'648u, nullptr},
        {"2026-01-01T00:00:00Z", 4'294'967'295u, nullptr},
    };
    for (const G& g : gevallen) {
        SCOPED_TRACE(std::string(g.nu) + " - " + std::to_string(g.maanden));
        const auto nu = scan_engine_tv::lees_datum_tijd(g.nu);
        // Every "now" in this table must itself parse; a typo here stops the test.
        ASSERT_TRUE(nu);
        const auto t = scan_engine_tv::maanden_terug(*nu, g.maanden);
        if (g.verwacht == nullptr) {
            EXPECT_FALSE(t);
        } else {
            ASSERT_TRUE(t);
            EXPECT_EQ(scan_engine_tv::utc_tekst(*t), g.verwacht);
        }
    }
}

TEST(UtcTekst, FractionWithThreeSixOrNineDigits) {
    // Negative seconds are split downward, so −1 is the last second of 1969 and not a negative
    // time of day.
    EXPECT_EQ(scan_engine_tv::utc_tekst({0, 0}), "1970-01-01T00:00:00+00:00");
    EXPECT_EQ(scan_engine_tv::utc_tekst({-1, 0}), "1969-12-31T23:59:59+00:00");
    // The fraction is trimmed in groups to 3, 6 or 9 digits, never fewer: 120 ms prints as .120,
    // and 123,456,700 ns needs all nine.
    EXPECT_EQ(scan_engine_tv::utc_tekst({1'700'000'000, 120'000'000}), "2023-11-14T22:13:20.120+00:00");
    EXPECT_EQ(scan_engine_tv::utc_tekst({1'700'000'000, 123'456'000}), "2023-11-14T22:13:20.123456+00:00");
    EXPECT_EQ(scan_engine_tv::utc_tekst({1'700'000'000, 123'456'700}), "2023-11-14T22:13:20.123456700+00:00");
    EXPECT_EQ(scan_engine_tv::utc_tekst({1'700'000'000, 1}), "2023-11-14T22:13:20.000000001+00:00");
    // A year above 9999 gets a '+' sign.
    EXPECT_EQ(scan_engine_tv::utc_tekst({253'402'300'800, 0}), "+10000-01-01T00:00:00+00:00");
    // van floors to whole seconds, so one nanosecond before 2000 keeps the previous second with
    // 999,999,999 ns, never a negative fraction.
    EXPECT_EQ(Tijdstip::van(sys_days{year{2000} / 1 / 1} - 1ns), (Tijdstip{946'684'799, 999'999'999}));
}

// A file's modification time can be any 64-bit second (tmpfs keeps one set
// with utimensat); the last partial day before the lowest one must not
// overflow when it is split into day and time of day.
TEST(UtcTekst, ExtremeSecondsOfAFileTime) {
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    // The lowest and highest 64-bit second counts still give a date and time, and min + 86,399
    // stays within its own day.
    EXPECT_EQ(scan_engine_tv::utc_tekst({min, 0}), "-292277022657-01-27T08:29:52+00:00");
    EXPECT_EQ(scan_engine_tv::utc_tekst({min + 86'399, 5}), "-292277022657-01-28T08:29:51.000000005+00:00");
    EXPECT_EQ(scan_engine_tv::utc_tekst({max, 0}), "+292277026596-12-04T15:30:07+00:00");
    // One month back from the lowest instant would fall below the earliest supported year, so the
    // result is empty.
    EXPECT_FALSE(scan_engine_tv::maanden_terug({min, 0}, 1));
    // The month arithmetic reaches back from any instant, down to its
    // earliest supported date.
    const auto maand_eerder = scan_engine_tv::maanden_terug({max, 0}, 1);
    ASSERT_TRUE(maand_eerder);
    // From the highest instant, a month back keeps day 4 and the time of day, only the month drops
    // from December to November.
    EXPECT_EQ(scan_engine_tv::utc_tekst(*maand_eerder), "+292277026596-11-04T15:30:07+00:00");
}

}  // namespace
