// The parameters file and its two inner records, each decoded from the same
// bytes; a decoded file written back decodes as itself.
#include "hulp.hpp"

#include "json/record.hpp"
#include "scan_engine_tv/parameters.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto tekst = zyl::fuzz::als_tekst(data, size);
    (void)scan_engine_tv::lees_parameter_waarden(tekst);
    (void)scan_engine_tv::lees_parameter_entry(tekst);
    const auto parameters = scan_engine_tv::lees_parameters(tekst);
    if (!parameters) return 0;
    const std::string geschreven = zyl::json::naar_json_tekst(*parameters);
    const auto terug = scan_engine_tv::lees_parameters(geschreven);
    if (!terug) zyl::fuzz::faal("the written parameters read back", terug.error() + " in " + geschreven);
    zyl::fuzz::verwacht(zyl::json::naar_json_tekst(*terug) == geschreven, "the written parameters read as themselves",
                        geschreven);
    return 0;
}
