// The rule set and parameters the application ships, scanned against the
// input contracts that the page builds for realistic organisations and for
// one-change variants of a model organisation (tests/organisaties: the
// end-to-end group Organisaties holds the page to those contracts). Each
// organisation is told exactly what the law asks of it and it lacks, no
// more, and the traffic lights stand side by side.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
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
const std::string niet_gevraagd = "niet_gevraagd";

enum Klasse : std::uint8_t { Groen, Oranje, Rood };

json lees_json(const std::filesystem::path& pad) {
    std::ifstream in(pad, std::ios::binary);
    return json::parse(in);
}

// The first day of the month `n` months before today, at 00:00 UTC, as the
// page sends a register date typed as that day.
std::string maanden_geleden(int n) {
    using namespace std::chrono;
    const year_month_day vandaag{floor<days>(system_clock::now())};
    const year_month maand = year_month{vandaag.year(), vandaag.month()} - months{n};
    char tekst[32];
    std::snprintf(tekst, sizeof tekst, "%04d-%02u-01T00:00:00Z", static_cast<int>(maand.year()),
                  static_cast<unsigned>(maand.month()));
    return tekst;
}

// The fixtures write a date relative to the day of the test as
// {"maanden_geleden": N}.
void vul_datums_in(json& waarde) {
    if (waarde.is_object() && waarde.size() == 1 && waarde.contains("maanden_geleden")) {
        waarde = maanden_geleden(waarde["maanden_geleden"].get<int>());
        return;
    }
    if (waarde.is_structured())
        for (auto& kind : waarde) vul_datums_in(kind);
}

const json& contracten() {
    static const json alle = [] {
        json c = lees_json(ZYL_ORGANISATIES);
        vul_datums_in(c);
        return c;
    }();
    return alle;
}

json contract(const std::string& naam) { return contracten().at(naam); }

struct Uitslag {
    ScoreResultaat score;
    std::map<std::string, RegelStatus> status;  // by rule_id
};

Uitslag scan(json contract, ScanModus modus = ScanModus::Triveld) {
    testing::internal::CaptureStderr();
    auto r = scan_engine_tv::voer_scan_uit(
        {ruleset_pad, parameters_pad, std::move(contract), {}, std::make_shared<std::atomic<bool>>(false), modus});
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r) << r.error().naam() << ": " << r.error().bericht;
    if (!r) return {};
    Uitslag u{scan_engine_tv::bereken_score(r->regel_resultaten), {}};
    for (const auto& rr : r->regel_resultaten) u.status[rr.rule_id] = rr.status;
    return u;
}

std::set<std::string> niet_goed(const Uitslag& u) {
    std::set<std::string> ids;
    for (const auto& [id, status] : u.status)
        if (status != RegelStatus::Goed) ids.insert(id);
    return ids;
}

const json& regel(const std::string& rule_id) {
    static const json regelset = lees_json(ruleset_pad);
    for (const json& r : regelset.at("regels"))
        if (r.at("rule_id") == rule_id) return r;
    throw std::out_of_range(rule_id);
}

TEST(MeegeleverdeRegelset, LoadsWithFiveDocumentRulesForTheExtendedScanOnly) {
    const auto ruleset = scan_engine_tv::laad_ruleset(ruleset_pad);
    ASSERT_TRUE(ruleset) << ruleset.error().bericht;
    EXPECT_EQ(ruleset->regels.size(), 38u);
    std::set<std::string> documenttypen;
    for (const auto& r : ruleset->regels) {
        SCOPED_TRACE(r.rule_id);
        EXPECT_FALSE(r.titel.empty());
        if (r.vereist_document_type) {
            documenttypen.insert(*r.vereist_document_type);
            EXPECT_EQ(r.scan_modus, scan_engine_tv::RegelScanModus::TriveldMetDocumentcontroleAlleen);
        }
    }
    // What every organisation must be able to show; a processor agreement
    // only where there is a processor, which a document rule cannot see.
    EXPECT_EQ(documenttypen, (std::set<std::string>{"datalekprocedure", "dpia", "informatiebeveiligingsbeleid",
                                                    "privacybeleid", "verwerkingsregister"}));
    const auto parameters = scan_engine_tv::laad_parameters(parameters_pad);
    ASSERT_TRUE(parameters) << parameters.error().bericht;
    EXPECT_EQ(parameters->maanden, 12u);
}

