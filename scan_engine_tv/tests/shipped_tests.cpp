// The rule set and parameters the application ships: they load, every rule
// evaluates against contracts the page can send, and the scores are the
// expected ones for all defaults, all best answers and a few mixed ones.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "scan_engine_tv/engine.hpp"
#include "scan_engine_tv/parameters.hpp"
#include "scan_engine_tv/ruleset.hpp"
#include "scan_engine_tv/scorer.hpp"
#include "test_hulp.hpp"

namespace {

using nlohmann::json;
using scan_engine_tv::RegelStatus;
using scan_engine_tv::ScanModus;
using scan_engine_tv::ScoreResultaat;

const std::filesystem::path resources = ZYL_RESOURCE_DIR;
const std::filesystem::path ruleset_pad = resources / "zyl_triveld_ruleset_v1_0_7.json";
const std::filesystem::path parameters_pad = resources / "zyl_triveld_ruleset_parameters_v1_3.json";

json opslag(json wijzigingen = json::object()) {
    json item = {{"systeem_naam", "CRM"},
                 {"locatie_land", ""},
                 {"opslagtype", ""},
                 {"cloud_provider", ""},
                 {"verwerker_naam", ""},
                 {"verwerkersovereenkomst_aanwezig", nullptr},
                 {"categorie_gegevens", json::array()},
                 {"bewaartermijn", ""},
                 {"encryptie_at_rest", nullptr},
                 {"encryptie_in_transit", nullptr},
                 {"verwerkingsgrondslag", ""},
                 {"toestemming_aantoonbaar", nullptr}};
    item.merge_patch(wijzigingen);
    return item;
}

// What the page sends when only the required questions were answered and
// everything else was left at its default.
json standaard_contract() {
    json org = json::object();
    for (const char* k : {"dpo_aangesteld", "verwerkingsregister_aanwezig", "privacybeleid_aanwezig",
                          "datalekprocedure_aanwezig", "leverancier_beveiligingsbeoordeling",
                          "verwijderprocedure_aanwezig", "inzageprocedure_aanwezig", "rectificatieprocedure_aanwezig",
                          "beperkingsprocedure_aanwezig", "overdraagbaarheidsprocedure_aanwezig",
                          "bezwaarprocedure_aanwezig", "geautomatiseerde_besluitvorming_van_toepassing"})
        org[k] = false;
    for (const char* k : {"verwerkingsregister_laatst_bijgewerkt", "dpia_uitgevoerd_indien_nodig",
                          "verwijderprocedure_gedocumenteerd", "inzageprocedure_gedocumenteerd",
                          "rectificatieprocedure_gedocumenteerd", "beperkingsprocedure_gedocumenteerd",
                          "kennisgevingsplicht_nagekomen", "overdraagbaarheidsprocedure_gedocumenteerd",
                          "bezwaarprocedure_gedocumenteerd", "geautomatiseerde_besluitvorming_procedure_aanwezig",
                          "geautomatiseerde_besluitvorming_gedocumenteerd"})
        org[k] = nullptr;
    return {
        {"metadata",
         {{"scan_id", "TV-1767225600000"},
          {"product", "morvane_zyl_triveld"},
          {"scan_modus", "triveld"},
          {"datum_tijd", "2026-01-01T00:00:00.000Z"}}},
        {"scan_configuratie",
         {{"scan_modus", "triveld"}, {"geschatte_doorlooptijd", 2}, {"deep_dive_documenten", json::array()}}},
        {"organisatie",
         {{"organisatie_naam", "Voorbeeld B.V."},
          {"kvk_nummer", "12345678"},
          {"sbi_code", "62"},
          {"sbi_code_handmatig_omschrijving", nullptr},
          {"aantal_medewerkers", "11_50"},
          {"verwerkingen_buiten_eer", false}}},
        {"dataopslag", json::array({opslag()})},
        {"toegangsrechten",
         {{"rbac_geimplementeerd", false},
          {"least_privilege_toegepast", false},
          {"mfa_verplicht", false},
          {"toegangslog_aanwezig", false},
          {"periodieke_toegangsreview", "nooit"}}},
        {"organisatorisch", org},
        {"rapport_opslag_locatie", "/tmp"},
        {"rapport_bestandsnaam", "/tmp/zyl_triveld_20260101_000000.pdf"},
    };
}

json beste_opslag(json wijzigingen = json::object()) {
    json item = opslag({{"locatie_land", "nl"},
                        {"opslagtype", "eigen_server"},
                        {"verwerker_naam", "Hosting B.V."},
                        {"verwerkersovereenkomst_aanwezig", true},
                        {"categorie_gegevens", {"contactgegevens", "bsn"}},
                        {"bewaartermijn", "2_jaar"},
                        {"encryptie_at_rest", true},
                        {"encryptie_in_transit", true},
                        {"verwerkingsgrondslag", "toestemming"},
                        {"toestemming_aantoonbaar", true}});
    item.merge_patch(wijzigingen);
    return item;
}

json beste_contract(json wijzigingen = json::object()) {
    json c = standaard_contract();
    for (auto& [k, v] : c["organisatorisch"].items()) v = true;
    c["organisatorisch"]["verwerkingsregister_laatst_bijgewerkt"] = "2025-01-15";
    c["organisatorisch"]["dpia_uitgevoerd_indien_nodig"] = "ja";
    for (auto& [k, v] : c["toegangsrechten"].items()) v = true;
    c["toegangsrechten"]["periodieke_toegangsreview"] = "kwartaal";
    c["dataopslag"] = json::array({beste_opslag(), beste_opslag({{"systeem_naam", "HR"}, {"verwerkingsgrondslag", "wettelijke_verplichting"},
                                                                  {"toestemming_aantoonbaar", nullptr}})});
    c.merge_patch(wijzigingen);
    return c;
}

struct Uitslag {
    ScoreResultaat score;
    std::map<std::string, RegelStatus> status;  // by rule_id
    std::size_t documentresultaten = 0;
};

Uitslag scan(json contract, ScanModus modus) {
    testing::internal::CaptureStderr();
    auto r = scan_engine_tv::voer_scan_uit(
        {ruleset_pad, parameters_pad, std::move(contract), {}, std::make_shared<std::atomic<bool>>(false), modus});
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r) << r.error().naam() << ": " << r.error().bericht;
    if (!r) return {};
    Uitslag u{scan_engine_tv::bereken_score(r->regel_resultaten), {}, r->document_resultaten.size()};
    for (const auto& rr : r->regel_resultaten) u.status[rr.rule_id] = rr.status;
    return u;
}

