// Rule-set decoding and loading: every fault text with its position, the
// koppelveld and check-form screens, and file errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "json/record.hpp"
#include "scan_engine_tv/ruleset.hpp"
#include "test_hulp.hpp"
#include "test_support/regelset.hpp"


namespace {

using scan_engine_tv::ScanFout;

// A file holding `inhoud` in a fresh temporary folder, removed afterwards.
class TijdelijkBestand {
public:
    explicit TijdelijkBestand(const std::string& inhoud)
        : pad_(map_.schrijf("zyl_triveld_ruleset_v1_0_7.json", inhoud)) {}
    const std::filesystem::path& pad() const { return pad_; }
    const std::filesystem::path& map() const { return map_.pad(); }

private:
    zyl_test::TijdelijkeMap map_{"zyl-ruleset"};
    std::filesystem::path pad_;
};

struct DecodeerGeval {
    const char* naam;
    std::string tekst;
    std::string verwacht;  // "OK <compact JSON>" or "ERR <text>"
};

// Expected texts as the reference reader gives them.
const DecodeerGeval decodeer_gevallen[] = {
    {"missing rule_id",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR missing field `rule_id` at line 1 column 274"},
    {"rule_id with capital R is skipped, so rule_id is missing",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\",\"Rule_id\":\"R1\"}]}",
     "ERR missing field `rule_id` at line 1 column 289"},
    {"first missing field in declared order",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"check\":\"x\"}]}",
     "ERR missing field `rule_id` at line 1 column 109"},
    {"missing regels",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"}}",
     "ERR missing field `regels` at line 1 column 86"},
    {"duplicate parameter_ref, null both times",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\",\"parameter_ref\":null,\"parameter_ref\":null}]}",
     "ERR duplicate field `parameter_ref` at line 1 column 325"},
    {"duplicate key in meta",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"ruleset_versie\":\"2\"},\"regels\":[]}",
     "ERR duplicate field `ruleset_versie` at line 1 column 47"},
    {"Ruleset as 1-element array",
     "[{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"}]",
     "ERR invalid length 1, expected struct Ruleset with 2 elements at line 1 column 78"},
    {"Ruleset as 3-element array",
     "[{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},[],1]",
     "ERR trailing characters at line 1 column 82"},
    {"Regel as 10-element array",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[[\"R1\",\"Art. 30\",\"T\",\"a == b\",\"triveld\",\"hoog\",\"categorie2\",\"verkeerd\",\"a\",null]]}",
     "ERR invalid length 10, expected struct Regel with 11 elements at line 1 column 175"},
    {"RulesetMeta as 2-element array",
     "{\"_meta\":[\"1\",\"d\"],\"regels\":[]}",
     "ERR invalid length 2, expected struct RulesetMeta with 3 elements at line 1 column 18"},
    {"Regel as 11-element array followed by a comma",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[[\"R1\",\"Art. 30\",\"T\",\"a == b\",\"triveld\",\"hoog\",\"categorie2\",\"verkeerd\",\"a\",null,null,]]}",
     "ERR trailing comma at line 1 column 181"},
    {"Regel as 12-element array",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[[\"R1\",\"Art. 30\",\"T\",\"a == b\",\"triveld\",\"hoog\",\"categorie2\",\"verkeerd\",\"a\",null,null,\"x\"]]}",
     "ERR trailing characters at line 1 column 181"},
    {"regel null",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[null]}",
     "ERR invalid type: null, expected struct Regel at line 1 column 100"},
    {"regel number",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[7]}",
     "ERR invalid type: integer `7`, expected struct Regel at line 1 column 97"},
    {"_meta string",
     "{\"_meta\":\"x\",\"regels\":[]}",
     "ERR invalid type: string \"x\", expected struct RulesetMeta at line 1 column 12"},
    {"Ruleset null",
     "null",
     "ERR invalid type: null, expected struct Ruleset at line 1 column 4"},
    {"Ruleset string",
     "\"ruleset\"",
     "ERR invalid type: string \"ruleset\", expected struct Ruleset at line 1 column 9"},
    {"regels object",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":{}}",
     "ERR invalid type: map, expected a sequence at line 1 column 95"},
    {"regels string",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":\"x\"}",
     "ERR invalid type: string \"x\", expected a sequence at line 1 column 98"},
    {"rule_id number",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":7,\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR invalid type: integer `7`, expected a string at line 1 column 108"},
    {"titel float",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":1.5,\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR invalid type: floating point `1.5`, expected a string at line 1 column 143"},
    {"titel whole float",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":12.0,\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR invalid type: floating point `12`, expected a string at line 1 column 144"},
    {"titel halfway between two shortest texts",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":9188.955200195312,\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR invalid type: floating point `9188.955200195313`, expected a string at line 1 column 157"},
    {"_meta halfway between two shortest texts", "{\"_meta\":-0.007814407348632812,\"regels\":[]}",
     "ERR invalid type: floating point `-0.007814407348632813`, expected struct RulesetMeta at line 1 column 30"},
    {"check boolean",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":true,\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR invalid type: boolean `true`, expected a string at line 1 column 156"},
    {"artikel array",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":[],\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR invalid type: sequence, expected a string at line 1 column 122"},
    {"artikel object",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":{},\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR invalid type: map, expected a string at line 1 column 122"},
    {"artikel null",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":null,\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR invalid type: null, expected a string at line 1 column 126"},
    {"optional text number",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\",\"vereist_document_type\":5}]}",
     "ERR invalid type: integer `5`, expected a string at line 1 column 314"},
    {"a found string is shown in its debug form",
     "{\"_meta\":\"a\\\"b\\n\\u0301 'c'\",\"regels\":[]}",
     "ERR invalid type: string \"a\\\"b\\n\\u{301} 'c'\", expected struct RulesetMeta at line 1 column 27"},
    {"risico Hoog",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"Hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR unknown variant `Hoog`, expected one of `laag`, `midden`, `hoog` at line 1 column 206"},
    {"boete unknown",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie3\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR unknown variant `categorie3`, expected `categorie1` or `categorie2` at line 1 column 237"},
    {"scan_modus unknown",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"alles\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR unknown variant `alles`, expected one of `triveld`, `triveld_met_documentcontrole_alleen`, `triveld_en_triveld_met_documentcontrole` at line 1 column 181"},
    {"status unknown in object form",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":{\"fout\":null},\"gekoppeld_veld\":\"a\"}]}",
     "ERR unknown variant `fout`, expected one of `goed`, `deels`, `verkeerd` at line 1 column 264"},
    {"risico number",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":2,\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR expected value at line 1 column 201"},
    {"risico null",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":null,\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR expected value at line 1 column 201"},
    {"risico true",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":true,\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR expected value at line 1 column 201"},
    {"risico array",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":[\"hoog\"],\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR expected value at line 1 column 201"},
    {"risico empty object",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":{},\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR expected value at line 1 column 202"},
    {"risico object with two members",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":{\"hoog\":null,\"laag\":null},\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR expected value at line 1 column 212"},
    {"risico object member not null",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":{\"hoog\":1},\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR invalid type: integer `1`, expected unit at line 1 column 209"},
    {"risico object member string",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":{\"hoog\":\"ja\"},\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR invalid type: string \"ja\", expected unit at line 1 column 212"},
    {"trailing second value",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[]}\n{}",
     "ERR trailing characters at line 2 column 1"},
    {"byte order mark",
     "﻿{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[]}",
     "ERR expected value at line 1 column 1"},
    {"empty text",
     "",
     "ERR EOF while parsing a value at line 1 column 0"},
    {"trailing comma in regels",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"},]}",
     "ERR trailing comma at line 1 column 291"},
    {"unknown key with broken value",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\",\"extra\":[1,}}]}",
     "ERR expected value at line 1 column 301"},
    {"unknown key with raw control character",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\",\"extra\":\"a\x01""\"}]}",
     "ERR control character (\\u0000-\\u001F) found while parsing a string at line 1 column 299"},
    {"pretty printed with CRLF",
     "{\r\n  \"_meta\": {\r\n    \"ruleset_versie\": \"1\",\r\n    \"gekoppeld_datamodel\": 2\r\n  }\r\n}",
     "ERR invalid type: integer `2`, expected a string at line 4 column 28"},
    {"multibyte column",
     "{\"_meta\":{\"ruleset_versie\":\"é€😀\",\"gekoppeld_datamodel\":1,\"gekoppelde_parameters\":\"p\"},\"regels\":[]}",
     "ERR invalid type: integer `1`, expected a string at line 1 column 62"},
    {"number out of range in a text field",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":1e999,\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "ERR number out of range at line 1 column 145"},
    {"object form",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\",\"parameter_ref\":\"p\"}]}",
     "OK {\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\",\"vereist_document_type\":null,\"parameter_ref\":\"p\"}]}"},
    {"array form with null optionals",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[[\"R1\",\"Art. 30\",\"T\",\"a == b\",\"triveld\",\"hoog\",\"categorie2\",\"verkeerd\",\"a\",null,null]]}",
     "OK {\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\",\"vereist_document_type\":null,\"parameter_ref\":null}]}"},
    {"unknown keys skipped, toelichting a number",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\",\"toelichting\":12,\"aanbeveling\":{\"a\":[1,2]}}]}",
     "OK {\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\",\"vereist_document_type\":null,\"parameter_ref\":null}]}"},
    {"enumeration in object form",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\": { \"triveld_met_documentcontrole_alleen\" : null } ,\"risico_niveau\":{\"hoog\":null},\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "OK {\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld_met_documentcontrole_alleen\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\",\"vereist_document_type\":null,\"parameter_ref\":null}]}"},
    {"empty gekoppeld_veld present, document type null",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"\",\"vereist_document_type\":null}]}",
     "OK {\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"\",\"vereist_document_type\":null,\"parameter_ref\":null}]}"},
    {"escaped key and text",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"\\u0061rtikel\":\"Art. 30\",\"titel\":\"\\u00e9\\n\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "OK {\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"é\\n\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\",\"vereist_document_type\":null,\"parameter_ref\":null}]}"},
    {"two rules with the same rule_id",
     "{\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"},{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\"}]}",
     "OK {\"_meta\":{\"ruleset_versie\":\"1\",\"gekoppeld_datamodel\":\"d\",\"gekoppelde_parameters\":\"p\"},\"regels\":[{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\",\"vereist_document_type\":null,\"parameter_ref\":null},{\"rule_id\":\"R1\",\"artikel\":\"Art. 30\",\"titel\":\"T\",\"check\":\"a == b\",\"scan_modus\":\"triveld\",\"risico_niveau\":\"hoog\",\"boete_categorie\":\"categorie2\",\"status_bij_falen\":\"verkeerd\",\"gekoppeld_veld\":\"a\",\"vereist_document_type\":null,\"parameter_ref\":null}]}"},
};

TEST(LeesRuleset, GivesEachFaultTextWithItsPositionAndDecodesBothForms) {
    for (const auto& g : decodeer_gevallen) {
        SCOPED_TRACE(g.naam);
        const auto r = scan_engine_tv::lees_ruleset(g.tekst);
        const std::string uitkomst = r ? "OK " + zyl::json::naar_json_tekst(*r) : "ERR " + r.error();
        EXPECT_EQ(uitkomst, g.verwacht);
    }
}

TEST(LeesRuleset, ArrayFormLoadsLikeObjectForm) {
    const std::string meta = R"({"ruleset_versie":"1","gekoppeld_datamodel":"d","gekoppelde_parameters":"p"})";
    const auto object = scan_engine_tv::lees_ruleset(
        R"({"_meta":)" + meta +
        R"(,"regels":[{"rule_id":"R1","artikel":"A","titel":"T","check":"a == b","scan_modus":"triveld",)"
        R"("risico_niveau":"hoog","boete_categorie":"categorie1","status_bij_falen":"deels","gekoppeld_veld":"a"}]})");
    const auto lijst = scan_engine_tv::lees_ruleset(
        "[" + meta + R"(,[["R1","A","T","a == b","triveld","hoog","categorie1","deels","a",null,null]]])");
    ASSERT_TRUE(object) << object.error();
    ASSERT_TRUE(lijst) << lijst.error();
    EXPECT_EQ(zyl::json::naar_json_tekst(*object), zyl::json::naar_json_tekst(*lijst));
    const auto& regel = lijst->regels.at(0);
    EXPECT_EQ(regel.risico_niveau, scan_engine_tv::RisicoNiveau::Hoog);
    EXPECT_EQ(regel.status_bij_falen, scan_engine_tv::RegelStatus::Deels);
    EXPECT_EQ(regel.gekoppeld_veld, "a");
    EXPECT_FALSE(regel.vereist_document_type.has_value());
}

// --- the loader

// A rule with its link members `koppel` and its check as JSON text.
std::string regel(const std::string& id, const std::string& koppel, const std::string& check = R"("a == b")") {
    zyl_test::TestRegel r;
    r.id = id;
    r.artikel = "A";
    r.check_json = check;
    r.risico = "laag";
    r.leden = koppel;
    return zyl_test::regel_tekst(r);
}

std::string ruleset(const std::string& regels) { return zyl_test::regelset_tekst(regels); }

std::string koppelfout(const std::string& id) {
    return "Regel " + id +
           " heeft geen geldig koppelveld: precies één van gekoppeld_veld of vereist_document_type is vereist";
}

struct LaadGeval {
    const char* naam;
    std::string tekst;
    std::optional<ScanFout> fout;  // nullopt: loads
};

TEST(LaadRuleset, ChecksKoppelveldAndCheckFormInFileOrder) {
    const std::string veld = R"("gekoppeld_veld":"a")";
    const std::string document = R"("vereist_document_type":"privacyverklaring")";
    const LaadGeval gevallen[] = {
        {"field rule and document rule load", ruleset(regel("R1", veld) + "," + regel("R2", document)), {}},
        {"empty regels loads", ruleset(""), {}},
        {"both koppelvelden present", ruleset(regel("R1", R"("gekoppeld_veld":"",)" + document)),
         ScanFout::ruleset_laadfout(koppelfout("R1"))},
        {"both absent", ruleset(regel("R7", "")), ScanFout::ruleset_laadfout(koppelfout("R7"))},
        {"both null", ruleset(regel("R8", R"("gekoppeld_veld":null,"vereist_document_type":null)")),
         ScanFout::ruleset_laadfout(koppelfout("R8"))},
        {"empty rule_id", ruleset(regel("", "")), ScanFout::ruleset_laadfout(koppelfout(""))},
        {"the first faulty rule wins: koppelveld of rule 2 before the check of rule 5",
         ruleset(regel("R1", veld) + "," + regel("R2", "") + "," + regel("R3", veld) + "," + regel("R4", veld) +
                 "," + regel("R5", veld, R"("onzin")")),
         ScanFout::ruleset_laadfout(koppelfout("R2"))},
        {"a rule's koppelveld fault before its own check", ruleset(regel("R1", "", R"("onzin")")),
         ScanFout::ruleset_laadfout(koppelfout("R1"))},
        {"a JSON fault in the last rule before a koppelveld fault in the first",
         ruleset(regel("R1", "") + "," + regel("R2", veld, "3")),
         ScanFout::ruleset_laadfout("invalid type: integer `3`, expected a string at line 1 column 314")},
        {"refused check quoted untrimmed", ruleset(regel("R1", veld, R"(" x =\u0020= y\t")")),
         ScanFout::ongekende_syntax("R1:  x = = y\t")},
        {"document rule's check is not looked at", ruleset(regel("D1", document, R"("")")), {}},
        {"check with surrounding white space that passes", ruleset(regel("R1", veld, R"("\u00a0 a == b \u3000")")),
         {}},
        {"empty check refused", ruleset(regel("R1", veld, R"("")")), ScanFout::ongekende_syntax("R1: ")},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        TijdelijkBestand f(g.tekst);
        const auto r = scan_engine_tv::laad_ruleset(f.pad());
        if (!g.fout) {
            EXPECT_TRUE(r) << r.error().bericht;
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), *g.fout);
        }
    }
}

TEST(LaadRuleset, TwoRulesWithTheSameIdBothLoad) {
    TijdelijkBestand f(ruleset(regel("R1", R"("gekoppeld_veld":"a")") + "," + regel("R1", R"("gekoppeld_veld":"b")")));
    const auto r = scan_engine_tv::laad_ruleset(f.pad());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->regels.size(), 2u);
}

TEST(LaadRuleset, FileErrorsGiveTheSystemTextAndUtf8ErrorsTheirOwn) {
    TijdelijkBestand f("\xff{}");
    EXPECT_EQ(scan_engine_tv::laad_ruleset(f.pad()).error(),
              ScanFout::ruleset_laadfout("stream did not contain valid UTF-8"));
    EXPECT_EQ(scan_engine_tv::laad_ruleset(f.map() / "ontbreekt.json").error(),
              ScanFout::ruleset_laadfout("No such file or directory (os error 2)"));
    EXPECT_EQ(scan_engine_tv::laad_ruleset(f.map()).error(),
              ScanFout::ruleset_laadfout("Is a directory (os error 21)"));
    TijdelijkBestand leeg("");
    EXPECT_EQ(scan_engine_tv::laad_ruleset(leeg.pad()).error(),
              ScanFout::ruleset_laadfout("EOF while parsing a value at line 1 column 0"));
}

// --- the check-form screen

TEST(ControleerCheckSyntax, AcceptsTheKnownFormsOnly) {
    struct Geval {
        const char* check;
        bool geaccepteerd;
    };
    const Geval gevallen[] = {
        {"a == b", true},
        {"a != b", true},
        {"a == b AND c != d", true},
        {"x AND y", true},
        {" AND ", false},  // trimmed to "AND"
        {"a AND b == ", true},
        {"a in [x, y]", true},
        {"a in [x, y] ", true},  // trimmed
        {"a in [x, y", false},
        {"a in[x]", false},
        {"a  in [x]", true},
        {"voor elk x in y: z == 1", true},
        {"voor elk x == 1", false},
        {"voor elk a AND b", false},
        {"voor elk a in [b]", false},
        {"Voor elk x == 1", true},   // not a for-each text
        {"Voor elk x: y", false},
        {"voor  elk x: y", false},
        {"a==b", false},
        {"a ==b", false},
        {"a == b", true},
        {"a and b", false},
        {"", false},
        {" \t\n", false},
        {"\u2003a == b\u2003", true},
        {"niets", false},
    };
    for (const auto& g : gevallen) {
        EXPECT_EQ(scan_engine_tv::controleer_check_syntax(g.check), g.geaccepteerd) << '"' << g.check << '"';
    }
}

TEST(TrimWitruimte, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
    using scan_engine_tv::trim_witruimte;
    EXPECT_EQ(trim_witruimte("\t\n\v\f\r a b \u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000"),
              "a b");
    EXPECT_EQ(trim_witruimte("\u200b a \u200b"), "\u200b a \u200b");  // zero width space is no white space
    EXPECT_EQ(trim_witruimte("é"), "é");
    EXPECT_EQ(trim_witruimte("   "), "");
}

// Bytes that are no UTF-8 are never white space, and trimming reads only
// inside the text whatever it holds (a long run of continuation bytes
// included).
TEST(TrimWitruimte, BytesThatAreNoUtf8AreNoWhiteSpace) {
    using scan_engine_tv::trim_witruimte;
    const std::pair<std::string, std::string> gevallen[] = {
        {"\xc0\xa0x\xc0\xa0", "\xc0\xa0x\xc0\xa0"},  // an overlong space
        {"\xa0 x", "\xa0 x"},                          // a lone continuation byte before a space
        {"\xe3\x80 x \xe3\x80", "\xe3\x80 x \xe3\x80"},  // U+3000 cut short
        {std::string(40, '\x80'), std::string(40, '\x80')},
        {" \x80\x80\x80\x80\x80\x80\x80 ", "\x80\x80\x80\x80\x80\x80\x80"},
        {"\x80\x80\x80\xe3\x80\x80", "\x80\x80\x80"},  // a whole U+3000 after stray bytes
        {"\xf7\xc2\x85 ", "\xf7"},
    };
    for (const auto& [invoer, verwacht] : gevallen) {
        const auto buffer = std::make_unique<char[]>(invoer.size());
        std::copy(invoer.begin(), invoer.end(), buffer.get());
        EXPECT_EQ(trim_witruimte(std::string_view(buffer.get(), invoer.size())), verwacht)
            << ::testing::PrintToString(invoer);
    }
}

TEST(ScanModus, DebugTexts) {
    std::string uit;
    scan_engine_tv::beschrijf_scanmodus(scan_engine_tv::ScanModus::Triveld, uit);
    uit += '|';
    scan_engine_tv::beschrijf_scanmodus(scan_engine_tv::ScanModus::TriveldMetDocumentcontrole, uit);
    EXPECT_EQ(uit, "Triveld|TriveldMetDocumentcontrole");
}

}  // namespace
