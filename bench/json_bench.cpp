// Reading speed of the JSON reader on a rule-set-sized document.
#include <benchmark/benchmark.h>

#include <string>

#include "json/lezer.hpp"
#include "scan_engine_tv/ruleset.hpp"

namespace {

std::string maak_ruleset(int regels) {
    std::string t = R"({"_meta":{"ruleset_versie":"1.0.7","gekoppeld_datamodel":"d","gekoppelde_parameters":"p"},"regels":[)";
    for (int i = 0; i < regels; ++i) {
        if (i > 0) t += ',';
        t += R"({"rule_id":"R)" + std::to_string(i) +
             R"(","artikel":"Art. 30 AVG","titel":"Verwerkingsregister aanwezig","check":"organisatorisch.register == true",)"
             R"("scan_modus":"triveld","risico_niveau":"hoog","boete_categorie":"categorie2","status_bij_falen":"verkeerd",)"
             R"("gekoppeld_veld":"organisatorisch.register","toelichting":"Een register van verwerkingen is verplicht.",)"
             R"("aanbeveling":"Leg alle verwerkingen vast."})";
    }
    return t + "]}";
}

void BM_LeesRuleset(benchmark::State& state) {
    const std::string tekst = maak_ruleset(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(scan_engine_tv::lees_ruleset(tekst));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tekst.size()));
}
BENCHMARK(BM_LeesRuleset)->Arg(40)->Arg(1000);

void BM_LeesWaarde(benchmark::State& state) {
    const std::string tekst = maak_ruleset(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(zyl::json::lees_waarde_uit_tekst(tekst));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tekst.size()));
}
BENCHMARK(BM_LeesWaarde)->Arg(40)->Arg(1000);

}  // namespace
