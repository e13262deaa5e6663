// The JSON reader on arbitrary bytes: the untyped tree. What it reads, the
// compact writer writes back as UTF-8 text that reads as the same tree.
#include "hulp.hpp"

#include "json/lezer.hpp"
#include "json/schrijver.hpp"
#include "json/tekst.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto tekst = zyl::fuzz::als_tekst(data, size);
    if (zyl::fuzz::sla_over(tekst)) return 0;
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