std::set<std::string> niet_goed(const Uitslag& u) {
    std::set<std::string> ids;
    for (const auto& [id, status] : u.status)
        if (status != RegelStatus::Goed) ids.insert(id);
    return ids;
}

void verwacht_score(const ScoreResultaat& s, const ScoreResultaat& verwacht) {
    EXPECT_EQ(s.compliance_percentage, verwacht.compliance_percentage);
    EXPECT_EQ(s.laag, verwacht.laag);
    EXPECT_EQ(s.midden, verwacht.midden);
    EXPECT_EQ(s.hoog, verwacht.hoog);
    EXPECT_EQ(s.score_klasse_index, verwacht.score_klasse_index);
}

TEST(MeegeleverdeRegelset, LoadsWithSevenDocumentRulesForTheExtendedScanOnly) {
    const auto ruleset = scan_engine_tv::laad_ruleset(ruleset_pad);
    ASSERT_TRUE(ruleset) << ruleset.error().bericht;
    EXPECT_EQ(ruleset->regels.size(), 42u);
    std::map<std::string, int> documenttypen;
    for (const auto& r : ruleset->regels) {
        SCOPED_TRACE(r.rule_id);
        EXPECT_FALSE(r.titel.empty());
        if (r.vereist_document_type) {
            ++documenttypen[*r.vereist_document_type];
            EXPECT_EQ(r.scan_modus, scan_engine_tv::RegelScanModus::TriveldMetDocumentcontroleAlleen);
        }
        // No date window: the page sends the register date as typed ("JJJJ-MM-DD").
        EXPECT_EQ(r.check.find(" binnen "), std::string::npos);
    }
    EXPECT_EQ(documenttypen, (std::map<std::string, int>{{"datalekprocedure", 1}, {"dpia", 1},
                                                         {"informatiebeveiligingsbeleid", 1}, {"overig", 1},
                                                         {"privacybeleid", 1}, {"verwerkersovereenkomst", 1},
                                                         {"verwerkingsregister", 1}}));
    const auto parameters = scan_engine_tv::laad_parameters(parameters_pad);
    ASSERT_TRUE(parameters) << parameters.error().bericht;
    EXPECT_EQ(parameters->maanden, 12u);
}

