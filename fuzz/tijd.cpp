// The date and time reader and the month arithmetic. A date that is read
// and written as UTC text reads back as the same instant; going back months
// never moves forward and keeps the time of day.
#include "hulp.hpp"

#include <cstring>
#include <string>

#include "json/tekst.hpp"
#include "scan_engine_tv/tijd.hpp"

namespace {

using scan_engine_tv::Tijdstip;

constexpr std::int64_t dag = 86'400;

std::int64_t tijd_van_dag(std::int64_t seconden) { return ((seconden % dag) + dag) % dag; }

void controleer_maanden_terug(Tijdstip nu, std::uint32_t maanden) {
    const auto terug = scan_engine_tv::maanden_terug(nu, maanden);
    if (!terug) return;
    zyl::fuzz::verwacht(*terug <= nu, "going back months never moves forward", scan_engine_tv::utc_tekst(nu));
    zyl::fuzz::verwacht(terug->nanoseconden == nu.nanoseconden, "the fraction of the second stays");
    zyl::fuzz::verwacht(tijd_van_dag(terug->seconden) == tijd_van_dag(nu.seconden), "the time of day stays",
                        scan_engine_tv::utc_tekst(nu) + " -> " + scan_engine_tv::utc_tekst(*terug));
    if (maanden == 0) zyl::fuzz::verwacht(*terug == nu, "zero months is now");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto tekst = zyl::fuzz::als_tekst(data, size);

    if (const auto t = scan_engine_tv::lees_datum_tijd(tekst)) {
        zyl::fuzz::verwacht(t->nanoseconden < 1'000'000'000, "nanoseconds below one second");
        const std::string utc = scan_engine_tv::utc_tekst(*t);
        // Four-digit years read back; the offset may carry a date out of them.
        if (utc[0] >= '0' && utc[0] <= '9') {
            const auto terug = scan_engine_tv::lees_datum_tijd(utc);
            if (!terug) zyl::fuzz::faal("the UTC text reads back", utc);
            zyl::fuzz::verwacht(*terug == *t, "the UTC text reads as the same instant", utc);
        }
        for (const std::uint32_t maanden : {0u, 1u, 12u, 1200u, 100'000u})
            controleer_maanden_terug(*t, maanden);
    }

    // Any instant and month count, from the first 16 bytes.
    if (size >= 16) {
        std::int64_t seconden;
        std::uint32_t nanos;
        std::uint32_t maanden;
        std::memcpy(&seconden, data, 8);
        std::memcpy(&nanos, data + 8, 4);
        std::memcpy(&maanden, data + 12, 4);
        const Tijdstip nu{seconden, nanos % 1'000'000'000};
        (void)scan_engine_tv::utc_tekst(nu);
        controleer_maanden_terug(nu, maanden);
    }
    return 0;
}
