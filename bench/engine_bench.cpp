// Speed of the rule engine: loading a large rule-set file, a scan of 10,000
// field rules against a realistic contract, and the document check of a
// 1 GiB file next to OpenSSL's SHA-256 alone on the same machine.
//
// The files live in a temporary folder made at start and removed at the end
// (the 1 GiB file only when its benchmark runs).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "scan_engine_tv/document_check.hpp"
#include "scan_engine_tv/engine.hpp"
#include "scan_engine_tv/ruleset.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Set by main before any benchmark runs. Benchmarks write their files under it through
// function-local statics, which are first initialized on the first call, after it has a value.
fs::path werkmap;

// The temporary ofstream is closed at the end of the statement, so the file is complete when the
// path is returned.
fs::path schrijf(const std::string& naam, const std::string& inhoud) {
    const fs::path p = werkmap / naam;
    std::ofstream(p, std::ios::binary) << inhoud;
    return p;
}

// Every rule is the same apart from rule_id (ZYL-BENCH-i) and check. dump(2) indents by two
// spaces, which makes the file larger than compact JSON would.
std::string regel_tekst(std::size_t i, const std::string& check) {
    json r = {{"rule_id", "ZYL-BENCH-" + std::to_string(i)},
              {"artikel", "Art. 32 AVG"},
              {"titel", "Versleuteling van opgeslagen gegevens voor elk systeem"},
              {"check", check},
              {"scan_modus", "triveld"},
              {"risico_niveau", "hoog"},
              {"boete_categorie", "categorie1"},
              {"status_bij_falen", "verkeerd"},
              {"gekoppeld_veld", "dataopslag.encryptie_at_rest"},
              {"vereist_document_type", nullptr},
              {"parameter_ref", nullptr},
              {"toelichting", "Voor ten minste één systeem is niet bevestigd dat opgeslagen persoonsgegevens "
                              "versleuteld zijn. Bij diefstal of verlies liggen de gegevens dan open."},
              {"aanbeveling", "Versleutel opslag, databases en back-ups van alle systemen met persoonsgegevens."}};
    return r.dump(2);
}

// A rule-set file of `aantal` rules cycling through every check form.
std::string ruleset_tekst(std::size_t aantal) {
    // Eight forms, picked by i % 8: rule 13 gets checks[5], the first "voor elk item" form. The
    // form at index 4 holds the placeholder {verwerkingsregister_actualiteit_maanden}, a name
    // matching a key in the parameters file written by BM_Scan10000Veldregels.
    static const std::string checks[] = {
        "organisatorisch.dpo_aangesteld == true",
        "toegangsrechten.periodieke_toegangsreview != nooit",
        "organisatorisch.dpia_uitgevoerd_indien_nodig in [ja, niet_van_toepassing]",
        "organisatorisch.verwerkingsregister_aanwezig == true AND organisatorisch.privacybeleid_aanwezig == true",
        "organisatorisch.verwerkingsregister_aanwezig == true AND organisatorisch.register_datum binnen "
        "{verwerkingsregister_actualiteit_maanden} maanden",
        "voor elk item in dataopslag: encryptie_at_rest == true",
        "voor elk item in dataopslag: bewaartermijn in [1_jaar, 2_jaar, 5_jaar, 7_jaar, 10_jaar]",
        "voor elk item in dataopslag: verwerkersovereenkomst_aanwezig != false",
    };
    std::string t =
        "{\n  \"_meta\": {\"ruleset_versie\": \"1.0.7\", \"gekoppeld_datamodel\": \"zyl_triveld_invoercontract\", "
        "\"gekoppelde_parameters\": \"zyl_triveld_ruleset_parameters_v1_3\"},\n  \"regels\": [\n";
    // A comma before every rule but the first keeps the array valid JSON.
    for (std::size_t i = 0; i < aantal; ++i) {
        if (i > 0) t += ",\n";
        t += regel_tekst(i, checks[i % std::size(checks)]);
    }
    return t + "\n  ]\n}\n";
}

