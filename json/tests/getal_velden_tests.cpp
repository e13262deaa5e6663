// Record fields holding a 64-bit count or a 64-bit floating-point number.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "json/record.hpp"

namespace getal_test {
// Record under test: one f64 field and one u64 field, both zero until decoded.
struct Cijfers {
    double fractie = 0;
    std::uint64_t aantal = 0;
};
}  // namespace getal_test

// Gives the record's name and its fields in order, so that an array input such as [0.25,7] fills
// fractie first and aantal second.
template <>
struct zyl::json::RecordInfo<getal_test::Cijfers> {
    using T = getal_test::Cijfers;
    static constexpr std::string_view naam = "Cijfers";
    static constexpr auto velden = std::tuple{veld("fractie", &T::fractie), veld("aantal", &T::aantal)};
};

namespace {

using getal_test::Cijfers;
using namespace zyl::json;

// Decodes straight from text; a failure's text ends with the line and column where the reader
// stopped.
std::string uit_tekst(const std::string& tekst) {
    auto r = lees_uit_tekst<Cijfers>(tekst);
    return r ? "OK " + naar_json_tekst(*r) : "ERR " + r.error().tekst();
}

// Reads the text into a value tree first and decodes the record from that tree, so its errors
// carry no position; a syntax error is reported with the prefix "PARSE" instead of "ERR".
std::string uit_boom(const std::string& tekst) {
    auto boom = lees_waarde_uit_tekst(tekst);
    if (!boom) return "PARSE " + boom.error().tekst();
    auto r = lees_uit_boom<Cijfers>(*boom);
    return r ? "OK " + naar_json_tekst(*r) : "ERR " + r.error().tekst();
}

TEST(GetalVelden, F64EnU64UitTekstEnBoom) {
    struct Geval {
        // The input, then the expected result through text and through a tree.
        std::string invoer, tekst, boom;
    };
    // One past the u64 maximum no longer fits an integer, so it is read as floating point and
    // refused as that type, not as an out-of-range value.
    const Geval gevallen[] = {
        {R"({"fractie":87.5,"aantal":18446744073709551615})", R"(OK {"fractie":87.5,"aantal":18446744073709551615})",
         R"(OK {"fractie":87.5,"aantal":18446744073709551615})"},
        // An integer is a valid f64.
        {R"({"fractie":100,"aantal":0})", R"(OK {"fractie":100.0,"aantal":0})", R"(OK {"fractie":100.0,"aantal":0})"},
        {R"({"fractie":-3,"aantal":1})", R"(OK {"fractie":-3.0,"aantal":1})", R"(OK {"fractie":-3.0,"aantal":1})"},
        {R"({"fractie":"1","aantal":1})", R"(ERR invalid type: string "1", expected f64 at line 1 column 14)",
         R"(ERR invalid type: string "1", expected f64)"},
        {R"({"fractie":null,"aantal":1})", "ERR invalid type: null, expected f64 at line 1 column 15",
         "ERR invalid type: null, expected f64"},
        {R"({"fractie":1,"aantal":-1})", "ERR invalid value: integer `-1`, expected u64 at line 1 column 24",
         "ERR invalid value: integer `-1`, expected u64"},
        {R"({"fractie":1,"aantal":1.5})", "ERR invalid type: floating point `1.5`, expected u64 at line 1 column 25",
         "ERR invalid type: floating point `1.5`, expected u64"},
        {R"({"fractie":1,"aantal":18446744073709551616})",
         "ERR invalid type: floating point `18446744073709552000`, expected u64 at line 1 column 42",
         "ERR invalid type: floating point `18446744073709552000`, expected u64"},
        {R"({"fractie":1})", "ERR missing field `aantal` at line 1 column 13", "ERR missing field `aantal`"},
        {R"([0.25,7])", R"(OK {"fractie":0.25,"aantal":7})", R"(OK {"fractie":0.25,"aantal":7})"},
    };
    // Each input is checked on both paths, with the input printed on failure.
    for (const auto& g : gevallen) {
        EXPECT_EQ(uit_tekst(g.invoer), g.tekst) << g.invoer;
        EXPECT_EQ(uit_boom(g.invoer), g.boom) << g.invoer;
    }
}

}  // namespace
