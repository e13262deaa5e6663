// Bytes as lower-case hexadecimal digits, two a byte: the writer's \u00XX
// escapes and the document check's digests.
#pragma once

#include <span>
#include <string>

namespace zyl::json {

// Appends the two digits of `byte`.
inline void voeg_hex_toe(std::string& uit, unsigned char byte) {
    static constexpr char cijfers[] = "0123456789abcdef";
    uit += cijfers[byte >> 4];
    uit += cijfers[byte & 0x0F];
}

inline std::string hex_tekst(std::span<const unsigned char> bytes) {
    std::string uit;
    uit.reserve(bytes.size() * 2);
    for (const unsigned char b : bytes) voeg_hex_toe(uit, b);
    return uit;
}

}  // namespace zyl::json
