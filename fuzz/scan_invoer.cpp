// The scan command's argument: the bytes read as a value, decoded as the
// command's input record, and what the command takes from the contract
// before the engine runs (the scan mode, the documents of the extended
// scan).
#include "hulp.hpp"

#include "app/commands/scan_command.hpp"
#include "json/lezer.hpp"
#include "json/record.hpp"
#include "scan_engine_tv/document_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto tekst = zyl::fuzz::als_tekst(data, size);
    const auto waarde = zyl::json::lees_waarde_uit_tekst(tekst);
    if (!waarde) return 0;
    const auto invoer = zyl::app::lees_scan_command_invoer(*waarde);
    if (!invoer) {
        zyl::fuzz::verwacht(!invoer.error().heeft_positie(), "an error from a tree has no position");
        return 0;
    }
    (void)zyl::app::scan_modus_van(invoer->invoercontract);
    for (const char* soort : {"verwerkingsregister", "privacybeleid", "dpia", ""})
        (void)scan_engine_tv::zoek_document(invoer->invoercontract, soort);

    const std::string geschreven = zyl::json::naar_json_tekst(*invoer);
    const auto boom = zyl::json::lees_waarde_uit_tekst(geschreven);
    if (!boom) zyl::fuzz::faal("the written argument reads back", boom.error().tekst());
    const auto terug = zyl::app::lees_scan_command_invoer(*boom);
    if (!terug) zyl::fuzz::faal("the written argument decodes", terug.error().tekst());
    zyl::fuzz::verwacht(zyl::fuzz::bijna_gelijk(terug->invoercontract, invoer->invoercontract),
                        "the written argument decodes as itself", geschreven);
    return 0;
}