// The parameters file's month count holds the register to its window, and the
// finding names the same number of months.
TEST(MeegeleverdeRegelset, TheRegisterIsHeldToTheWindowOfTheParametersFile) {
    const auto parameters = scan_engine_tv::laad_parameters(parameters_pad);
    ASSERT_TRUE(parameters);
    const json& r = regel("ZYL-ART30-01");
    EXPECT_NE(r.at("check").get<std::string>().find(
                  "organisatorisch.verwerkingsregister_laatst_bijgewerkt binnen {verwerkingsregister_actualiteit_maanden} maanden"),
              std::string::npos);
    EXPECT_NE(r.at("toelichting").get<std::string>().find(std::to_string(parameters->maanden) + " maanden"),
              std::string::npos);

    struct G {
        const char* datum;
        RegelStatus status;
    };
    const std::string binnen = maanden_geleden(static_cast<int>(parameters->maanden) - 1);
    const std::string buiten = maanden_geleden(static_cast<int>(parameters->maanden) + 1);
    for (const G& g : {G{binnen.c_str(), RegelStatus::Goed}, G{buiten.c_str(), RegelStatus::Verkeerd},
                       G{"2019-05-01T00:00:00Z", RegelStatus::Verkeerd}}) {
        SCOPED_TRACE(g.datum);
        json c = contract("model");
        c["organisatorisch"]["verwerkingsregister_laatst_bijgewerkt"] = g.datum;
        EXPECT_EQ(scan(c).status.at("ZYL-ART30-01"), g.status);
    }
}

struct Verwachting {
    const char* naam;
    std::set<std::string> niet_goed;
    Klasse klasse;
};

