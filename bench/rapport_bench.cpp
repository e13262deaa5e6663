// The PDF report for 100, 1,000 and 10,000 findings, on two inputs:
//  - light: no logo, short generated texts, half of the findings "goed" and
//    without texts;
//  - realistic: what the report command passes, the shipped rule set's rules
//    in turn with their articles, titles, explanations, advice and risk
//    levels on every finding, three in four of them failed (with the rule's
//    own status), and the shipped cover logo.
// The cost should grow linearly with the number of findings.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "report_generator/opmaak.hpp"
#include "report_generator/rapport.hpp"

#ifndef ZYL_REGELSET
#error "ZYL_REGELSET must name the shipped rule-set file"
#endif
#ifndef ZYL_LOGO
#error "ZYL_LOGO must name the shipped cover logo"
#endif

namespace {

using report_generator::RapportBevinding;
using report_generator::RapportInvoer;

const char* const statussen[] = {"goed", "deels", "goed", "verkeerd"};

RapportInvoer kop_van(std::size_t aantal) {
    RapportInvoer invoer;
    invoer.organisatie_naam = "Gemeente Voorbeeldstad";
    invoer.scan_id = "ZYL-2026-12-16-0930-7F3A";
    invoer.datum = "2026-12-16T09:30:00+00:00";
    invoer.uitgevoerd_door = "j.de.vries";
    invoer.conformiteit = 50.0;
    invoer.hoog = invoer.midden = invoer.laag = aantal / 6;
    return invoer;
}

RapportInvoer lichte_invoer(std::size_t aantal) {
    static const char* risicos[] = {"hoog", "midden", "laag"};
    RapportInvoer invoer = kop_van(aantal);
    for (std::size_t i = 0; i < aantal; ++i) {
        RapportBevinding b;
        b.artikel = "Art. " + std::to_string(5 + i % 45) + " lid " + std::to_string(1 + i % 4);
        b.titel = "Verwerkingsregister en bewaartermijnen van persoonsgegevens";
        b.status = statussen[i % 4];
        b.risico = risicos[i % 3];
        if (b.status != "goed") {
            b.toelichting =
                "Voor een deel van de verwerkingen is geen bewaartermijn vastgelegd en ontbreekt een "
                "onderbouwing van de rechtsgrond in het verwerkingsregister.";
            b.aanbeveling =
                "Leg per verwerking de bewaartermijn en de rechtsgrond vast, wijs een eigenaar aan en "
                "controleer het register ieder half jaar op volledigheid en actualiteit.";
        }
        invoer.bevindingen.push_back(std::move(b));
    }
    return invoer;
}

// The shipped rules in turn: each finding carries its rule's four texts and
// risk level, as the report command fills them in; every fourth one is met.
RapportInvoer realistische_invoer(std::size_t aantal) {
    std::ifstream in(ZYL_REGELSET, std::ios::binary);
    const auto regels = nlohmann::json::parse(in).at("regels");
    RapportInvoer invoer = kop_van(aantal);
    for (std::size_t i = 0; i < aantal; ++i) {
        const auto& regel = regels.at(i % regels.size());
        RapportBevinding b;
        b.artikel = regel.at("artikel").get<std::string>();
        b.titel = regel.at("titel").get<std::string>();
        b.status = i % 4 == 0 ? "goed" : regel.at("status_bij_falen").get<std::string>();
        b.risico = regel.at("risico_niveau").get<std::string>();
        b.toelichting = regel.value("toelichting", "");
        b.aanbeveling = regel.value("aanbeveling", "");
        invoer.bevindingen.push_back(std::move(b));
    }
    return invoer;
}

// The generator writes its logo line to standard error on every call.
class StilleStderr {
public:
    StilleStderr() : oud_(dup(STDERR_FILENO)) {
        const int leeg = open("/dev/null", O_WRONLY);
        dup2(leeg, STDERR_FILENO);
        close(leeg);
    }
    ~StilleStderr() {
        dup2(oud_, STDERR_FILENO);
        close(oud_);
    }
    StilleStderr(const StilleStderr&) = delete;
    StilleStderr& operator=(const StilleStderr&) = delete;

private:
    int oud_;
};

// genereer_rapport_pdf with the logo looked for in the given places only.
std::expected<report_generator::PdfBytes, std::string> rapport(const RapportInvoer& invoer,
                                                               const report_generator::LogoKandidaten& logo) {
    const auto model = report_generator::bouw_rapport_model(invoer);
    auto document = report_generator::maak_pdf_document(model.organisatie_naam, report_generator::PAGINA_BREEDTE,
                                                        report_generator::PAGINA_HOOGTE,
                                                        report_generator::LAAG_NAAM);
    return report_generator::teken_rapport(model, *document, logo);
}

void meet(benchmark::State& state, const RapportInvoer& invoer, const report_generator::LogoKandidaten& logo) {
    std::size_t bytes = 0;
    StilleStderr stil;
    for (auto _ : state) {
        auto pdf = rapport(invoer, logo);
        if (!pdf) {
            state.SkipWithError(pdf.error().c_str());
            break;
        }
        bytes = pdf->size();
        benchmark::DoNotOptimize(pdf->data());
    }
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
    state.counters["per_bevinding"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}

void BM_RapportLicht(benchmark::State& state) {
    meet(state, lichte_invoer(static_cast<std::size_t>(state.range(0))), {});
}
BENCHMARK(BM_RapportLicht)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_RapportRealistisch(benchmark::State& state) {
    meet(state, realistische_invoer(static_cast<std::size_t>(state.range(0))), {std::filesystem::path(ZYL_LOGO)});
}
BENCHMARK(BM_RapportRealistisch)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_BouwRapportModel(benchmark::State& state) {
    const auto invoer = lichte_invoer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(report_generator::bouw_rapport_model(invoer));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BouwRapportModel)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
