// The typed reader: a record with a field of every kind the record reader
// decodes, read from text, and the same text read as a tree and decoded from
// that. Both roads give the same record, and the record written back reads
// as itself. The text read as one string gives its debug form.
#include "hulp.hpp"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "json/lezer.hpp"
#include "json/record.hpp"
#include "json/tekst.hpp"

namespace {

enum class Soort : std::uint8_t { Een, Twee, Drie };

struct Binnen {
    std::string naam;
    std::optional<std::uint32_t> getal;
    bool operator==(const Binnen&) const = default;
};

struct Alles {
    std::string tekst;
    bool vlag = false;
    std::uint32_t klein = 0;
    std::uint64_t groot = 0;
    double reeel = 0;
    nlohmann::json vrij;
    std::optional<std::string> misschien;
    std::vector<Binnen> lijst;
    Soort soort = Soort::Een;
    std::optional<std::vector<Soort>> soorten;
    Binnen binnen;
};

bool bijna_gelijk(const Alles& a, const Alles& b) {
    return a.tekst == b.tekst && a.vlag == b.vlag && a.klein == b.klein && a.groot == b.groot &&
           zyl::fuzz::bijna_gelijk(a.reeel, b.reeel) && zyl::fuzz::bijna_gelijk(a.vrij, b.vrij) &&
           a.misschien == b.misschien && a.lijst == b.lijst && a.soort == b.soort && a.soorten == b.soorten &&
           a.binnen == b.binnen;
}

bool gelijk(const Alles& a, const Alles& b) {
    return bijna_gelijk(a, b) && a.reeel == b.reeel && a.vrij == b.vrij;
}

}  // namespace

template <>
struct zyl::json::EnumInfo<Soort> {
    static constexpr std::array<std::string_view, 3> waarden{"een", "twee", "drie"};
};

template <>
struct zyl::json::RecordInfo<Binnen> {
    static constexpr std::string_view naam = "Binnen";
    static constexpr auto velden = std::tuple{veld("naam", &Binnen::naam), veld("getal", &Binnen::getal)};
};

template <>
struct zyl::json::RecordInfo<Alles> {
    using T = Alles;
    static constexpr std::string_view naam = "Alles";
    static constexpr auto velden = std::tuple{
        veld("tekst", &T::tekst),         veld("vlag", &T::vlag),       veld("klein", &T::klein),
        veld("groot", &T::groot),         veld("reeel", &T::reeel),     veld("vrij", &T::vrij),
        veld("misschien", &T::misschien), veld("lijst", &T::lijst),     veld("soort", &T::soort),
        veld("soorten", &T::soorten),     veld("binnen", &T::binnen),
    };
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace json = zyl::json;
    const auto tekst = zyl::fuzz::als_tekst(data, size);

    if (const auto s = json::lees_uit_tekst<std::string>(tekst)) (void)json::debug_tekst(*s);
    (void)json::lees_uit_tekst<std::vector<Soort>>(tekst);

    const auto record = json::lees_uit_tekst<Alles>(tekst);
    if (!record) {
        zyl::fuzz::verwacht(record.error().heeft_positie(), "an error read from text has a position",
                            record.error().tekst());
        return 0;
    }

    // A skipped member has no nesting limit and its numbers are only
    // checked for their form, so the tree reader may refuse what the record
    // reader accepted; where it reads the text, the two agree.
    if (const auto boom = json::lees_waarde_uit_tekst(tekst)) {
        const auto uit_boom = json::lees_uit_boom<Alles>(*boom);
        if (!uit_boom) zyl::fuzz::faal("the tree decodes as the text did", uit_boom.error().tekst());
        zyl::fuzz::verwacht(gelijk(*record, *uit_boom), "the tree gives the record the text gave");
    }

    const std::string geschreven = json::naar_json_tekst(*record);
    const auto terug = json::lees_uit_tekst<Alles>(geschreven);
    if (!terug) zyl::fuzz::faal("the written record reads back", terug.error().tekst() + " in " + geschreven);
    zyl::fuzz::verwacht(bijna_gelijk(*record, *terug), "the written record reads as itself", geschreven);
    return 0;
}