// What each organisation of the fixtures lacks under the law, and its light.
const Verwachting verwachtingen[] = {
    {"model", {}, Groen},
    // A withdrawn answer no longer counts.
    {"model_besluiten_ingetrokken", {}, Groen},
    {"model_toestemming_ingetrokken", {}, Groen},
    {"model_wissing_ingetrokken", {"ZYL-ART17-01"}, Groen},
    // No procedure for any right of the data subjects.
    {"model_geen_procedures", {"ZYL-ART15-01", "ZYL-ART16-01", "ZYL-ART17-01", "ZYL-ART18-01", "ZYL-ART20-01"}, Rood},
    // An answer the page asked and the user left open is not a yes.
    {"model_besluiten_open", {"ZYL-ART22-01"}, Rood},
    {"model_toestemming_open", {"ZYL-ART7-01"}, Rood},
    {"model_overeenkomst_open", {"ZYL-ART28-01"}, Rood},
    // A question that cannot apply was not asked and fails nothing.
    {"model_papieren_archief", {}, Groen},
    {"model_publieke_taak", {}, Groen},
    // One fact, one finding; only what the answers show.
    {"model_saas_in_de_vs", {"ZYL-ART44-01"}, Groen},
    {"model_vs_cloud_in_frankfurt", {}, Groen},
    // The register date is used.
    {"model_register_verouderd", {"ZYL-ART30-01"}, Rood},
    {"model_register_zonder_datum", {"ZYL-ART30-01"}, Rood},
    {"model_geen_dpia_nodig", {}, Groen},
    {"model_termijn_onbepaald", {"ZYL-ART5-02"}, Groen},
    // A duty the scan cannot see is not forced to Rood.
    {"model_zonder_fg", {"ZYL-ART37-01"}, Groen},
    {"model_procedure_zonder_vastlegging", {"ZYL-ART15-02"}, Groen},
    {"alleen_verplicht",
     {"ZYL-ART30-01", "ZYL-ART37-01", "ZYL-ART13-01", "ZYL-ART6-01", "ZYL-ART17-01", "ZYL-ART15-01", "ZYL-ART16-01",
      "ZYL-ART18-01", "ZYL-ART32-01", "ZYL-ART25-01", "ZYL-ART32-02", "ZYL-ART32-03", "ZYL-ART32-04", "ZYL-ART32-05",
      "ZYL-ART32-06", "ZYL-ART33-01", "ZYL-ART35-01", "ZYL-ART5-02"},
     Rood},
    {"bakkerij",
     {"ZYL-ART30-01", "ZYL-ART37-01", "ZYL-ART17-01", "ZYL-ART15-01", "ZYL-ART16-01", "ZYL-ART18-01", "ZYL-ART20-01",
      "ZYL-ART28-01", "ZYL-ART28-02", "ZYL-ART32-01", "ZYL-ART32-02", "ZYL-ART32-03", "ZYL-ART32-04", "ZYL-ART33-01",
      "ZYL-ART35-01"},
     Rood},
    // The legal term of medical files is none of the choices; no objection
    // right on contract and consent.
    {"huisartsenpraktijk", {"ZYL-ART37-01", "ZYL-ART5-02"}, Groen},
    {"basisschool",
     {"ZYL-ART25-01", "ZYL-ART32-03", "ZYL-ART28-02", "ZYL-ART16-02", "ZYL-ART18-01", "ZYL-ART21-01", "ZYL-ART19-01"},
     Oranje},
    // No portability right on legal obligation and public task; the missing
    // FG is a finding.
    {"gemeente", {"ZYL-ART37-01"}, Groen},
    {"webwinkel",
     {"ZYL-ART37-01", "ZYL-ART33-01", "ZYL-ART28-02", "ZYL-ART32-03", "ZYL-ART17-02", "ZYL-ART18-01", "ZYL-ART20-01",
      "ZYL-ART22-02", "ZYL-ART44-01"},
     Rood},
    {"wervingsbureau", {"ZYL-ART37-01", "ZYL-ART7-01", "ZYL-ART28-01", "ZYL-ART22-01"}, Rood},
    {"sportvereniging",
     {"ZYL-ART30-01", "ZYL-ART37-01", "ZYL-ART17-01", "ZYL-ART15-01", "ZYL-ART16-01", "ZYL-ART18-01", "ZYL-ART20-01",
      "ZYL-ART21-01", "ZYL-ART28-02", "ZYL-ART32-01", "ZYL-ART32-02", "ZYL-ART32-03", "ZYL-ART32-04", "ZYL-ART33-01",
      "ZYL-ART35-01"},
     Rood},
    {"saasbedrijf", {"ZYL-ART44-01"}, Groen},
};

TEST(MeegeleverdeRegelset, EachOrganisationIsToldWhatItLacksAndNothingElse) {
    std::set<std::string> gezien;
    for (const Verwachting& v : verwachtingen) {
        SCOPED_TRACE(v.naam);
        gezien.insert(v.naam);
        const Uitslag u = scan(contract(v.naam));
        EXPECT_EQ(u.status.size(), 33u);
        EXPECT_EQ(niet_goed(u), v.niet_goed);
        EXPECT_EQ(u.score.score_klasse_index, v.klasse);
    }
    std::set<std::string> fixtures;
    for (const auto& [naam, c] : contracten().items()) fixtures.insert(naam);
    EXPECT_EQ(gezien, fixtures);
}

// Side by side: the careful above the careless, a duty that the scan cannot
// see never forcing Rood, and nobody without a procedure for any right Groen.
TEST(MeegeleverdeRegelset, TheTrafficLightsAreBelievableSideBySide) {
    std::map<std::string, Uitslag> u;
    for (const Verwachting& v : verwachtingen) u[v.naam] = scan(contract(v.naam));
    EXPECT_GT(u["saasbedrijf"].score.compliance_percentage, u["bakkerij"].score.compliance_percentage);
    EXPECT_GT(u["huisartsenpraktijk"].score.compliance_percentage, u["basisschool"].score.compliance_percentage);
    EXPECT_GT(u["basisschool"].score.compliance_percentage, u["sportvereniging"].score.compliance_percentage);
    EXPECT_LT(u["gemeente"].score.compliance_percentage, 100.0);
    EXPECT_EQ(u["gemeente"].score.midden, 1u);
    for (const char* onzichtbaar : {"ZYL-ART37-01", "ZYL-ART44-01"})
        EXPECT_NE(regel(onzichtbaar).at("risico_niveau"), "hoog") << onzichtbaar;
    for (const auto& [naam, uitslag] : u) {
        SCOPED_TRACE(naam);
        const json c = contract(naam);
        bool een_procedure = false;
        for (const auto& [veld, waarde] : c.at("organisatorisch").items())
            if (veld.ends_with("procedure_aanwezig") && waarde == true) een_procedure = true;
        if (!een_procedure) {
            EXPECT_NE(uitslag.score.score_klasse_index, Groen);
        }
    }
}

