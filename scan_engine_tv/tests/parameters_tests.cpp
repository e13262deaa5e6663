// The parameters file: decoding in both forms, every fault text with its
// position (as the reference reader gives them), and file errors.
#include <gtest/gtest.h>

#include <string>

#include "json/record.hpp"
#include "scan_engine_tv/parameters.hpp"
#include "test_hulp.hpp"

namespace {

using scan_engine_tv::ScanFout;

// Success and failure are folded into one text, so a single EXPECT_EQ compares either outcome and
// shows both sides when they differ.
struct Geval {
    const char* naam;
    std::string tekst;
    std::string verwacht;  // "OK <compact JSON>" or "ERR <text>"
};

// Every valid input must re-encode to this same compact object, so extra keys, escapes and the
// array form leave nothing behind in the result.
constexpr const char* geldig_ok =
    "OK {\"parameters\":{\"verwerkingsregister_actualiteit_maanden\":{\"waarde\":12},\"ruleset_actualiteit_dagen\":{\"waarde\":30}}}";

std::string met_maanden(const std::string& waarde) {
    return "{\"parameters\":{\"verwerkingsregister_actualiteit_maanden\":{\"waarde\":" + waarde +
           "},\"ruleset_actualiteit_dagen\":{\"waarde\":30}}}";
}

// The array form fills fields by position: [[[12],[30]]] is Parameters holding ParameterWaarden
// holding two ParameterEntry of one u32 each; met_maanden("12") is 114 characters long, so the
// extra " {}" puts its '{' at column 116, and the unclosed text stops at column 113.
const Geval gevallen[] = {
    {"object form", met_maanden("12"), geldig_ok},
    {"white space after the value", met_maanden("12") + " \n\t\r", geldig_ok},
    {"array form throughout", "[[[12],[30]]]", geldig_ok},
    {"extra keys at every level are skipped",
     "{\"x\":{\"a\":[1,{\"b\":null}]},\"parameters\":{\"extra\":true,\"verwerkingsregister_actualiteit_maanden\":"
     "{\"waarde\":12,\"z\":\"q\"},\"ruleset_actualiteit_dagen\":{\"waarde\":30}}}",
     geldig_ok},
    {"escaped letter in the key",
     "{\"parameters\":{\"verwerkingsregister_actualiteit_maanden\":{\"w\\u0061arde\":12},\"ruleset_actualiteit_dagen\":{\"waarde\":30}}}",
     geldig_ok},
    {"largest u32",
     "{\"parameters\":{\"verwerkingsregister_actualiteit_maanden\":{\"waarde\":4294967295},\"ruleset_actualiteit_dagen\":{\"waarde\":0}}}",
     "OK {\"parameters\":{\"verwerkingsregister_actualiteit_maanden\":{\"waarde\":4294967295},\"ruleset_actualiteit_dagen\":{\"waarde\":0}}}"},
    {"empty file", "", "ERR EOF while parsing a value at line 1 column 0"},
    {"only white space", "   ", "ERR EOF while parsing a value at line 1 column 3"},
    {"byte-order mark", "\xEF\xBB\xBF{}", "ERR expected value at line 1 column 1"},
    {"a second value", met_maanden("12") + " {}", "ERR trailing characters at line 1 column 116"},
    {"4294967296", met_maanden("4294967296"), "ERR invalid value: integer `4294967296`, expected u32 at line 1 column 77"},
    {"-1", met_maanden("-1"), "ERR invalid value: integer `-1`, expected u32 at line 1 column 69"},
    {"12.0", met_maanden("12.0"), "ERR invalid type: floating point `12`, expected u32 at line 1 column 71"},
    {"1e2", met_maanden("1e2"), "ERR invalid type: floating point `100`, expected u32 at line 1 column 70"},
    // Halfway between two shortest texts: named by the one farther from zero.
    {"0.007814407348632812", met_maanden("0.007814407348632812"),
     "ERR invalid type: floating point `0.007814407348632813`, expected u32 at line 1 column 87"},
    {"string 12", met_maanden("\"12\""), "ERR invalid type: string \"12\", expected u32 at line 1 column 71"},
    {"null", met_maanden("null"), "ERR invalid type: null, expected u32 at line 1 column 71"},
    {"duplicate waarde, equal values",
     "{\"parameters\":{\"verwerkingsregister_actualiteit_maanden\":{\"waarde\":12,\"waarde\":12},\"ruleset_actualiteit_dagen\":{\"waarde\":30}}}",
     "ERR duplicate field `waarde` at line 1 column 78"},
    {"ruleset_actualiteit_dagen missing",
     "{\"parameters\":{\"verwerkingsregister_actualiteit_maanden\":{\"waarde\":12}}}",
     "ERR missing field `ruleset_actualiteit_dagen` at line 1 column 71"},
    {"both missing: the first is named", "{\"parameters\":{}}",
     "ERR missing field `verwerkingsregister_actualiteit_maanden` at line 1 column 16"},
    {"entry not a record",
     "{\"parameters\":{\"verwerkingsregister_actualiteit_maanden\":12,\"ruleset_actualiteit_dagen\":{\"waarde\":30}}}",
     "ERR invalid type: integer `12`, expected struct ParameterEntry at line 1 column 59"},
    {"top level null", "null", "ERR invalid type: null, expected struct Parameters at line 1 column 4"},
    {"array of two ParameterWaarden", "[[[12],[30]],[[12],[30]]]", "ERR trailing characters at line 1 column 14"},
    {"trailing comma in the array form", "[[[12],[30]],]", "ERR trailing comma at line 1 column 14"},
    {"ParameterWaarden with one element", "[[[12]]]",
     "ERR invalid length 1, expected struct ParameterWaarden with 2 elements at line 1 column 7"},
    {"empty Parameters array", "[]", "ERR invalid length 0, expected struct Parameters with 1 element at line 1 column 2"},
    {"ParameterEntry with two elements", "[[[12,13],[30]]]", "ERR trailing characters at line 1 column 7"},
    {"unclosed",
     "{\"parameters\":{\"verwerkingsregister_actualiteit_maanden\":{\"waarde\":12},\"ruleset_actualiteit_dagen\":{\"waarde\":30}}",
     "ERR EOF while parsing an object at line 1 column 113"},
};

TEST(LeesParameters, DecodesBothFormsAndGivesEachFaultTextWithItsPosition) {
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        const auto r = scan_engine_tv::lees_parameters(g.tekst);
        // Success is checked by encoding the result back to text, which fixes the field order, the
        // nesting and that the values come out as numbers.
        EXPECT_EQ(r ? "OK " + zyl::json::naar_json_tekst(*r) : "ERR " + r.error(), g.verwacht);
    }
}

