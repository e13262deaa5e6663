// The PDF report for 100, 1,000 and 10,000 findings, half of them not "goed",
// with explanations and advice of realistic length. The cost should grow
// linearly with the number of findings.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "report_generator/rapport.hpp"

namespace {

using report_generator::RapportBevinding;
using report_generator::RapportInvoer;

RapportInvoer invoer_van(std::size_t aantal) {
    static const char* statussen[] = {"goed", "deels", "goed", "verkeerd"};
    static const char* risicos[] = {"hoog", "midden", "laag"};
    RapportInvoer invoer;
    invoer.organisatie_naam = "Gemeente Voorbeeldstad";
    invoer.scan_id = "ZYL-2026-12-16-0930-7F3A";
    invoer.datum = "2026-12-16T09:30:00+00:00";
    invoer.uitgevoerd_door = "j.de.vries";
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
    invoer.conformiteit = 50.0;
    invoer.hoog = invoer.midden = invoer.laag = aantal / 6;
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

void BM_GenereerRapportPdf(benchmark::State& state) {
    const auto invoer = invoer_van(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    StilleStderr stil;
    for (auto _ : state) {
        auto pdf = report_generator::genereer_rapport_pdf(invoer);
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
BENCHMARK(BM_GenereerRapportPdf)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_BouwRapportModel(benchmark::State& state) {
    const auto invoer = invoer_van(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(report_generator::bouw_rapport_model(invoer));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BouwRapportModel)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