// Every rule of a question: where the page did not ask it (for each system,
// where the field is per system), the rule passes.
TEST(MeegeleverdeRegelset, AQuestionThePageDidNotAskFailsNoRule) {
    const json regelset = lees_json(ruleset_pad);
    std::size_t gevallen = 0;
    for (const auto& [naam, c] : contracten().items()) {
        const Uitslag u = scan(c);
        for (const json& r : regelset.at("regels")) {
            if (!r.at("gekoppeld_veld").is_string()) continue;
            const std::string veld = r.at("gekoppeld_veld");
            const std::string deel = veld.substr(0, veld.find('.'));
            const std::string sleutel = veld.substr(veld.find('.') + 1);
            bool gevraagd = false;
            if (deel == "dataopslag") {
                for (const json& s : c.at("dataopslag")) gevraagd = gevraagd || s.at(sleutel) != niet_gevraagd;
            } else {
                gevraagd = c.at(deel).at(sleutel) != niet_gevraagd;
            }
            if (gevraagd) continue;
            ++gevallen;
            EXPECT_EQ(u.status.at(r.at("rule_id")), RegelStatus::Goed) << naam << ": " << r.at("rule_id");
        }
    }
    EXPECT_GT(gevallen, 0u);
}

TEST(MeegeleverdeRegelset, TheExtendedScanChecksTheDocumentsTheOrganisationMustShow) {
    const zyl_test::TijdelijkeMap map;
    const auto met_documenten = [&](json c, std::initializer_list<const char*> typen) {
        json documenten = json::array();
        for (const char* type : typen) {
            const std::string naam = std::string(type) + ".pdf";
            documenten.push_back(
                {{"document_type", type}, {"bestandsnaam", naam}, {"bestandspad", map.schrijf(naam, type).string()}});
        }
        c["scan_configuratie"]["scan_modus"] = "triveld_met_documentcontrole";
        c["scan_configuratie"]["deep_dive_documenten"] = documenten;
        return c;
    };
    const Uitslag alles = scan(met_documenten(contract("model"), {"verwerkingsregister", "privacybeleid",
                                                                  "datalekprocedure", "dpia",
                                                                  "informatiebeveiligingsbeleid"}),
                               ScanModus::TriveldMetDocumentcontrole);
    EXPECT_EQ(alles.status.size(), 38u);
    EXPECT_EQ(alles.score.compliance_percentage, 100.0);

    // An organisation that needed no DPIA shows the recorded assessment
    // instead; without it the finding says so.
    const Uitslag zonder = scan(met_documenten(contract("model_geen_dpia_nodig"),
                                               {"verwerkingsregister", "privacybeleid", "datalekprocedure",
                                                "informatiebeveiligingsbeleid"}),
                                ScanModus::TriveldMetDocumentcontrole);
    EXPECT_EQ(niet_goed(zonder), (std::set<std::string>{"ZYL-DOC-05"}));
    for (const char* sleutel : {"titel", "toelichting", "aanbeveling"})
        EXPECT_NE(regel("ZYL-DOC-05").at(sleutel).get<std::string>().find("afweging"), std::string::npos) << sleutel;
}