TEST(MeegeleverdeRegelset, AllDefaults) {
    const Uitslag snel = scan(standaard_contract(), ScanModus::Triveld);
    EXPECT_EQ(snel.status.size(), 35u);
    verwacht_score(snel.score, {37.142857142857146, 0, 13, 9, 2});
    // Unanswered questions that only apply in some situations do not count against the organisation.
    for (const char* id : {"ZYL-ART7-01", "ZYL-ART19-01", "ZYL-ART17-02", "ZYL-ART22-01", "ZYL-ART22-02", "ZYL-ART28-01",
                           "ZYL-ART44-01", "ZYL-ART44-03"})
        EXPECT_EQ(snel.status.at(id), RegelStatus::Goed) << id;
    EXPECT_EQ(snel.status.at("ZYL-ART30-01"), RegelStatus::Verkeerd);
    EXPECT_EQ(snel.status.at("ZYL-ART17-01"), RegelStatus::Verkeerd);

    const Uitslag uitgebreid = scan(standaard_contract(), ScanModus::TriveldMetDocumentcontrole);
    EXPECT_EQ(uitgebreid.documentresultaten, 7u);
    verwacht_score(uitgebreid.score, {30.952380952380953, 1, 16, 12, 2});
}

TEST(MeegeleverdeRegelset, AllBestAnswersScoreFullMarks) {
    const Uitslag snel = scan(beste_contract(), ScanModus::Triveld);
    verwacht_score(snel.score, {100.0, 0, 0, 0, 0});

    // The extended scan with all seven documents present on disk.
    const zyl_test::TijdelijkeMap map;
    json documenten = json::array();
    for (const char* type : {"verwerkingsregister", "verwerkersovereenkomst", "privacybeleid", "datalekprocedure", "dpia",
                             "informatiebeveiligingsbeleid", "overig"}) {
        const std::string naam = std::string(type) + ".pdf";
        documenten.push_back(
            {{"document_type", type}, {"bestandsnaam", naam}, {"bestandspad", map.schrijf(naam, type).string()}});
    }
    const Uitslag uitgebreid =
        scan(beste_contract({{"scan_configuratie", {{"deep_dive_documenten", documenten}}}}), ScanModus::TriveldMetDocumentcontrole);
    EXPECT_EQ(uitgebreid.status.size(), 42u);
    verwacht_score(uitgebreid.score, {100.0, 0, 0, 0, 0});
}

