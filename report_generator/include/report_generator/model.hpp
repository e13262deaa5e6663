// The report record and the prepared report model from which every page of
// the PDF report draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace report_generator {

// One finding: one rule result as the report shows it. All texts UTF-8.
struct RapportBevinding {
    std::string artikel;
    std::string titel;
    std::string status;       // "goed", "deels" or "verkeerd"
    std::string risico;       // "laag", "midden" or "hoog"
    std::string toelichting;  // "" when the rule has none
    std::string aanbeveling;  // "" when the rule has none

    bool operator==(const RapportBevinding&) const = default;
};

// The report record, filled by the report command; read only here.
struct RapportInvoer {
    std::string organisatie_naam;
    std::string scan_id;
    std::string datum;
    std::string uitgevoerd_door;
    std::vector<RapportBevinding> bevindingen;  // in rule-set order
    double conformiteit = 0;
    std::uint64_t hoog = 0;
    std::uint64_t midden = 0;
    std::uint64_t laag = 0;

    bool operator==(const RapportInvoer&) const = default;
};

// The prepared report; owns copies of everything it holds.
struct RapportModel {
    std::string organisatie_naam;
    std::string scan_id;
    std::string datum;
    std::string uitgevoerd_door;
    std::vector<RapportBevinding> top_bevindingen;  // "verkeerd", by risk, at most 3
    double conformiteit = 0;
    std::uint64_t hoog = 0;
    std::uint64_t midden = 0;
    std::uint64_t laag = 0;
    std::vector<RapportBevinding> alle_bevindingen;  // all, by article (byte order)
    std::vector<RapportBevinding> actiepunten;       // "deels" and "verkeerd", by risk

    bool operator==(const RapportModel&) const = default;
};

RapportModel bouw_rapport_model(const RapportInvoer& invoer);

// Copies of the findings whose status is exactly "verkeerd", in input order.
std::vector<RapportBevinding> filter_verkeerd(const std::vector<RapportBevinding>& bevindingen);
// Copies of the findings whose status is exactly "deels" or "verkeerd".
std::vector<RapportBevinding> filter_actiepunten(const std::vector<RapportBevinding>& bevindingen);
// Risk rank "hoog" 0, "midden" 1, "laag" 2, anything else 3; true when a's
// rank is strictly smaller than b's.
bool risico_rang_kleiner(const RapportBevinding& a, const RapportBevinding& b);
RapportBevinding kloon_bevinding(const RapportBevinding& bevinding);

}  // namespace report_generator
