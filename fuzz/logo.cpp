// The report logo's PNG decoder on arbitrary bytes: what it accepts has a
// size and exactly four bytes for each of its pixels.
//
// Every chunk of a PNG carries a CRC, and libpng refuses a damaged critical
// chunk before anything else looks at it, so after each mutation the CRCs
// are written anew: the mutations then reach the decoder's size and
// content checks instead of stopping at the first checksum.
#include "hulp.hpp"

#include <zlib.h>

#include <span>

#include "report_generator/secties.hpp"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace {

std::uint32_t lees_be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void schrijf_be32(std::uint8_t* p, std::uint32_t w) {
    p[0] = static_cast<std::uint8_t>(w >> 24);
    p[1] = static_cast<std::uint8_t>(w >> 16);
    p[2] = static_cast<std::uint8_t>(w >> 8);
    p[3] = static_cast<std::uint8_t>(w);
}

// Chunks after the 8-byte signature: length, type, data, CRC over type and data.
void herstel_crcs(std::uint8_t* data, std::size_t size) {
    std::size_t i = 8;
    while (i + 12 <= size) {
        const std::uint32_t lengte = lees_be32(data + i);
        if (lengte > size - i - 12) return;
        const uLong crc = crc32(0, data + i + 4, static_cast<uInt>(lengte + 4));
        schrijf_be32(data + i + 8 + lengte, static_cast<std::uint32_t>(crc));
        i += 12 + lengte;
    }
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int) {
    size = LLVMFuzzerMutate(data, size, max_size);
    herstel_crcs(data, size);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto beeld = report_generator::decodeer_png(std::span<const std::uint8_t>(data, size));
    if (!beeld) return 0;
    zyl::fuzz::verwacht(beeld->breedte > 0 && beeld->hoogte > 0, "a decoded logo has a size");
    zyl::fuzz::verwacht(beeld->pixels.size() == std::uint64_t{beeld->breedte} * beeld->hoogte * 4,
                        "four bytes per pixel");
    return 0;
}