TEST(LeesParameters, InnerRecordsDecodeOnTheirOwn) {
    // The two entries use different forms, the first an object and the second an array, and still
    // decode as one list.
    const auto waarden = scan_engine_tv::lees_parameter_waarden("[{\"waarde\":3},[4]]");
    ASSERT_TRUE(waarden) << waarden.error();
    EXPECT_EQ(waarden->verwerkingsregister_actualiteit_maanden.waarde, 3u);
    EXPECT_EQ(waarden->ruleset_actualiteit_dagen.waarde, 4u);
    // `{"waarde":` is ten characters, so `true` fills columns 11–14 and the fault is reported at
    // 14.
    const auto entry = scan_engine_tv::lees_parameter_entry("{\"waarde\":true}");
    ASSERT_FALSE(entry);
    EXPECT_EQ(entry.error(), "invalid type: boolean `true`, expected u32 at line 1 column 14");
}

TEST(LaadParameters, GivesTheMonthsAndDaysOrAParametersLaadfout) {
    const zyl_test::TijdelijkeMap map;
    // laad_parameters reads the file and gives the two waarde values as maanden and dagen.
    const auto goed = scan_engine_tv::laad_parameters(map.schrijf("p.json", met_maanden("7")));
    ASSERT_TRUE(goed) << goed.error().bericht;
    EXPECT_EQ(goed->maanden, 7u);
    EXPECT_EQ(goed->dagen, 30u);

    // File errors carry only the system message with its number, with no path in front, unlike the
    // pad_onbereikbaar texts of the document check.
    EXPECT_EQ(scan_engine_tv::laad_parameters(map.pad() / "ontbreekt.json").error(),
              ScanFout::parameters_laadfout("No such file or directory (os error 2)"));
    EXPECT_EQ(scan_engine_tv::laad_parameters(map.pad()).error(),
              ScanFout::parameters_laadfout("Is a directory (os error 21)"));
    // A 0xFF byte is no valid UTF-8, and that fault is reported with no line or column.
    EXPECT_EQ(scan_engine_tv::laad_parameters(map.schrijf("bin.json", "{\"a\":\"\xFF\"}")).error(),
              ScanFout::parameters_laadfout("stream did not contain valid UTF-8"));
    // An empty file gives the same text as lees_parameters gives for an empty string.
    EXPECT_EQ(scan_engine_tv::laad_parameters(map.schrijf("leeg.json", "")).error(),
              ScanFout::parameters_laadfout("EOF while parsing a value at line 1 column 0"));
}

}  // namespace