// Six dataopslag entries, so each "voor elk item" check walks six items. The values meet the
// conditions in the check forms, except that register_datum depends on the date of the run.
json contract() {
    json opslag = json::array();
    for (int i = 0; i < 6; ++i)
        opslag.push_back({{"systeem_naam", "Systeem " + std::to_string(i)},
                          {"locatie_land", "nl"},
                          {"opslagtype", "eu_cloud"},
                          {"cloud_provider", "hetzner"},
                          {"verwerker_naam", "Leverancier B.V."},
                          {"verwerkersovereenkomst_aanwezig", true},
                          {"categorie_gegevens", {"naam_adres_woonplaats", "contactgegevens", "bsn"}},
                          {"bewaartermijn", "7_jaar"},
                          {"encryptie_at_rest", true},
                          {"encryptie_in_transit", true},
                          {"verwerkingsgrondslag", "overeenkomst"},
                          {"toestemming_aantoonbaar", nullptr}});
    return {{"scan_configuratie", {{"scan_modus", "triveld"}, {"geschatte_doorlooptijd", 2}, {"deep_dive_documenten", json::array()}}},
            {"organisatie", {{"organisatie_naam", "Voorbeeld B.V."}, {"kvk_nummer", "12345678"}, {"verwerkingen_buiten_eer", false}}},
            {"dataopslag", opslag},
            {"toegangsrechten", {{"rbac_geimplementeerd", true}, {"mfa_verplicht", true}, {"periodieke_toegangsreview", "kwartaal"}}},
            {"organisatorisch",
             {{"dpo_aangesteld", true},
              {"verwerkingsregister_aanwezig", true},
              {"register_datum", "2026-01-15T09:00:00+01:00"},
              {"privacybeleid_aanwezig", true},
              {"dpia_uitgevoerd_indien_nodig", "ja"}}}};
}

