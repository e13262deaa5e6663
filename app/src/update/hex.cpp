/*
 * Decodes hexadecimal text two characters per byte; json::hex_waarde judges each digit, and an odd
 * length or any refused digit rejects the whole text.
 */
#include "update/hex.hpp"

#include "json/hex.hpp"

namespace zyl::app::update {

std::optional<std::vector<unsigned char>> decodeer_hex(std::string_view tekst) {
    if (tekst.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned char> bytes;
    bytes.reserve(tekst.size() / 2);
    for (std::size_t i = 0; i < tekst.size(); i += 2) {
        const auto hoog = json::hex_waarde(static_cast<unsigned char>(tekst[i]));
        const auto laag = json::hex_waarde(static_cast<unsigned char>(tekst[i + 1]));
        if (!hoog || !laag) return std::nullopt;
        // The first digit of a pair is the high half: "a3" gives 10 * 16 + 3 = 163.
        bytes.push_back(static_cast<unsigned char>(*hoog * 16 + *laag));
    }
    return bytes;
}

}  // namespace zyl::app::update
