// The contract between the rule engine and its caller: the records of one
// run, the progress callback, the cancel flag and the engine's error.
#pragma once

#include <atomic>
#include <expected>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "scan_engine_tv/tijd.hpp"

namespace scan_engine_tv {

// Status of a rule result (and a rule's status when its check fails).
enum class RegelStatus : std::uint8_t { Goed = 0, Deels = 1, Verkeerd = 2 };

enum class RisicoNiveau : std::uint8_t { Laag = 0, Midden = 1, Hoog = 2 };

// Which rules a run selects.
enum class ScanModus : std::uint8_t { Triveld = 0, TriveldMetDocumentcontrole = 1 };

// Writes the mode's debug text ("Triveld", "TriveldMetDocumentcontrole").
void beschrijf_scanmodus(ScanModus modus, std::string& uit);

// Called after each processed rule with (rules processed, rules selected),
// on the run's thread.
using VoortgangCallback = std::move_only_function<void(std::uint64_t verwerkt, std::uint64_t totaal)>;

// Shared between the caller and the run; the run only reads it.
using AnnuleerVlag = std::shared_ptr<std::atomic<bool>>;

struct ScanOpdracht {
    std::filesystem::path ruleset_pad;
    std::filesystem::path parameters_pad;
    nlohmann::json invoercontract;
    VoortgangCallback voortgang;
    AnnuleerVlag annuleer_vlag;
    ScanModus scan_modus = ScanModus::Triveld;
};

struct RegelResultaat {
    std::string titel;
    std::string rule_id;
    std::string artikel;
    RegelStatus status = RegelStatus::Goed;
    RisicoNiveau risico_niveau = RisicoNiveau::Laag;
};

struct DocumentResultaat {
    std::string bestandsnaam;
    std::string bestandspad;
    std::string laatst_gewijzigd;
    std::string sha256;
    std::string rule_id;
    RegelStatus status = RegelStatus::Goed;
};

struct ScanResultaat {
    std::vector<RegelResultaat> regel_resultaten;
    std::vector<DocumentResultaat> document_resultaten;
    std::chrono::steady_clock::time_point ruleset_geladen;
    std::chrono::steady_clock::time_point regels_geevalueerd;
};

// The engine's error. Every variant but Geannuleerd carries a message.
struct ScanFout {
    enum class Soort : std::uint8_t {
        RulesetLaadfout,
        ParametersLaadfout,
        OngekendeSyntax,
        PadOnbereikbaar,
        Geannuleerd,
    };

    Soort soort = Soort::Geannuleerd;
    std::string bericht;

    static ScanFout ruleset_laadfout(std::string b) { return {Soort::RulesetLaadfout, std::move(b)}; }
    static ScanFout parameters_laadfout(std::string b) { return {Soort::ParametersLaadfout, std::move(b)}; }
    static ScanFout ongekende_syntax(std::string b) { return {Soort::OngekendeSyntax, std::move(b)}; }
    static ScanFout pad_onbereikbaar(std::string b) { return {Soort::PadOnbereikbaar, std::move(b)}; }
    static ScanFout geannuleerd() { return {Soort::Geannuleerd, {}}; }

    bool heeft_bericht() const { return soort != Soort::Geannuleerd; }
    // The variant's name: "RulesetLaadfout", ..., "Geannuleerd".
    std::string_view naam() const;

    friend bool operator==(const ScanFout&, const ScanFout&) = default;
};

// The engine's one entry: loads the rule set and the parameters, runs the
// rules of the scan mode in file order on the calling thread, and on success
// writes one metrics line to standard error. Every failure of the run is a
// ScanFout; the cancel flag is tested before each rule and between the
// blocks of a document. It throws only what the callback throws, or
// std::bad_alloc when memory runs out; the caller's worker reports that as a
// failed task. `klok` gives "now" for date windows (tests fix it).
std::expected<ScanResultaat, ScanFout> voer_scan_uit(ScanOpdracht opdracht, const Klok& klok = systeem_klok());

}  // namespace scan_engine_tv
