// The report logo's PNG decoder on arbitrary bytes: what it accepts has a
// size and exactly four bytes for each of its pixels.
#include "hulp.hpp"

#include <span>

#include "report_generator/secties.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto beeld = report_generator::decodeer_png(std::span<const std::uint8_t>(data, size));
    if (!beeld) return 0;
    zyl::fuzz::verwacht(beeld->breedte > 0 && beeld->hoogte > 0, "a decoded logo has a size");
    zyl::fuzz::verwacht(beeld->pixels.size() == std::uint64_t{beeld->breedte} * beeld->hoogte * 4,
                        "four bytes per pixel");
    return 0;
}
