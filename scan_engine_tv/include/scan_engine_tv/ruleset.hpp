// The rule-set file: its records, their decoding, and the loader that checks
// what the records alone cannot express.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "scan_engine_tv/engine.hpp"

namespace scan_engine_tv {

// In which scan modes a rule runs.
enum class RegelScanModus : std::uint8_t {
    Triveld = 0,                              // "triveld": both modes
    TriveldMetDocumentcontroleAlleen = 1,     // the extended scan only
    TriveldEnTriveldMetDocumentcontrole = 2,  // both modes
};

enum class BoeteCategorie : std::uint8_t { Categorie1 = 0, Categorie2 = 1 };

struct RulesetMeta {
    std::string ruleset_versie;
    std::string gekoppeld_datamodel;
    std::string gekoppelde_parameters;
};

struct Regel {
    std::string rule_id;
    std::string artikel;
    std::string titel;
    std::string check;
    RegelScanModus scan_modus{};
    RisicoNiveau risico_niveau{};
    BoeteCategorie boete_categorie{};
    RegelStatus status_bij_falen{};
    std::optional<std::string> gekoppeld_veld;
    std::optional<std::string> vereist_document_type;
    std::optional<std::string> parameter_ref;
};

struct Ruleset {
    RulesetMeta _meta;
    std::vector<Regel> regels;
};

// Decodes the whole content of a rule-set file. The error is the JSON
// reader's text with its position.
std::expected<Ruleset, std::string> lees_ruleset(std::string_view tekst);

// Reads and decodes the rule-set file and checks every rule in file order:
// exactly one koppelveld, and for a field rule a check of a known form.
std::expected<Ruleset, ScanFout> laad_ruleset(const std::filesystem::path& pad);

// The load-time screen of a field rule's check text (not a parse).
bool controleer_check_syntax(std::string_view check);

// The check text without leading and trailing Unicode White_Space.
std::string_view trim_witruimte(std::string_view tekst);

}  // namespace scan_engine_tv

template <>
struct zyl::json::EnumInfo<scan_engine_tv::RegelScanModus> {
    static constexpr std::array<std::string_view, 3> waarden{
        "triveld", "triveld_met_documentcontrole_alleen", "triveld_en_triveld_met_documentcontrole"};
};

template <>
struct zyl::json::EnumInfo<scan_engine_tv::RisicoNiveau> {
    static constexpr std::array<std::string_view, 3> waarden{"laag", "midden", "hoog"};
};

template <>
struct zyl::json::EnumInfo<scan_engine_tv::BoeteCategorie> {
    static constexpr std::array<std::string_view, 2> waarden{"categorie1", "categorie2"};
};

template <>
struct zyl::json::EnumInfo<scan_engine_tv::RegelStatus> {
    static constexpr std::array<std::string_view, 3> waarden{"goed", "deels", "verkeerd"};
};

template <>
struct zyl::json::RecordInfo<scan_engine_tv::RulesetMeta> {
    using T = scan_engine_tv::RulesetMeta;
    static constexpr std::string_view naam = "RulesetMeta";
    static constexpr auto velden = std::tuple{
        veld("ruleset_versie", &T::ruleset_versie),
        veld("gekoppeld_datamodel", &T::gekoppeld_datamodel),
        veld("gekoppelde_parameters", &T::gekoppelde_parameters),
    };
};

template <>
struct zyl::json::RecordInfo<scan_engine_tv::Regel> {
    using T = scan_engine_tv::Regel;
    static constexpr std::string_view naam = "Regel";
    static constexpr auto velden = std::tuple{
        veld("rule_id", &T::rule_id),
        veld("artikel", &T::artikel),
        veld("titel", &T::titel),
        veld("check", &T::check),
        veld("scan_modus", &T::scan_modus),
        veld("risico_niveau", &T::risico_niveau),
        veld("boete_categorie", &T::boete_categorie),
        veld("status_bij_falen", &T::status_bij_falen),
        veld("gekoppeld_veld", &T::gekoppeld_veld),
        veld("vereist_document_type", &T::vereist_document_type),
        veld("parameter_ref", &T::parameter_ref),
    };
};

// A rule takes some 700 bytes of a written rule set (the shipped file: 708).
// Room for one rule per 512 bytes of text left lets such a list be read
// without growing; it takes half as many bytes as that text (a Regel is 256
// bytes on x86-64), and the part that stays unused is never touched.
template <>
struct zyl::json::LijstRuimte<scan_engine_tv::Regel> {
    static constexpr std::size_t bytes_per_element = 512;
};

template <>
struct zyl::json::RecordInfo<scan_engine_tv::Ruleset> {
    using T = scan_engine_tv::Ruleset;
    static constexpr std::string_view naam = "Ruleset";
    static constexpr auto velden = std::tuple{
        veld("_meta", &T::_meta),
        veld("regels", &T::regels),
    };
};
