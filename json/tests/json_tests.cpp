// The JSON reader: syntax errors and their positions, the value tree, the
// writer's number and string texts, record decoding from text and from a
// tree, and input that must not crash the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "json/lezer.hpp"
#include "json/record.hpp"
#include "json/schrijver.hpp"
#include "json/tekst.hpp"

namespace json_test {

// Small records that exercise every kind of field.
enum class Kleur : std::uint8_t { Rood, Groen, Blauw };

struct Teller {
    std::uint32_t waarde = 0;
};

struct Paar {
    Teller verwerkingsregister_actualiteit_maanden;
    Teller ruleset_actualiteit_dagen;
};

struct Omhulsel {
    Paar parameters;
};

struct Manifest {
    std::string versie;
    bool verplicht = false;
    std::string handtekening;
};

struct Invoer {
    std::string organisatie_naam;
    std::string kvk_nummer;
    std::string rapport_pad;
    std::string scan_id;
    std::string scan_modus;
};

struct Gemengd {
    std::string naam;
    std::optional<std::string> opmerking;
    Kleur kleur{};
    std::vector<Kleur> kleuren;
    nlohmann::json vrij;
};

}  // namespace json_test

template <>
struct zyl::json::EnumInfo<json_test::Kleur> {
    static constexpr std::array<std::string_view, 3> waarden{"rood", "groen", "blauw"};
};
template <>
struct zyl::json::RecordInfo<json_test::Teller> {
    static constexpr std::string_view naam = "Teller";
    static constexpr auto velden = std::tuple{veld("waarde", &json_test::Teller::waarde)};
};
template <>
struct zyl::json::RecordInfo<json_test::Paar> {
    using T = json_test::Paar;
    static constexpr std::string_view naam = "Paar";
    static constexpr auto velden = std::tuple{
        veld("verwerkingsregister_actualiteit_maanden", &T::verwerkingsregister_actualiteit_maanden),
        veld("ruleset_actualiteit_dagen", &T::ruleset_actualiteit_dagen)};
};
template <>
struct zyl::json::RecordInfo<json_test::Omhulsel> {
    static constexpr std::string_view naam = "Omhulsel";
    static constexpr auto velden = std::tuple{veld("parameters", &json_test::Omhulsel::parameters)};
};
template <>
struct zyl::json::RecordInfo<json_test::Manifest> {
    using T = json_test::Manifest;
    static constexpr std::string_view naam = "Manifest";
    static constexpr auto velden =
        std::tuple{veld("versie", &T::versie), veld("verplicht", &T::verplicht), veld("handtekening", &T::handtekening)};
};
template <>
struct zyl::json::RecordInfo<json_test::Invoer> {
    using T = json_test::Invoer;
    static constexpr std::string_view naam = "Invoer";
    static constexpr auto velden = std::tuple{
        veld("organisatie_naam", &T::organisatie_naam), veld("kvk_nummer", &T::kvk_nummer),
        veld("rapport_pad", &T::rapport_pad), veld("scan_id", &T::scan_id), veld("scan_modus", &T::scan_modus)};
};
template <>
struct zyl::json::RecordInfo<json_test::Gemengd> {
    using T = json_test::Gemengd;
    static constexpr std::string_view naam = "Gemengd";
    static constexpr auto velden = std::tuple{veld("naam", &T::naam), veld("opmerking", &T::opmerking),
                                              veld("kleur", &T::kleur), veld("kleuren", &T::kleuren),
                                              veld("vrij", &T::vrij)};
};

