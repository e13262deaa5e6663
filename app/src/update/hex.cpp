#include "update/hex.hpp"

namespace zyl::app::update {

namespace {

int hex_cijfer(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::vector<unsigned char>> decodeer_hex(std::string_view tekst) {
    if (tekst.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned char> bytes;
    bytes.reserve(tekst.size() / 2);
    for (std::size_t i = 0; i < tekst.size(); i += 2) {
        const int hoog = hex_cijfer(tekst[i]);
        const int laag = hex_cijfer(tekst[i + 1]);
        if (hoog < 0 || laag < 0) return std::nullopt;
        bytes.push_back(static_cast<unsigned char>(hoog * 16 + laag));
    }
    return bytes;
}

}  // namespace zyl::app::update