// 16,000 rules give a file of roughly the size in the name, and the MB counter reports the actual
// size. The static path means the file is written once, on the first call, outside the timed loop.
void BM_LaadRuleset10MB(benchmark::State& state) {
    static const fs::path pad = schrijf("groot.json", ruleset_tekst(16'000));
    const auto grootte = fs::file_size(pad);
    std::size_t regels = 0;
    for (auto _ : state) {
        auto r = scan_engine_tv::laad_ruleset(pad);
        if (!r) state.SkipWithError(r.error().bericht.c_str());
        // Keeps the rule count of the last iteration for the counter; it is zero if loading
        // failed.
        regels = r ? r->regels.size() : 0;
        benchmark::DoNotOptimize(r);
    }
    // Throughput is the file's size counted once per iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * grootte));
    state.counters["MB"] = static_cast<double>(grootte) / 1e6;
    state.counters["regels"] = static_cast<double>(regels);
}
BENCHMARK(BM_LaadRuleset10MB)->Unit(benchmark::kMillisecond);

// Standard error goes to /dev/null while the scans run (one metrics line each).
class StilleStderr {
public:
    // dup keeps a copy of the original standard error. dup2 then points descriptor 2 at /dev/null,
    // and the extra /dev/null descriptor is closed. The destructor restores the saved copy, so
    // output returns when the object leaves scope.
    StilleStderr() : oud_(::dup(STDERR_FILENO)) {
        const int leeg = ::open("/dev/null", O_WRONLY);
        ::dup2(leeg, STDERR_FILENO);
        ::close(leeg);
    }
    ~StilleStderr() {
        ::dup2(oud_, STDERR_FILENO);
        ::close(oud_);
    }

private:
    // Duplicate of the original standard error, restored and closed by the destructor.
    int oud_;
};

void BM_Scan10000Veldregels(benchmark::State& state) {
    static const fs::path ruleset = schrijf("scan.json", ruleset_tekst(10'000));
    // Supplies verwerkingsregister_actualiteit_maanden, the name used in the check form at index
    // 4.
    static const fs::path parameters = schrijf(
        "parameters.json",
        R"({"parameters":{"verwerkingsregister_actualiteit_maanden":{"waarde":12},"ruleset_actualiteit_dagen":{"waarde":365}}})");
    // Built once, outside the timed loop.
    const json invoer = contract();
    // Lives until the function returns, so it covers every iteration.
    const StilleStderr stil;
    for (auto _ : state) {
        // The progress callback does nothing, and the shared flag is created false and never
        // changed here.
        auto r = scan_engine_tv::voer_scan_uit({ruleset, parameters, invoer, [](std::uint64_t, std::uint64_t) {},
                                                std::make_shared<std::atomic<bool>>(false),
                                                scan_engine_tv::ScanModus::Triveld});
        if (!r) state.SkipWithError(r.error().bericht.c_str());
        benchmark::DoNotOptimize(r);
    }
    // Each iteration counts as 10,000 items, one per rule in scan.json.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 10'000));
}
BENCHMARK(BM_Scan10000Veldregels)->Unit(benchmark::kMillisecond);

// 2^30 bytes, 1,073,741,824.
constexpr std::size_t gib = std::size_t{1} << 30;

void BM_DocumentCheck1GiB(benchmark::State& state) {
    // Written once, on the first call: 1024 blocks of 1 MiB (131,072 words of 8 bytes) from a
    // generator seeded with 42. Every run therefore checks the same content.
    static const fs::path pad = [] {
        const fs::path p = werkmap / "document_1gib.bin";
        std::ofstream uit(p, std::ios::binary);
        std::mt19937_64 gen(42);
        std::vector<std::uint64_t> blok(1 << 17);  // 1 MiB
        for (std::size_t geschreven = 0; geschreven < gib; geschreven += blok.size() * 8) {
            for (auto& w : blok) w = gen();
            uit.write(reinterpret_cast<const char*>(blok.data()), static_cast<std::streamsize>(blok.size() * 8));
        }
        return p;
    }();
    for (auto _ : state) {
        auto r = scan_engine_tv::controleer_document(pad.string(), "document_1gib.bin", "ZYL-DOC-01");
        if (!r) state.SkipWithError(r.error().bericht.c_str());
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * gib));
}
// UseRealTime reports wall-clock time, which includes time spent waiting on disk reads.
BENCHMARK(BM_DocumentCheck1GiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The ceiling: OpenSSL's SHA-256 over 1 GiB fed from one 64 KiB buffer in memory.
void BM_Sha256OpenSSL1GiB(benchmark::State& state) {
    // With the 64 KiB buffer, 1 GiB is 16,384 updates per iteration from the same memory, with no
    // file involved.
    std::vector<unsigned char> buffer(scan_engine_tv::document_blokgrootte);
    std::mt19937 gen(7);
    for (auto& b : buffer) b = static_cast<unsigned char>(gen());
    for (auto _ : state) {
        // A new context per iteration, freed at its end, so each iteration computes one complete
        // digest.
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
        for (std::size_t n = 0; n < gib; n += buffer.size()) EVP_DigestUpdate(ctx, buffer.data(), buffer.size());
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int lengte = 0;
        EVP_DigestFinal_ex(ctx, digest, &lengte);
        EVP_MD_CTX_free(ctx);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * gib));
}
BENCHMARK(BM_Sha256OpenSSL1GiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The process id keeps this folder apart from other runs at the same time.
    werkmap = fs::temp_directory_path() / ("zyl-engine-bench-" + std::to_string(::getpid()));
    fs::create_directories(werkmap);
    benchmark::Initialize(&argc, argv);
    // Unknown arguments end the run with status 1, after the folder is removed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        fs::remove_all(werkmap);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing, so a folder that
    // cannot be removed does not change the exit status.
    fs::remove_all(werkmap, ec);
    return 0;
}
