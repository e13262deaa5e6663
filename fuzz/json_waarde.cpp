// The JSON reader on arbitrary bytes: the untyped tree. What it reads, the
// compact writer writes back as UTF-8 text that reads as the same tree. The
// first eight bytes, taken as a double, give the writer's two number texts,
// which read back as that double.
#include "hulp.hpp"

#include <cstdlib>
#include <cstring>
#include <string>

#include "json/lezer.hpp"
#include "json/schrijver.hpp"
#include "json/tekst.hpp"

namespace {

void controleer_getal(const std::uint8_t* data) {
    double waarde;
    std::memcpy(&waarde, data, sizeof waarde);
    const std::string json = zyl::json::json_getal_tekst(waarde);
    const std::string decimaal = zyl::json::decimaal_getal_tekst(waarde);
    if (!std::isfinite(waarde)) {
        zyl::fuzz::verwacht(json == "null", "a non-finite number is written as null", json);
        return;
    }
    zyl::fuzz::verwacht(std::strtod(json.c_str(), nullptr) == waarde && std::signbit(std::strtod(json.c_str(), nullptr)) ==
                                                                          std::signbit(waarde),
                        "the JSON number text reads back as the same double", json);
    zyl::fuzz::verwacht(std::strtod(decimaal.c_str(), nullptr) == waarde, "the decimal text reads back as the same double",
                        decimaal);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= sizeof(double)) controleer_getal(data);
    const auto tekst = zyl::fuzz::als_tekst(data, size);
    auto waarde = zyl::json::lees_waarde_uit_tekst(tekst);
    if (!waarde) {
        zyl::fuzz::verwacht(!waarde.error().tekst().empty(), "an error has a text");
        return 0;
    }
    const std::string compact = zyl::json::schrijf_compact(*waarde);
    zyl::fuzz::verwacht(zyl::json::is_geldige_utf8(compact), "what the reader accepts is UTF-8", compact);
    const auto terug = zyl::json::lees_waarde_uit_tekst(compact);
    if (!terug) zyl::fuzz::faal("the compact text reads back", terug.error().tekst() + " in " + compact);
    zyl::fuzz::verwacht(zyl::fuzz::bijna_gelijk(*waarde, *terug), "the compact text reads as the same tree", compact);
    return 0;
}
