// The report command's argument: the bytes read as a value and decoded by
// both of the command's decoders; a decoded argument written back decodes as
// itself.
#include "hulp.hpp"

#include "app/commands/rapport_command.hpp"
#include "json/lezer.hpp"
#include "json/record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto tekst = zyl::fuzz::als_tekst(data, size);
    const auto waarde = zyl::json::lees_waarde_uit_tekst(tekst);
    if (!waarde) return 0;
    const auto lijst = zyl::app::lees_rapport_command_invoer_lijst(*waarde);
    const auto invoer = zyl::app::lees_rapport_command_invoer(*waarde);
    zyl::fuzz::verwacht(invoer.has_value() == lijst.has_value(), "both decoders take the same values");
    if (!invoer) {
        zyl::fuzz::verwacht(!invoer.error().heeft_positie(), "an error from a tree has no position");
        return 0;
    }
    const std::string geschreven = zyl::json::naar_json_tekst(*invoer);
    const auto boom = zyl::json::lees_waarde_uit_tekst(geschreven);
    if (!boom) zyl::fuzz::faal("the written argument reads back", boom.error().tekst());
    const auto terug = zyl::app::lees_rapport_command_invoer(*boom);
    if (!terug) zyl::fuzz::faal("the written argument decodes", terug.error().tekst());
    zyl::fuzz::verwacht(zyl::json::naar_json_tekst(*terug) == geschreven, "the written argument decodes as itself",
                        geschreven);
    return 0;
}