// The explanation and advice of every rule, as the report hands them to a
// board: about the organisation's own measures (never about filling in this
// scan), and a deadline of the law with the conditions the law sets to it.
TEST(MeegeleverdeRegelset, TextsAskNoMoreThanTheLaw) {
    const json regelset = lees_json(ruleset_pad);
    for (const json& regel : regelset.at("regels")) {
        SCOPED_TRACE(regel.at("rule_id").get<std::string>());
        for (const char* sleutel : {"titel", "toelichting", "aanbeveling"}) {
            const std::string tekst = regel.value(sleutel, "");
            EXPECT_FALSE(tekst.empty()) << sleutel;
            EXPECT_EQ(tekst.find("scan"), std::string::npos) << tekst;
            // A breach is to be notified within 72 hours where feasible, and
            // only one that is likely to result in a risk.
            if (tekst.find("72 uur") != std::string::npos) {
                EXPECT_NE(tekst.find("zo mogelijk"), std::string::npos) << tekst;
                EXPECT_NE(tekst.find("risico"), std::string::npos) << tekst;
            }
            // One word for one thing: the notice to data subjects is the
            // privacyverklaring, the security policy the informatiebeveiligingsbeleid.
            EXPECT_EQ(tekst.find("rivacybeleid"), std::string::npos) << tekst;
            EXPECT_FALSE(std::regex_search(tekst, std::regex("(^|[^e])[Bb]eveiligingsbeleid"))) << tekst;
        }
    }
}

// What a finding says of an answer left open is that it was not confirmed.
TEST(MeegeleverdeRegelset, AFindingOnAnOpenAnswerSaysItWasNotConfirmed) {
    for (const char* id : {"ZYL-ART7-01", "ZYL-ART19-01", "ZYL-ART15-02", "ZYL-ART16-02", "ZYL-ART17-02",
                           "ZYL-ART18-02", "ZYL-ART20-02", "ZYL-ART21-02", "ZYL-ART22-01", "ZYL-ART22-02",
                           "ZYL-ART28-01", "ZYL-ART32-05", "ZYL-ART32-06", "ZYL-ART35-01"}) {
        const std::string tekst = regel(id).at("toelichting");
        EXPECT_NE(tekst.find("iet bevestigd"), std::string::npos) << id << ": " << tekst;
    }
}

// The texts of the rules whose wording the law fixes.
TEST(MeegeleverdeRegelset, TextsSayWhatTheArticlesAsk) {
    const auto tekst = [](const char* id, const char* sleutel) { return regel(id).at(sleutel).get<std::string>(); };
    // Art. 37 lid 1: public bodies, and regular and systematic monitoring on a
    // large scale or special or criminal-offence data on a large scale as a
    // core activity.
    const std::string fg = tekst("ZYL-ART37-01", "toelichting") + " " + tekst("ZYL-ART37-01", "aanbeveling");
    for (const char* woord : {"overheden", "stelselmatige observatie", "kerntaak", "bijzondere", "strafrechtelijke",
                              "grote schaal"})
        EXPECT_NE(fg.find(woord), std::string::npos) << woord;
    // A retention period not chosen, where a law may fix a longer one.
    EXPECT_NE(tekst("ZYL-ART5-02", "toelichting").find("art. 5 lid 1 sub e"), std::string::npos);
    EXPECT_EQ(tekst("ZYL-ART5-02", "toelichting").find("te lang"), std::string::npos);
    // Art. 19 is about the recipients.
    EXPECT_NE(tekst("ZYL-ART19-01", "toelichting").find("ontvangers"), std::string::npos);
    // Art. 22: whether lid 2 allows the decision comes first.
    const std::string besluit = tekst("ZYL-ART22-01", "aanbeveling");
    EXPECT_LT(besluit.find("lid 2"), besluit.find("tussenkomst"));
    // Art. 30 lid 1: transfers and security measures too.
    for (const char* woord : {"doel", "betrokkenen", "ontvangers", "doorgifte", "termijn", "beveiliging"})
        EXPECT_NE(tekst("ZYL-ART30-01", "aanbeveling").find(woord), std::string::npos) << woord;
    // Art. 44-49: only that data goes outside the EEA, not whether a safeguard is missing.
    EXPECT_EQ(tekst("ZYL-ART44-01", "titel").find("waarborg"), std::string::npos);
}

}  // namespace