namespace {

using namespace zyl::json;
using namespace std::string_literals;
using json_test::Gemengd;
using json_test::Invoer;
using json_test::Manifest;
using json_test::Omhulsel;

// A copy of a text in a buffer of exactly its size, so that a read past its
// end is seen by the address sanitizer.
class KrappeKopie {
public:
    explicit KrappeKopie(const std::string& tekst)
        : buffer_(std::make_unique<char[]>(tekst.size())), lengte_(tekst.size()) {
        std::copy(tekst.begin(), tekst.end(), buffer_.get());
    }
    std::string_view tekst() const { return {buffer_.get(), lengte_}; }

private:
    std::unique_ptr<char[]> buffer_;
    std::size_t lengte_;
};

template <class T>
std::string uit_tekst(std::string_view tekst) {
    auto r = lees_uit_tekst<T>(tekst);
    return r ? "OK " + naar_json_tekst(*r) : "ERR " + r.error().tekst();
}

template <class T>
std::string uit_boom(std::string_view tekst) {
    auto boom = lees_waarde_uit_tekst(tekst);
    if (!boom) return "PARSE " + boom.error().tekst();
    auto r = lees_uit_boom<T>(*boom);
    return r ? "OK " + naar_json_tekst(*r) : "ERR " + r.error().tekst();
}

std::string waarde(std::string_view tekst) {
    auto r = lees_waarde_uit_tekst(tekst);
    return r ? "OK " + schrijf_compact(*r) : "ERR " + r.error().tekst();
}

struct Geval {
    std::string invoer;
    std::string verwacht;
};

TEST(Lezer, SyntaxErrorsPointWhereTheReaderStopped) {
    const Geval gevallen[] = {
    {"[1,2", "ERR EOF while parsing a list at line 1 column 4"},
    {"{\"a\":1", "ERR EOF while parsing an object at line 1 column 6"},
    {"\"abc", "ERR EOF while parsing a string at line 1 column 4"},
    {"", "ERR EOF while parsing a value at line 1 column 0"},
    {"  \n ", "ERR EOF while parsing a value at line 2 column 1"},
    {"{\"a\" 1}", "ERR expected `:` at line 1 column 6"},
    {"[1 2]", "ERR expected `,` or `]` at line 1 column 4"},
    {"{\"a\":1 \"b\":2}", "ERR expected `,` or `}` at line 1 column 8"},
    {"nul!", "ERR expected ident at line 1 column 4"},
    {"[tru]", "ERR expected ident at line 1 column 5"},
    {"[1,}", "ERR expected value at line 1 column 4"},
    {"\xef""\xbb""\xbf""{}", "ERR expected value at line 1 column 1"},
    {"\"a\\qb\"", "ERR invalid escape at line 1 column 4"},
    {"[01]", "ERR invalid number at line 1 column 3"},
    {"-x", "ERR invalid number at line 1 column 2"},
    {"1.e5", "ERR invalid number at line 1 column 3"},
    {"1e400", "ERR number out of range at line 1 column 5"},
    {"[\"a\x01""\"]", "ERR control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
    {"\"ab\ncd\"", "ERR control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
    {"{1:2}", "ERR key must be a string at line 1 column 2"},
    {"\"\\udc00\"", "ERR lone leading surrogate in hex escape at line 1 column 7"},
    {"\"\\ud800\\u0041\"", "ERR lone leading surrogate in hex escape at line 1 column 13"},
    {"[1,]", "ERR trailing comma at line 1 column 4"},
    {"{\"a\":1,}", "ERR trailing comma at line 1 column 8"},
    {"{} x", "ERR trailing characters at line 1 column 4"},
    {"\"\\ud800x\"", "ERR unexpected end of hex escape at line 1 column 8"},
    {"\"\\u12", "ERR EOF while parsing a string at line 1 column 5"},
    {"[\r\n1,\r\n x]", "ERR expected value at line 3 column 2"},
    {"{\"b\":1,\"a\":2,\"b\":3,\"\xc3""\xa9""\":4,\"B\":5}", "OK {\"B\":5,\"a\":2,\"b\":3,\"\xc3""\xa9""\":4}"},
    {"[1e2,100,-0,-0.0,0.1,12.50,1e-7,1.5e300,18446744073709551615,18446744073709551616,-9223372036854775808,-9223372036854775809,57.99999999999999]", "OK [100.0,100,-0.0,-0.0,0.1,12.5,1e-7,1.5e300,18446744073709551615,1.8446744073709552e19,-9223372036854775808,-9.223372036854776e18,57.99999999999999]"},
    {"\"tab\\t \\u0001 \\/ \\u00e9 \\ud83d\\ude00 \x7f""\"", "OK \"tab\\t \\u0001 / \xc3""\xa9"" \xf0""\x9f""\x98""\x80"" \x7f""\""},
    {"18446744073709551617.1", "ERR EOF while parsing a value at line 1 column 22"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(waarde(g.invoer), g.verwacht) << g.invoer;
}

// Text that did not come through the file reader (a page call's line, a
// command's arguments) has each string's bytes checked as UTF-8 where the
// string closes: the error points just past the closing quote, and a control
// character, a bad escape or the end of the text inside the string is
// reported first. Keys are strings too.
TEST(Lezer, StringBytesThatAreNoUtf8AreRefusedAtTheClosingQuote) {
    const std::string ongeldig = "ERR invalid unicode code point at line ";
    const Geval gevallen[] = {
        {"\"ab\xf7\"", ongeldig + "1 column 5"},
        {"\"\xf7" "ab\"", ongeldig + "1 column 5"},
        {"{\"a\xf7\":1}", ongeldig + "1 column 5"},
        {"{\"a\":\"\xf7\"}", ongeldig + "1 column 8"},
        {"{\"a\":[{\"b\xed\xbf\xbf\":1}]}", ongeldig + "1 column 13"},
        {"{\"k\":1, \"z\xf7\":2}", ongeldig + "1 column 12"},
        {"[\"\xf7\"", ongeldig + "1 column 4"},
        {"\"\xf7\" x", ongeldig + "1 column 3"},
        // Escapes before and after the bad bytes.
        {"[\"x\",\"\\n\xc3\"]", ongeldig + "1 column 10"},
        {"\"\xc3\\n\"", ongeldig + "1 column 5"},
        {"\"\xc3\\u00A9\"", ongeldig + "1 column 9"},
        {"\"\xc3\xa9\\n\xe2\x82\xac\"", "OK \"\xc3\xa9\\n\xe2\x82\xac\""},
        {"\"\\ud83d\\ude00\xf0\x9f\x98\x80\"", "OK \"\xf0\x9f\x98\x80\xf0\x9f\x98\x80\""},
        // Cut off by the end of the string, stray continuation bytes.
        {"\"\xe2\x82\"", ongeldig + "1 column 4"},
        {"\"ab\xf0\x9f\x98\"", ongeldig + "1 column 7"},
        {"\"\xc3\xa9\xa9\"", ongeldig + "1 column 5"},
        {"\"\x80\"", ongeldig + "1 column 3"},
        // Overlong forms, surrogates, beyond U+10FFFF, bytes that never occur.
        {"\"\xc0\x80\"", ongeldig + "1 column 4"},
        {"\"\xe0\x80\xaf\"", ongeldig + "1 column 5"},
        {"\"\xf0\x80\x80\xaf\"", ongeldig + "1 column 6"},
        {"\"\xed\xa0\x80\"", ongeldig + "1 column 5"},
        {"\"\xf4\x90\x80\x80\"", ongeldig + "1 column 6"},
        {"\"\xf5\x80\x80\x80\"", ongeldig + "1 column 6"},
        {"\"\xf8\x88\x80\x80\x80\"", ongeldig + "1 column 7"},
        {"\"\xff\"", ongeldig + "1 column 3"},
        // Lines and columns.
        {"\n\n  \"abc\xff\" ", ongeldig + "3 column 8"},
        {"[\r\n\"a\",\n \"b\xc3\"]", ongeldig + "3 column 5"},
        // Faults inside the string come first.
        {"\"ab\xf7\x01\"", "ERR control character (\\u0000-\\u001F) found while parsing a string at line 1 column 5"},
        {"\"ab\xf7", "ERR EOF while parsing a string at line 1 column 4"},
        {"\"\xf7\\u12", "ERR EOF while parsing a string at line 1 column 6"},
        {"\"ab\xf7\\q\"", "ERR invalid escape at line 1 column 6"},
        {"\"\xf7\\ud800\"", "ERR unexpected end of hex escape at line 1 column 9"},
        {"\"\xf7\\ud800\\u0041\"", "ERR lone leading surrogate in hex escape at line 1 column 14"},
        // Outside a string a bad byte is just no token.
        {"[\xf7]", "ERR expected value at line 1 column 2"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(waarde(g.invoer), g.verwacht) << ::testing::PrintToString(g.invoer);
}

// The reader looks for the end of a string's plain bytes (a quote, a
// backslash, a control character, the end of the text) many bytes at a time.
// Wherever that byte falls in a block, whatever bytes stand before it (space,
// the first byte above the control range; DEL; the bytes of a two-byte
// character, above 0x7F) and wherever the string stands (a value, a key, a
// member skipped by a record), the value and every position are those of a
// byte-by-byte reading.
TEST(Lezer, StringEndsAreFoundWhereverTheyFallInABlock) {
    const std::string rest = R"("versie":"1","verplicht":true,"handtekening":"h"})";
    struct Plaats {
        const char* naam;
        std::string voor;  // the text before the string's opening quote
        std::string na;    // the text after its closing quote
        std::string (*lees)(std::string_view);
        std::size_t controle_genomen;  // 1: a control character is taken before it is refused
    };
    // A skipped string's control character is refused where it stands, not
    // taken: the error points before it, on its own line for a line feed.
    const Plaats plaatsen[] = {
        {"value", "", "", waarde, 1},
        {"key", "{", ":1}", waarde, 1},
        {"skipped member", "{\"x\":", "," + rest, uit_tekst<Manifest>, 0},
    };
    const std::string op = " at line 1 column ";
    for (const std::string vulling : {"a", " ", "\x7f", "\xc3\xa9"}) {
        for (std::size_t k = 0; k < 40; ++k) {
            std::string v;
            for (std::size_t i = 0; i < k; ++i) v += vulling;
            for (const auto& p : plaatsen) {
                const std::size_t begin = p.voor.size() + 1;  // the column of the opening quote
                const auto kolom = [&](std::size_t extra) { return std::to_string(begin + extra); };
                const auto lees = [&](const std::string& tekst) { return p.lees(p.voor + tekst); };
                const std::string geval = std::string(p.naam) + ", " + std::to_string(k) + " x " +
                                          ::testing::PrintToString(vulling);
                const std::string controle = "ERR control character (\\u0000-\\u001F) found while parsing a string";
                EXPECT_EQ(lees("\"" + v + "\x1f\"" + p.na), controle + op + kolom(v.size() + p.controle_genomen))
                    << geval;
                EXPECT_EQ(lees("\"" + v + "\n\"" + p.na),
                          controle + (p.controle_genomen ? " at line 2 column 0" : op + kolom(v.size())))
                    << geval;
                EXPECT_EQ(lees("\"" + v + "\\q\"" + p.na), "ERR invalid escape" + op + kolom(v.size() + 2)) << geval;
                EXPECT_EQ(lees("\"" + v), "ERR EOF while parsing a string" + op + kolom(v.size())) << geval;
                EXPECT_EQ(lees("\"" + v + "\\"), "ERR EOF while parsing a string" + op + kolom(v.size() + 1)) << geval;
                EXPECT_EQ(lees("\"" + v + "\xff" + v + "\"" + p.na),
                          "ERR invalid unicode code point" + op + kolom(2 * v.size() + 2))
                    << geval;
                EXPECT_EQ(lees("\"" + v + "\"" + p.na + " x"), "ERR trailing characters" + op +
                                                                  kolom(v.size() + p.na.size() + 3))
                    << geval;
            }
            // The value itself, with an escape after the first run and none after the second.
            EXPECT_EQ(waarde("\"" + v + "\\n" + v + "\""), "OK \"" + v + "\\n" + v + "\"");
            EXPECT_EQ(waarde("{\"" + v + "\\t" + v + "\":\"" + v + "\"}"),
                      "OK {\"" + v + "\\t" + v + "\":\"" + v + "\"}");
            EXPECT_EQ(uit_tekst<Manifest>("{\"x\":\"" + v + "\\\"" + v + "\"," + rest),
                      R"(OK {"versie":"1","verplicht":true,"handtekening":"h"})");
        }
    }
}

// Records decoded from unchecked text: every string is checked, also one
// that is skipped (an unknown member's value or key) and one that stands
// where another type belongs, whose invalid-type text would show its bytes.
TEST(Record, StringBytesThatAreNoUtf8AreRefusedWhereverTheyStand) {
    const std::string ongeldig = "ERR invalid unicode code point at line 1 column ";
    const std::string rest = R"("versie":"1","verplicht":true,"handtekening":"h"})";
    EXPECT_EQ(uit_tekst<Manifest>("{\"extra\":\"\xf7\"," + rest), ongeldig + "12");
    EXPECT_EQ(uit_tekst<Manifest>("{\"extra\":[{\"k\xc3\":1}]," + rest), ongeldig + "15");
    EXPECT_EQ(uit_tekst<Manifest>("{\"extra\":{\"k\":\"\\n\xed\xa0\x80\"}," + rest), ongeldig + "21");
    EXPECT_EQ(uit_tekst<Manifest>("{\"ver\xf7\":1," + rest), ongeldig + "7");
    EXPECT_EQ(uit_tekst<Manifest>("{\"versie\":\"1\",\"verplicht\":\"\xf7\",\"handtekening\":\"h\"}"), ongeldig + "29");
    EXPECT_EQ(uit_tekst<Manifest>("[\"1\",true,\"h\xff\"]"), ongeldig + "14");
    EXPECT_EQ(uit_tekst<Gemengd>("{\"naam\":\"n\",\"kleur\":\"rood\xf7\"}"), ongeldig + "27");
    EXPECT_EQ(uit_tekst<Gemengd>("{\"naam\":\"n\",\"kleur\":{\"rood\xf7\":null}}"), ongeldig + "28");
    EXPECT_EQ(uit_tekst<Omhulsel>("{\"parameters\":\"\xf7\"}"), ongeldig + "17");
    // The same texts pass when valid.
    EXPECT_EQ(uit_tekst<Manifest>("{\"extra\":[\"\xc3\xa9\",{\"k\xe2\x82\xac\":\"\xf0\x9f\x98\x80\"}]," + rest),
              R"(OK {"versie":"1","verplicht":true,"handtekening":"h"})");
}

TEST(Lezer, NestingLimitIs128) {
    const std::string diep127 = std::string(127, '[') + std::string(127, ']');
    EXPECT_EQ(waarde(diep127), "OK " + diep127);
    EXPECT_EQ(waarde(std::string(128, '[') + std::string(128, ']')),
              "ERR recursion limit exceeded at line 1 column 128");
    std::string objecten;
    for (int i = 0; i < 128; ++i) objecten += R"({"a":)";
    EXPECT_EQ(waarde(objecten + "1" + std::string(128, '}')), "ERR recursion limit exceeded at line 1 column 636");
}

TEST(Lezer, HostileDepthNeitherCrashesNorHangs) {
    const std::string diep(1'000'000, '[');
    EXPECT_EQ(waarde(diep), "ERR recursion limit exceeded at line 1 column 128");
    // A skipped value has no nesting limit; it is skipped without recursion.
    EXPECT_EQ(uit_tekst<Manifest>(R"({"extra":)" + diep),
              "ERR EOF while parsing a list at line 1 column 1000009");
    std::string gesloten = R"({"extra":)" + std::string(100'000, '[') + std::string(100'000, ']') +
                           R"(,"versie":"1","verplicht":true,"handtekening":"h"})";
    EXPECT_EQ(uit_tekst<Manifest>(gesloten), R"(OK {"versie":"1","verplicht":true,"handtekening":"h"})");
    EXPECT_EQ(uit_tekst<Manifest>(R"({"extra":)" + std::string(100'000, '{')),
              "ERR key must be a string at line 1 column 11");
}

TEST(Lezer, ValueTreeKeepsKeysInByteOrderAndNumberKinds) {
    auto r = lees_waarde_uit_tekst(R"({"b":1,"a":[1,-1,1.0,-0],"b":{"z":null},"\u00e9":"x","B":true})");
    ASSERT_TRUE(r);
    EXPECT_EQ(schrijf_compact(*r), R"({"B":true,"a":[1,-1,1.0,-0.0],"b":{"z":null},"é":"x"})");
    const auto& lijst = (*r)["a"];
    EXPECT_TRUE(lijst[0].is_number_unsigned());
    EXPECT_TRUE(lijst[1].is_number_integer() && !lijst[1].is_number_unsigned());
    EXPECT_TRUE(lijst[2].is_number_float());
    EXPECT_TRUE(lijst[3].is_number_float());
}

TEST(Schrijver, NumbersAreTheShortestTextThatReadsBack) {
    const std::pair<double, const char*> gevallen[] = {
        {100.0, "100.0"}, {57.99999999999999, "57.99999999999999"}, {29.0 / 50.0 * 100.0, "57.99999999999999"},
        {1.0 / 3.0 * 100.0, "33.33333333333333"}, {0.0, "0.0"}, {-0.0, "-0.0"}, {0.1, "0.1"}, {12.5, "12.5"},
        {1e-7, "1e-7"}, {0.0001, "0.0001"}, {0.00001, "0.00001"}, {0.000001, "1e-6"}, {1.5e300, "1.5e300"}, {1e16, "1e16"},
        {1234567890123456.0, "1234567890123456.0"}, {1.8446744073709552e19, "1.8446744073709552e19"},
        {-2.5, "-2.5"}, {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e308"},
    };
    for (const auto& [d, tekst] : gevallen) EXPECT_EQ(json_getal_tekst(d), tekst);
    EXPECT_EQ(json_getal_tekst(std::numeric_limits<double>::infinity()), "null");
}

TEST(Schrijver, FoundNumbersAreNamedInPlainDecimals) {
    const std::pair<double, const char*> gevallen[] = {
        {12.0, "12"}, {1.5, "1.5"}, {-0.0, "-0"}, {1e-7, "0.0000001"}, {1500.0, "1500"},
        {1e21, "1000000000000000000000"}, {0.25, "0.25"},
    };
    for (const auto& [d, tekst] : gevallen) EXPECT_EQ(decimaal_getal_tekst(d), tekst);
}

// A double whose exact value lies halfway between two shortest texts that
// both read back as it: the writer takes the one with the even last digit,
// an error text the one farther from zero. Its neighbours, a tie whose even
// text is the farther one, and a value halfway between two texts of which
// only one reads back have one text in both.
TEST(Schrijver, AFoundNumberHalfwayBetweenTwoShortestTextsIsNamedByTheOneFartherFromZero) {
    struct GetalGeval {
        std::string invoer;
        std::string geschreven;  // the compact writer's text
        std::string genoemd;     // the number between backticks in an error text
        std::size_t kolom;       // where the parameters file's error points
    };
    const GetalGeval gevallen[] = {
        {"0.007814407348632812", "0.007814407348632812", "0.007814407348632813", 87},
        {"-0.007814407348632812", "-0.007814407348632812", "-0.007814407348632813", 88},
        {"7814407348632812e-18", "0.007814407348632812", "0.007814407348632813", 87},
        {"9188.955200195312", "9188.955200195312", "9188.955200195313", 84},
        {"715363556907339.2", "715363556907339.2", "715363556907339.3", 84},
        {"-1099728948135495.2", "-1099728948135495.2", "-1099728948135495.3", 86},
        {"5.960464477539062e-7", "5.960464477539062e-7", "0.0000005960464477539063", 87},
        {"2.9802322387695312e-8", "2.9802322387695312e-8", "0.000000029802322387695313", 88},
        {"216823989.43554688", "216823989.43554688", "216823989.43554688", 85},
        {"0.00781440734863281", "0.00781440734863281", "0.00781440734863281", 86},
        {"0.007814407348632814", "0.007814407348632814", "0.007814407348632814", 87},
        {"0.000000059604644775390625", "5.960464477539063e-8", "0.00000005960464477539063", 93},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.invoer);
        EXPECT_EQ(waarde("[" + g.invoer + "]"), "OK [" + g.geschreven + "]");
        const std::string parameters = R"({"parameters":{"verwerkingsregister_actualiteit_maanden":{"waarde":)" +
                                       g.invoer + R"(},"ruleset_actualiteit_dagen":{"waarde":30}}})";
        EXPECT_EQ(uit_tekst<Omhulsel>(parameters), "ERR invalid type: floating point `" + g.genoemd +
                                                       "`, expected u32 at line 1 column " + std::to_string(g.kolom));
        EXPECT_EQ(uit_boom<Invoer>(R"({"organisatie_naam":)" + g.invoer + R"(,"kvk_nummer":"1"})"),
                  "ERR invalid type: floating point `" + g.genoemd + "`, expected a string");
    }
}

TEST(Schrijver, StringsEscapeOnlyQuotesBackslashesAndControlCharacters) {
    std::string uit;
    schrijf_json_string(uit, "a\"b\\c\b\f\n\r\t\x01\x1f\x7f/é€");
    EXPECT_EQ(uit, "\"a\\\"b\\\\c\\b\\f\\n\\r\\t\\u0001\\u001f\x7f/é€\"");
}

// JSON text is UTF-8: a byte that starts no well-formed sequence (a file
// name in Latin-1, say) is written as U+FFFD, also in a record or a tree, so
// that every text the writer makes can be read again and handed on.
TEST(Schrijver, BytesThatAreNoUtf8InAStringBecomeReplacementCharacters) {
    const std::pair<std::string, std::string> gevallen[] = {
        {"caf\xe9", "\"caf\xef\xbf\xbd\""},
        {"/tmp/caf\xe9/x", "\"/tmp/caf\xef\xbf\xbd/x\""},
        {"\xc3\xa9\xa9\"", "\"\xc3\xa9\xef\xbf\xbd\\\"\""},
        {"\xf0\x9f\x98", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        {"\xed\xa0\x80\n", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\\n\""},
        {"\xc0\xaf\xff", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        {"\xf0\x9f\x98\x80\xe2\x82\xac", "\"\xf0\x9f\x98\x80\xe2\x82\xac\""},
    };
    for (const auto& [invoer, verwacht] : gevallen) {
        const KrappeKopie kopie(invoer);
        std::string uit;
        schrijf_json_string(uit, kopie.tekst());
        EXPECT_EQ(uit, verwacht) << ::testing::PrintToString(invoer);
        EXPECT_TRUE(is_geldige_utf8(uit));
    }
    // In a tree, keys included, and read back as the same text.
    const nlohmann::json boom = {{"pad\xe9", "caf\xe9"}};
    const std::string tekst = schrijf_compact(boom);
    EXPECT_EQ(tekst, "{\"pad\xef\xbf\xbd\":\"caf\xef\xbf\xbd\"}");
    const auto terug = lees_waarde_uit_tekst(tekst);
    ASSERT_TRUE(terug);
    EXPECT_EQ(terug->at("pad\xef\xbf\xbd"), "caf\xef\xbf\xbd");
}

TEST(DebugTekst, EscapesNonPrintingAndCombiningCharacters) {
    EXPECT_EQ(debug_tekst("a\"b\\c\nd é € \u0301 \u00a0 \u200b 'x'"),
              R"("a\"b\\c\nd é € \u{301} \u{a0} \u{200b} 'x'")");
    EXPECT_EQ(debug_tekst("tab\t cr\r nul\0 del\x7f bom\uFEFF emoji\U0001F600 ls\u2028"s),
              R"("tab\t cr\r nul\0 del\u{7f} bom\u{feff} emoji😀 ls\u{2028}")");
    EXPECT_EQ(debug_tekst("\u2029\ue000\u0378 x"), R"("\u{2029}\u{e000}\u{378} x")");
}

// The debug form never reads outside its input, whatever the bytes: a byte
// that starts no well-formed sequence is shown as U+FFFD, so that the text
// stays UTF-8 where it goes on into an answer.
TEST(DebugTekst, BytesThatAreNoUtf8BecomeReplacementCharacters) {
    const std::pair<std::string, std::string> gevallen[] = {
        {"ab\xf7", "\"ab\xef\xbf\xbd\""},
        {"\xf0\x9f\x98", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        {"\xc3\xa9\xa9x", "\"\xc3\xa9\xef\xbf\xbdx\""},
        {"\xc0\xa0", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        {"\xed\xa0\x80\n", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\\n\""},
        {"\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        {"\xe2\x82\xac\xff", "\"\xe2\x82\xac\xef\xbf\xbd\""},
    };
    for (const auto& [invoer, verwacht] : gevallen)
        EXPECT_EQ(debug_tekst(KrappeKopie(invoer).tekst()), verwacht) << ::testing::PrintToString(invoer);
}

// Keys are matched as their decoded text, in any order, also when written
// with escapes: a key that names a field already read is refused even then,
// at the closing quote of the repeated key.
TEST(Record, KeysInAnyOrderAndWithEscapesNameTheirFields) {
    const std::string ok = R"(OK {"versie":"1","verplicht":true,"handtekening":"h"})";
    const Geval gevallen[] = {
        {R"({"handtekening":"h","verplicht":true,"versie":"1"})", ok},
        {R"({"v\u0065rsie":"1","x":{"versie":2},"verpl\u0069cht":true,"handtekening":"h"})", ok},
        {R"({"versie":"1","verplicht":true,"handtekening":"h","ver\u0073ie":"2"})",
         "ERR duplicate field `versie` at line 1 column 63"},
        {R"({"v\u0065rsie":"1","x":{"versie":2},"verplicht":true,"handtekening":"h\u00e9","versie":"1"})",
         "ERR duplicate field `versie` at line 1 column 86"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(uit_tekst<Manifest>(g.invoer), g.verwacht) << g.invoer;
    EXPECT_EQ(uit_tekst<Gemengd>(R"({"naam":"n\u00e9","kleur":"gr\u006fen","kleuren":[{"bl\u0061uw":null}],"vrij":0})"),
              "OK {\"naam\":\"n\xc3\xa9\",\"opmerking\":null,\"kleur\":\"groen\",\"kleuren\":[\"blauw\"],\"vrij\":0}");
}

TEST(Record, NumbersAndBooleansFromText) {
    auto parameters = [](const std::string& w) {
        return R"({"parameters":{"verwerkingsregister_actualiteit_maanden":{"waarde":)" + w +
               R"(},"ruleset_actualiteit_dagen":{"waarde":30}}})";
    };
    const Geval gevallen[] = {
        {"4294967295",
         R"(OK {"parameters":{"verwerkingsregister_actualiteit_maanden":{"waarde":4294967295},"ruleset_actualiteit_dagen":{"waarde":30}}})"},
        {"4294967296", "ERR invalid value: integer `4294967296`, expected u32 at line 1 column 77"},
        {"-1", "ERR invalid value: integer `-1`, expected u32 at line 1 column 69"},
        {"-0", "ERR invalid type: floating point `-0`, expected u32 at line 1 column 69"},
        {"12.0", "ERR invalid type: floating point `12`, expected u32 at line 1 column 71"},
        {"1.5e3", "ERR invalid type: floating point `1500`, expected u32 at line 1 column 72"},
        {R"("12")", R"(ERR invalid type: string "12", expected u32 at line 1 column 71)"},
        {"null", "ERR invalid type: null, expected u32 at line 1 column 71"},
        {"true", "ERR invalid type: boolean `true`, expected u32 at line 1 column 71"},
        {"[1]", "ERR invalid type: sequence, expected u32 at line 1 column 67"},
        {"{}", "ERR invalid type: map, expected u32 at line 1 column 67"},
        {"1e400", "ERR number out of range at line 1 column 72"},
        {"01", "ERR invalid number at line 1 column 69"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(uit_tekst<Omhulsel>(parameters(g.invoer)), g.verwacht) << g.invoer;
    EXPECT_EQ(uit_tekst<Omhulsel>(R"({"parameters":[]})"),
              "ERR invalid length 0, expected struct Paar with 2 elements at line 1 column 16");
    EXPECT_EQ(uit_tekst<Omhulsel>("[[[1],[2]]]"),
              R"(OK {"parameters":{"verwerkingsregister_actualiteit_maanden":{"waarde":1},"ruleset_actualiteit_dagen":{"waarde":2}}})");
    EXPECT_EQ(uit_tekst<Omhulsel>("[[[1],[2]],3]"), "ERR trailing characters at line 1 column 12");
    EXPECT_EQ(uit_tekst<Omhulsel>("[]"), "ERR invalid length 0, expected struct Omhulsel with 1 element at line 1 column 2");

    auto manifest = [](const std::string& w) { return R"({"versie":"1","verplicht":)" + w + R"(,"handtekening":"h"})"; };
    EXPECT_EQ(uit_tekst<Manifest>(manifest("false")), R"(OK {"versie":"1","verplicht":false,"handtekening":"h"})");
    EXPECT_EQ(uit_tekst<Manifest>(manifest(R"("true")")),
              R"(ERR invalid type: string "true", expected a boolean at line 1 column 32)");
    EXPECT_EQ(uit_tekst<Manifest>(manifest("1")), "ERR invalid type: integer `1`, expected a boolean at line 1 column 27");
    EXPECT_EQ(uit_tekst<Manifest>(manifest("tru")), "ERR expected ident at line 1 column 30");
}

TEST(Record, DecodingFromATreeGivesTheSameTextsWithoutPosition) {
    const Geval gevallen[] = {
        {R"({"organisatie_naam":"A","kvk_nummer":"1","rapport_pad":"p","scan_id":"s","scan_modus":"x","extra":1})",
         R"(OK {"organisatie_naam":"A","kvk_nummer":"1","rapport_pad":"p","scan_id":"s","scan_modus":"x"})"},
        {R"(["A","1","p","s","x"])",
         R"(OK {"organisatie_naam":"A","kvk_nummer":"1","rapport_pad":"p","scan_id":"s","scan_modus":"x"})"},
        {R"(["A","1","p","s","x","y"])", "ERR invalid length 6, expected fewer elements in array"},
        {R"(["A","1","p","s"])", "ERR invalid length 4, expected struct Invoer with 5 elements"},
        // Members are visited in key order: organisatie_naam before scan_modus.
        {R"({"scan_modus":1,"organisatie_naam":2})", "ERR invalid type: integer `2`, expected a string"},
        {R"({"organisatie_naam":"A"})", "ERR missing field `kvk_nummer`"},
        {R"("x")", R"(ERR invalid type: string "x", expected struct Invoer)"},
        {R"({"organisatie_naam":null,"kvk_nummer":1.5})", "ERR invalid type: floating point `1.5`, expected a string"},
        {R"({"organisatie_naam":-3})", "ERR invalid type: integer `-3`, expected a string"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(uit_boom<Invoer>(g.invoer), g.verwacht) << g.invoer;
}

TEST(Record, EnumerationsOptionalsAndValuesInBothSources) {
    // From text.
    EXPECT_EQ(uit_tekst<Gemengd>(R"({"naam":"n","kleur":{"groen":null},"kleuren":["rood",{"blauw":null}],"vrij":[1.0,{"b":1,"a":2}]})"),
              R"(OK {"naam":"n","opmerking":null,"kleur":"groen","kleuren":["rood","blauw"],"vrij":[1.0,{"a":2,"b":1}]})");
    EXPECT_EQ(uit_tekst<Gemengd>(R"({"naam":"n","kleur":"paars","kleuren":[],"vrij":0})"),
              "ERR unknown variant `paars`, expected one of `rood`, `groen`, `blauw` at line 1 column 27");
    EXPECT_EQ(uit_tekst<Gemengd>(R"({"naam":"n","kleur":{"rood":null,"groen":null}})"),
              "ERR expected value at line 1 column 32");
    EXPECT_EQ(uit_tekst<Gemengd>(R"({"naam":"n","kleur":{"rood":null)"), "ERR EOF while parsing an object at line 1 column 32");
    EXPECT_EQ(uit_tekst<Gemengd>(R"({"naam":"n","kleur":{7:null}})"),
              "ERR invalid type: integer `7`, expected variant identifier at line 1 column 22");
    EXPECT_EQ(uit_tekst<Gemengd>(R"({"naam":"n","kleuren":{}})"), "ERR invalid type: map, expected a sequence at line 1 column 22");
    EXPECT_EQ(uit_tekst<Gemengd>(R"({"naam":"n","opmerking":null,"opmerking":"x"})"),
              "ERR duplicate field `opmerking` at line 1 column 40");
    EXPECT_EQ(uit_tekst<Gemengd>(R"({"naam":"n","opmerking":"o","kleur":"rood","kleuren":[]})"),
              "ERR missing field `vrij` at line 1 column 56");
    // From a tree.
    EXPECT_EQ(uit_boom<Gemengd>(R"({"naam":"n","kleur":{"groen":null},"kleuren":["rood"],"vrij":null,"opmerking":"o"})"),
              R"(OK {"naam":"n","opmerking":"o","kleur":"groen","kleuren":["rood"],"vrij":null})");
    EXPECT_EQ(uit_boom<Gemengd>(R"({"naam":"n","kleur":"paars"})"),
              "ERR unknown variant `paars`, expected one of `rood`, `groen`, `blauw`");
    EXPECT_EQ(uit_boom<Gemengd>(R"({"naam":"n","kleur":{"rood":1}})"), "ERR invalid type: integer `1`, expected unit");
    EXPECT_EQ(uit_boom<Gemengd>(R"({"naam":"n","kleur":{}})"), "ERR invalid value: map, expected map with a single key");
    EXPECT_EQ(uit_boom<Gemengd>(R"({"naam":"n","kleur":2})"), "ERR invalid type: integer `2`, expected string or map");
    EXPECT_EQ(uit_boom<Gemengd>(R"({"kleuren":"x"})"), R"(ERR invalid type: string "x", expected a sequence)");
}

TEST(Utf8, ValidationRefusesMalformedSequences) {
    const std::pair<std::string, bool> gevallen[] = {
        {"abc", true}, {"é€😀", true}, {"\xc3", false}, {"\xc0\xaf", false}, {"\xe0\x80\xaf", false},
        {"\xed\xa0\x80", false}, {"\xf4\x90\x80\x80", false}, {"\xf0\x9f\x98", false}, {"\xff", false},
        {"\x80", false}, {"\xef\xbf\xbf", true}, {"\xf4\x8f\xbf\xbf", true},
    };
    for (const auto& [s, geldig] : gevallen) EXPECT_EQ(is_geldige_utf8(s), geldig);
}

// ASCII is passed many bytes at a time: a character that is no UTF-8, or
// one that is, is judged the same wherever it falls in a block, also cut
// short by the end of the text.
TEST(Utf8, ValidationJudgesACharacterWhereverItFallsInABlock) {
    const std::pair<std::string, bool> tekens[] = {
        {"\xff", false}, {"\x80", false}, {"\xc3" "a", false}, {"\xed\xa0\x80", false}, {"\xc0\xaf", false},
        {"\xc3\xa9", true}, {"\xe2\x82\xac", true}, {"\xf0\x9f\x98\x80", true}, {"\x7f", true},
    };
    for (std::size_t k = 0; k < 40; ++k) {
        const std::string voor(k, 'a');
        for (const auto& [teken, geldig] : tekens) {
            for (const std::size_t m : {0, 1, 7, 8, 9, 16, 23}) {
                EXPECT_EQ(is_geldige_utf8(voor + teken + std::string(m, 'b')), geldig)
                    << k << " + " << ::testing::PrintToString(teken) << " + " << m;
            }
        }
        EXPECT_FALSE(is_geldige_utf8(voor + "\xf0\x9f\x98")) << k;
        EXPECT_TRUE(is_geldige_utf8(voor + "\xc3\xa9" + voor + "\xf0\x9f\x98\x80" + voor)) << k;
    }
}

}  // namespace
