// The rule-set file: decoding, the loader's checks of each rule, and the
// report command's explanations taken from the same text. A decoded rule
// set written back decodes as itself.
#include "hulp.hpp"

#include "app/commands/rapport_command.hpp"
#include "json/lezer.hpp"
#include "json/record.hpp"
#include "scan_engine_tv/ruleset.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto tekst = zyl::fuzz::als_tekst(data, size);

    // The explanations are built from the raw tree's "regels" array whether or not lees_ruleset
    // accepts the text, so arrays the typed decoder refuses still reach bouw_regel_toelichtingen.
    if (const auto boom = zyl::json::lees_waarde_uit_tekst(tekst); boom && boom->is_object()) {
        if (const auto regels = boom->find("regels"); regels != boom->end() && regels->is_array())
            (void)zyl::app::bouw_regel_toelichtingen(*regels);
    }

    const auto ruleset = scan_engine_tv::lees_ruleset(tekst);
    if (!ruleset) return 0;
    for (const auto& regel : ruleset->regels) {
        const std::string_view kern = scan_engine_tv::trim_witruimte(regel.check);
        // The trimmed result must be a view into the check's own bytes, which the pointer range
        // proves.
        zyl::fuzz::verwacht(kern.data() >= regel.check.data() &&
                                kern.data() + kern.size() <= regel.check.data() + regel.check.size(),
                            "the trimmed check lies within the check", regel.check);
        // Rules with both or neither of gekoppeld_veld and vereist_document_type are skipped, so
        // only a rule with exactly one of them goes on.
        if (regel.gekoppeld_veld.has_value() == regel.vereist_document_type.has_value()) continue;
        // The syntax check runs only for a rule with a gekoppeld_veld and no
        // vereist_document_type.
        if (!regel.vereist_document_type) (void)scan_engine_tv::controleer_check_syntax(regel.check);
    }

    // The decoded rule set written back must decode and write out as the same text.
    const std::string geschreven = zyl::json::naar_json_tekst(*ruleset);
    const auto terug = scan_engine_tv::lees_ruleset(geschreven);
    if (!terug) zyl::fuzz::faal("the written rule set reads back", terug.error() + " in " + geschreven);
    zyl::fuzz::verwacht(zyl::json::naar_json_tekst(*terug) == geschreven, "the written rule set reads as itself",
                        geschreven);
    return 0;
}
