// The JSON text of a small rule set for tests, built from a few rule
// descriptions, and a parameters file to go with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zyl_test {

// One rule; the defaults make a field rule on `a` that fails "verkeerd" with
// risk "hoog".
struct TestRegel {
    std::string id = "R1";
    std::string artikel = "Art. 5";
    std::string titel = "T";
    std::string check = "a == true";         // written as a JSON string
    std::optional<std::string> check_json;   // or, when set, this JSON text as it stands
    std::string scan_modus = "triveld";
    std::string risico = "hoog";
    std::string boete = "categorie1";
    std::string status_bij_falen = "verkeerd";
    // Members written as they stand after status_bij_falen, "" for none: the
    // rule's link (gekoppeld_veld or vereist_document_type) and any more.
    std::string leden = R"("gekoppeld_veld":"a")";
};

// A document rule: no field, the document type `type`.
inline std::string document_koppeling(std::string_view type) {
    return R"("vereist_document_type":")" + std::string(type) + "\"";
}

// One rule as a compact JSON object, members in the order above.
std::string regel_tekst(const TestRegel& regel);

// A rule set: `_meta` (versie "1", datamodel "d", parameters "p") and the
// rules, compact. The second form takes the text between the brackets of
// `regels` as it stands.
std::string regelset_tekst(const std::vector<TestRegel>& regels);
std::string regelset_tekst(std::string_view regels_json);

// A parameters file: register currency 12 months, rule-set currency 30 days.
inline constexpr std::string_view parameters_tekst =
    R"({"parameters":{"verwerkingsregister_actualiteit_maanden":{"waarde":12},"ruleset_actualiteit_dagen":{"waarde":30}}})";

}  // namespace zyl_test
