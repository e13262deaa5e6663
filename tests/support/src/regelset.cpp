/*
 * Builds rule JSON by appending members, each followed by a comma, then trimming the last one; a
 * rule set wraps the comma-joined rules in a fixed _meta header.
 */
#include "test_support/regelset.hpp"

#include "json/tekst.hpp"

namespace zyl_test {

namespace {

// Appends "naam": and the value escaped as a JSON string, always followed by a comma.
void lid(std::string& uit, std::string_view naam, std::string_view waarde) {
    uit += '"';
    uit += naam;
    uit += "\":";
    zyl::json::schrijf_json_string(uit, waarde);
    uit += ',';
}

}  // namespace

std::string regel_tekst(const TestRegel& r) {
    std::string uit = "{";
    lid(uit, "rule_id", r.id);
    lid(uit, "artikel", r.artikel);
    lid(uit, "titel", r.titel);
    // check_json is inserted unescaped, so it can be any JSON value, not only a string.
    if (r.check_json)
        uit += "\"check\":" + *r.check_json + ",";
    else
        lid(uit, "check", r.check);
    lid(uit, "scan_modus", r.scan_modus);
    lid(uit, "risico_niveau", r.risico);
    lid(uit, "boete_categorie", r.boete);
    lid(uit, "status_bij_falen", r.status_bij_falen);
    // Drops the comma after status_bij_falen; leden, when not empty, brings its own leading comma.
    uit.pop_back();
    if (!r.leden.empty()) uit += "," + r.leden;
    return uit + "}";
}

std::string regelset_tekst(std::string_view regels_json) {
    return R"({"_meta":{"ruleset_versie":"1","gekoppeld_datamodel":"d","gekoppelde_parameters":"p"},"regels":[)" +
           std::string(regels_json) + "]}";
}

std::string regelset_tekst(const std::vector<TestRegel>& regels) {
    std::string lijst;
    for (const TestRegel& r : regels) lijst += (lijst.empty() ? "" : ",") + regel_tekst(r);
    return regelset_tekst(lijst);
}

}  // namespace zyl_test
