// What zyl-inbedder writes into each program at build time: the page,
// Brotli-compressed, and the window icon's RGBA pixels.
#pragma once

#include <cstddef>
#include <span>

namespace zyl::shell::ingebed {
extern const std::span<const unsigned char> pagina_brotli;
extern const std::size_t pagina_lengte;
extern const std::span<const unsigned char> icoon_rgba;
}  // namespace zyl::shell::ingebed
