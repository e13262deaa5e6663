// Reading speed of the JSON reader.
//
// The large cases read rule sets made of the shipped rules repeated with
// unique ids, at 1, 10 and 50 MB (the same files bench/laad_vs_python.py
// makes for its side-by-side run against Python's json.loads): the whole
// loader from the file, the decode of the records alone, the syntax pass
// alone and the UTF-8 check alone, each on the same text.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "json/lezer.hpp"
#include "json/record.hpp"
#include "json/tekst.hpp"
#include "scan_engine_tv/ruleset.hpp"

namespace {

namespace fs = std::filesystem;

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

// ---------------------------------------------------------------- large rule sets

// The shipped file with its rules repeated until the text holds at least
// `mb` million bytes; copy k gives every rule_id the suffix "-k". The layout
// of the shipped file is kept (its own white space and line breaks).
std::string groot_ruleset(int mb) {
    std::ifstream in(ZYL_REGELSET, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bron = ss.str();
    const std::size_t open = bron.find('[', bron.find("\"regels\""));
    const std::size_t sluit = bron.rfind(']');
    std::string lijf = bron.substr(open + 1, sluit - open - 1);
    lijf.erase(lijf.find_last_not_of(" \t\r\n") + 1);
    const std::string kop = bron.substr(0, open + 1);
    const std::string staart = "\n  " + bron.substr(sluit);

    const std::string sleutel = "\"rule_id\": \"";
    const std::size_t doel = static_cast<std::size_t>(mb) * 1'000'000;
    std::string uit = kop;
    uit.reserve(doel + lijf.size() * 2);
    for (int k = 0; uit.size() + staart.size() < doel; ++k) {
        if (k > 0) uit += ',';
        const std::string achtervoegsel = "-" + std::to_string(k);
        std::size_t van = 0;
        for (;;) {
            const std::size_t s = lijf.find(sleutel, van);
            if (s == std::string::npos) break;
            const std::size_t eind = lijf.find('"', s + sleutel.size());
            uit.append(lijf, van, eind - van);
            uit += achtervoegsel;
            van = eind;
        }
        uit.append(lijf, van);
    }
    return uit + staart;
}

// Made once per size; the files live in a folder removed at exit.
struct GrootRuleset {
    std::string tekst;
    fs::path pad;
};

class Werkmap {
public:
    Werkmap() : pad_(fs::temp_directory_path() / ("zyl-json-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(pad_);
    }
    ~Werkmap() {
        std::error_code ec;
        fs::remove_all(pad_, ec);
    }
    const fs::path& pad() const { return pad_; }

private:
    fs::path pad_;
};

const GrootRuleset& groot(int mb) {
    static Werkmap werkmap;
    static std::map<int, GrootRuleset> gemaakt;
    auto [it, nieuw] = gemaakt.try_emplace(mb);
    if (nieuw) {
        it->second.tekst = groot_ruleset(mb);
        it->second.pad = werkmap.pad() / ("ruleset_" + std::to_string(mb) + "mb.json");
        std::ofstream(it->second.pad, std::ios::binary) << it->second.tekst;
    }
    return it->second;
}

void per_byte(benchmark::State& state, const GrootRuleset& g) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g.tekst.size()));
}

// The loader as a scan calls it: read, UTF-8 check, decode, rule checks.
void BM_LaadRuleset(benchmark::State& state) {
    const GrootRuleset& g = groot(static_cast<int>(state.range(0)));
    std::size_t regels = 0;
    for (auto _ : state) {
        auto r = scan_engine_tv::laad_ruleset(g.pad);
        if (!r) {
            state.SkipWithError(r.error().bericht.c_str());
            break;
        }
        regels = r->regels.size();
        benchmark::DoNotOptimize(r);
    }
    per_byte(state, g);
    state.counters["regels"] = static_cast<double>(regels);
}
BENCHMARK(BM_LaadRuleset)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The records decoded from text already known to be UTF-8.
void BM_DecodeerRuleset(benchmark::State& state) {
    const GrootRuleset& g = groot(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto r = zyl::json::lees_uit_tekst<scan_engine_tv::Ruleset>(g.tekst, zyl::json::Utf8::AlGecontroleerd);
        if (!r) {
            state.SkipWithError(r.error().bericht.c_str());
            break;
        }
        benchmark::DoNotOptimize(r);
    }
    per_byte(state, g);
}
BENCHMARK(BM_DecodeerRuleset)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The syntax alone: the whole text skipped as one value, nothing kept.
void BM_SyntaxRuleset(benchmark::State& state) {
    const GrootRuleset& g = groot(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        zyl::json::TekstLezer lezer(g.tekst, zyl::json::Utf8::AlGecontroleerd);
        auto r = lezer.sla_waarde_over();
        if (r) r = lezer.einde_invoer();
        if (!r) {
            state.SkipWithError(r.error().bericht.c_str());
            break;
        }
    }
    per_byte(state, g);
}
BENCHMARK(BM_SyntaxRuleset)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The check of the whole file's bytes as UTF-8.
void BM_Utf8Ruleset(benchmark::State& state) {
    const GrootRuleset& g = groot(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!zyl::json::is_geldige_utf8(g.tekst)) {
            state.SkipWithError("not UTF-8");
            break;
        }
    }
    per_byte(state, g);
}
BENCHMARK(BM_Utf8Ruleset)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