TEST(MeegeleverdeRegelset, MixedAnswers) {
    struct G {
        const char* naam;
        json contract;
        ScoreResultaat verwacht;
        std::vector<const char*> niet_goed;
    };
    json lagen = beste_contract();
    for (const char* k : {"verwijderprocedure_gedocumenteerd", "inzageprocedure_gedocumenteerd",
                          "rectificatieprocedure_gedocumenteerd", "beperkingsprocedure_gedocumenteerd",
                          "overdraagbaarheidsprocedure_gedocumenteerd", "bezwaarprocedure_gedocumenteerd"})
        lagen["organisatorisch"][k] = false;
    lagen["organisatorisch"]["kennisgevingsplicht_nagekomen"] = false;
    const G gevallen[] = {
        {"no DPO, never a review of access rights",
         beste_contract({{"organisatorisch", {{"dpo_aangesteld", false}}},
                         {"toegangsrechten", {{"periodieke_toegangsreview", "nooit"}}}}),
         {94.28571428571428, 0, 2, 0, 0},
         {"ZYL-ART37-01", "ZYL-ART32-04"}},
        {"a US cloud system without a processor agreement",
         beste_contract({{"dataopslag", json::array({beste_opslag(), beste_opslag({{"locatie_land", "us"},
                                                                                    {"opslagtype", "non_eu_cloud"},
                                                                                    {"cloud_provider", "aws"},
                                                                                    {"verwerkersovereenkomst_aanwezig", false}})})}}),
         {91.42857142857143, 0, 2, 1, 2},
         {"ZYL-ART28-01", "ZYL-ART44-02", "ZYL-ART44-03"}},
        {"procedures present but undocumented, recipients not notified", lagen, {80.0, 7, 0, 0, 0},
         {"ZYL-ART15-02", "ZYL-ART17-02", "ZYL-ART19-01"}},
        {"automated decisions without a procedure, DPIA unknown",
         beste_contract({{"organisatorisch",
                          {{"geautomatiseerde_besluitvorming_procedure_aanwezig", false},
                           {"dpia_uitgevoerd_indien_nodig", "onbekend"}}}}),
         {94.28571428571428, 0, 0, 2, 2},
         {"ZYL-ART22-01", "ZYL-ART35-01"}},
        {"consent not demonstrable for one system, no retention period",
         beste_contract({{"dataopslag", json::array({beste_opslag({{"toestemming_aantoonbaar", false}, {"bewaartermijn", "onbepaald"}})})}}),
         {94.28571428571428, 0, 1, 1, 2},
         {"ZYL-ART7-01", "ZYL-ART5-02"}},
    };
    for (const G& g : gevallen) {
        SCOPED_TRACE(g.naam);
        const Uitslag u = scan(g.contract, ScanModus::Triveld);
        verwacht_score(u.score, g.verwacht);
        for (const char* id : g.niet_goed) EXPECT_NE(u.status.at(id), RegelStatus::Goed) << id;
    }
}

// A bakery that keeps only names and addresses in its own till system: no
// special categories, no BSN, no register and no procedure for any right of
// the data subjects, so the page never asked the questions behind those
// answers and sends them as null. Access is by role and least privilege,
// without MFA or an access log; no DPO.
json bakkerij() {
    json c = standaard_contract();
    c["dataopslag"] = json::array({opslag({{"systeem_naam", "Kassasysteem"},
                                           {"locatie_land", "nl"},
                                           {"opslagtype", "eigen_server"},
                                           {"categorie_gegevens", {"naam_adres_woonplaats"}},
                                           {"bewaartermijn", "7_jaar"},
                                           {"encryptie_at_rest", true},
                                           {"encryptie_in_transit", true},
                                           {"verwerkingsgrondslag", "overeenkomst"}})});
    c["toegangsrechten"] = {{"rbac_geimplementeerd", true},
                            {"least_privilege_toegepast", true},
                            {"mfa_verplicht", false},
                            {"toegangslog_aanwezig", false},
                            {"periodieke_toegangsreview", "jaarlijks"}};
    json& org = c["organisatorisch"];
    org["privacybeleid_aanwezig"] = true;
    org["datalekprocedure_aanwezig"] = true;
    org["dpia_uitgevoerd_indien_nodig"] = "niet_van_toepassing";
    org["leverancier_beveiligingsbeoordeling"] = true;
    return c;
}

TEST(MeegeleverdeRegelset, ABakeryIsToldWhatItLacksOnceAndNothingThatDoesNotConcernIt) {
    const Uitslag u = scan(bakkerij(), ScanModus::Triveld);
    // Each missing measure once: no finding about special categories or the
    // BSN, none about the documentation of a procedure that is not there.
    EXPECT_EQ(niet_goed(u), (std::set<std::string>{"ZYL-ART30-01", "ZYL-ART37-01", "ZYL-ART32-02", "ZYL-ART32-03",
                                                   "ZYL-ART15-01", "ZYL-ART16-01", "ZYL-ART17-01", "ZYL-ART18-01",
                                                   "ZYL-ART20-01", "ZYL-ART21-01"}));
}

