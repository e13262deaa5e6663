// Hexadecimal decoding: two digits per byte, letters a-f in either case.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace zyl::app::update {

// The bytes, or nothing when the text has an odd length or a character that
// is not a hexadecimal digit. An empty text gives no bytes.
std::optional<std::vector<unsigned char>> decodeer_hex(std::string_view tekst);

}  // namespace zyl::app::update
