// The check evaluator: an expression and an input contract, split from the
// input at the first NUL byte (a second NUL byte may be followed by the
// parameters file's month count in decimal; 12 otherwise). "Now" is fixed.
#include "hulp.hpp"

#include <charconv>
#include <chrono>

#include "json/lezer.hpp"
#include "scan_engine_tv/check.hpp"
#include "scan_engine_tv/ruleset.hpp"

namespace {

const scan_engine_tv::Klok& vaste_klok() {
    static const scan_engine_tv::Klok klok = [] {
        using namespace std::chrono;
        return scan_engine_tv::Tijdstip::van(sys_days{2026y / June / 15} + 12h + 345ms);
    };
    return klok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto invoer = zyl::fuzz::als_tekst(data, size);
    const std::size_t nul = invoer.find('\0');
    if (nul == std::string_view::npos) return 0;
    const std::string_view expressie = invoer.substr(0, nul);
    std::string_view contract_tekst = invoer.substr(nul + 1);
    std::uint32_t maanden = 12;
    if (const std::size_t tweede = contract_tekst.find('\0'); tweede != std::string_view::npos) {
        const std::string_view getal = contract_tekst.substr(tweede + 1);
        std::from_chars(getal.data(), getal.data() + getal.size(), maanden);
        contract_tekst = contract_tekst.substr(0, tweede);
    }
    const auto contract = zyl::json::lees_waarde_uit_tekst(contract_tekst);
    if (!contract) return 0;

    (void)scan_engine_tv::controleer_check_syntax(expressie);
    (void)scan_engine_tv::zoek_veld(*contract, expressie);
    const auto uitkomst = scan_engine_tv::evalueer_check(expressie, *contract, maanden, vaste_klok());
    if (!uitkomst)
        zyl::fuzz::verwacht(uitkomst.error().soort == scan_engine_tv::ScanFout::Soort::OngekendeSyntax,
                            "the evaluator only fails on the expression", uitkomst.error().bericht);
    (void)scan_engine_tv::evalueer_gelijk(expressie, *contract);
    (void)scan_engine_tv::evalueer_ongelijk(expressie, *contract);
    (void)scan_engine_tv::evalueer_in_lijst(expressie, *contract);
    return 0;
}