// Every question that the page asks only after another answer, left unasked:
// the dependent fields as the page then sends them (null or ""), from the best
// answers. Only the rule of the answer that closed the question may fail.
TEST(MeegeleverdeRegelset, QuestionsThePageDidNotAskCountAgainstNothing) {
    struct G {
        std::string naam;
        std::function<void(json&)> zet;
        std::set<std::string> niet_goed;
    };
    // The procedure of each right of the data subjects and the rule of its presence.
    static const std::map<std::string, std::string> procedures = {
        {"verwijderprocedure", "ZYL-ART17-01"},          {"inzageprocedure", "ZYL-ART15-01"},
        {"rectificatieprocedure", "ZYL-ART16-01"},       {"beperkingsprocedure", "ZYL-ART18-01"},
        {"overdraagbaarheidsprocedure", "ZYL-ART20-01"}, {"bezwaarprocedure", "ZYL-ART21-01"}};
    std::vector<G> gevallen = {
        {"no register, so no date of its last update",
         [](json& c) {
             c["organisatorisch"]["verwerkingsregister_aanwezig"] = false;
             c["organisatorisch"]["verwerkingsregister_laatst_bijgewerkt"] = nullptr;
         },
         {"ZYL-ART30-01"}},
        {"no right has a procedure, so no notification question either",
         [](json& c) {
             for (const auto& [procedure, regel] : procedures) {
                 c["organisatorisch"][procedure + "_aanwezig"] = false;
                 c["organisatorisch"][procedure + "_gedocumenteerd"] = nullptr;
             }
             c["organisatorisch"]["kennisgevingsplicht_nagekomen"] = nullptr;
         },
         {"ZYL-ART17-01", "ZYL-ART15-01", "ZYL-ART16-01", "ZYL-ART18-01", "ZYL-ART20-01", "ZYL-ART21-01"}},
        {"no automated decisions",
         [](json& c) {
             c["organisatorisch"]["geautomatiseerde_besluitvorming_van_toepassing"] = false;
             c["organisatorisch"]["geautomatiseerde_besluitvorming_procedure_aanwezig"] = nullptr;
             c["organisatorisch"]["geautomatiseerde_besluitvorming_gedocumenteerd"] = nullptr;
         },
         {}},
        {"no system on consent, no system in a cloud, a branch from the list",
         [](json& c) {
             for (json& s : c["dataopslag"]) {
                 s["verwerkingsgrondslag"] = "overeenkomst";
                 s["toestemming_aantoonbaar"] = nullptr;
                 s["opslagtype"] = "eigen_server";
                 s["cloud_provider"] = "";
             }
             c["organisatie"]["sbi_code"] = "62";
             c["organisatie"]["sbi_code_handmatig_omschrijving"] = nullptr;
         },
         {}},
    };
    // Each right on its own: only the rule of its own procedure fails.
    for (const auto& [procedure, regel] : procedures) {
        gevallen.push_back({"no " + procedure,
                            [procedure](json& c) {
                                c["organisatorisch"][procedure + "_aanwezig"] = false;
                                c["organisatorisch"][procedure + "_gedocumenteerd"] = nullptr;
                            },
                            {regel}});
    }
    for (const G& g : gevallen) {
        SCOPED_TRACE(g.naam);
        json contract = beste_contract();
        g.zet(contract);
        EXPECT_EQ(niet_goed(scan(std::move(contract), ScanModus::Triveld)), g.niet_goed);
    }
}

// The explanation and advice of every rule, as the report hands them to a
// board: about the organisation's own measures (never about filling in this
// scan), and a deadline of the law with the conditions the law sets to it.
TEST(MeegeleverdeRegelset, TextsAskNoMoreThanTheLaw) {
    std::ifstream in(ruleset_pad, std::ios::binary);
    const json regelset = json::parse(in);
    for (const json& regel : regelset.at("regels")) {
        SCOPED_TRACE(regel.at("rule_id").get<std::string>());
        for (const char* sleutel : {"toelichting", "aanbeveling"}) {
            const std::string tekst = regel.value(sleutel, "");
            EXPECT_FALSE(tekst.empty()) << sleutel;
            EXPECT_EQ(tekst.find("scan"), std::string::npos) << tekst;
            // A breach is to be notified within 72 hours where feasible, and
            // only one that is likely to result in a risk.
            if (tekst.find("72 uur") != std::string::npos) {
                EXPECT_NE(tekst.find("zo mogelijk"), std::string::npos) << tekst;
                EXPECT_NE(tekst.find("risico"), std::string::npos) << tekst;
            }
        }
    }
}

}  // namespace
