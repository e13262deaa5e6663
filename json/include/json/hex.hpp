// Hexadecimal digits: bytes written as lower-case digits, two a byte (the
// writer's \u00XX escapes and the document check's digests), and the value
// of one digit read (the reader's \uXXXX escapes and the update manifest's
// signature).
#pragma once

#include <cstdint>
#include <optional>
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

// The value of one digit, 0-9, a-f or A-F; nothing for any other byte.
constexpr std::optional<std::uint8_t> hex_waarde(unsigned char b) {
    if (b >= '0' && b <= '9') return static_cast<std::uint8_t>(b - '0');
    if (b >= 'a' && b <= 'f') return static_cast<std::uint8_t>(b - 'a' + 10);
    if (b >= 'A' && b <= 'F') return static_cast<std::uint8_t>(b - 'A' + 10);
    return std::nullopt;
}

}  // namespace zyl::json
