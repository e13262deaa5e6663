/*
 * Builds the model the report draws from its input: header fields and the conformity and per-risk
 * values are copied as they are, and the findings are arranged three ways. The top list keeps the
 * "verkeerd" findings ordered by risk and cut to three. The full list holds every finding ordered
 * by article. The action list keeps "deels" and "verkeerd" findings ordered by risk. Each sort is
 * stable, so findings with equal keys stay in input order.
 */
#include "report_generator/model.hpp"

#include <algorithm>
#include <string_view>

namespace report_generator {

namespace {

// Ranks "hoog" first; any value outside the three known ones ranks 3 and sorts after "laag".
int risico_rang(std::string_view risico) {
    if (risico == "hoog") return 0;
    if (risico == "midden") return 1;
    if (risico == "laag") return 2;
    return 3;
}

// Unsigned byte order, a prefix first (std::string_view compares through
// char_traits<char>, which compares as unsigned char).
bool artikel_kleiner(const RapportBevinding& a, const RapportBevinding& b) {
    return std::string_view(a.artikel) < std::string_view(b.artikel);
}

}  // namespace

RapportBevinding kloon_bevinding(const RapportBevinding& bevinding) { return bevinding; }

std::vector<RapportBevinding> filter_verkeerd(const std::vector<RapportBevinding>& bevindingen) {
    std::vector<RapportBevinding> uit;
    for (const auto& b : bevindingen)
        if (b.status == "verkeerd") uit.push_back(kloon_bevinding(b));
    return uit;
}

std::vector<RapportBevinding> filter_actiepunten(const std::vector<RapportBevinding>& bevindingen) {
    std::vector<RapportBevinding> uit;
    for (const auto& b : bevindingen)
        if (b.status == "deels" || b.status == "verkeerd") uit.push_back(kloon_bevinding(b));
    return uit;
}

bool risico_rang_kleiner(const RapportBevinding& a, const RapportBevinding& b) {
    return risico_rang(a.risico) < risico_rang(b.risico);
}

RapportModel bouw_rapport_model(const RapportInvoer& invoer) {
    RapportModel model;
    model.organisatie_naam = invoer.organisatie_naam;
    model.scan_id = invoer.scan_id;
    model.datum = invoer.datum;
    model.uitgevoerd_door = invoer.uitgevoerd_door;

    model.top_bevindingen = filter_verkeerd(invoer.bevindingen);
    std::stable_sort(model.top_bevindingen.begin(), model.top_bevindingen.end(), risico_rang_kleiner);
    // The cut comes after sorting. With five wrong findings ranked 2, 0, 1, 0, 2, the three kept
    // are the two ranked 0 and then the one ranked 1, in input order.
    if (model.top_bevindingen.size() > 3) model.top_bevindingen.resize(3);

    model.conformiteit = invoer.conformiteit;
    model.hoog = invoer.hoog;
    model.midden = invoer.midden;
    model.laag = invoer.laag;

    model.alle_bevindingen.reserve(invoer.bevindingen.size());
    for (const auto& b : invoer.bevindingen) model.alle_bevindingen.push_back(kloon_bevinding(b));
    std::stable_sort(model.alle_bevindingen.begin(), model.alle_bevindingen.end(), artikel_kleiner);

    model.actiepunten = filter_actiepunten(invoer.bevindingen);
    std::stable_sort(model.actiepunten.begin(), model.actiepunten.end(), risico_rang_kleiner);
    return model;
}

}  // namespace report_generator
