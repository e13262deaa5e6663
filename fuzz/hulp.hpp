// Small helpers shared by the fuzz targets.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zyl::fuzz {

inline std::string_view als_tekst(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A property of the code under test does not hold: say which, and stop as a
// crash so that libFuzzer keeps the input.
[[noreturn]] inline void faal(const char* wat, std::string_view detail = {}) {
    std::fprintf(stderr, "fuzz property violated: %s\n", wat);
    if (!detail.empty())
        std::fprintf(stderr, "  %.*s\n", static_cast<int>(std::min<std::size_t>(detail.size(), 2000)), detail.data());
    std::fflush(stderr);
    std::abort();
}

inline void verwacht(bool voorwaarde, const char* wat, std::string_view detail = {}) {
    if (!voorwaarde) faal(wat, detail);
}

// Two doubles that differ by at most a few units in the last place: the
// reader scales a decimal significand by a power of ten, so a number written
// back in its shortest form may read as a neighbouring double.
inline bool bijna_gelijk(double a, double b) {
    if (a == b) return true;
    double x = a;
    for (int stap = 0; stap < 4; ++stap) {
        x = std::nextafter(x, b);
        if (x == b) return true;
    }
    return false;
}

// Trees equal but for such neighbouring doubles.
inline bool bijna_gelijk(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.is_number_float() && b.is_number_float()) return bijna_gelijk(a.get<double>(), b.get<double>());
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!bijna_gelijk(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !bijna_gelijk(ia.value(), ib.value())) return false;
        return true;
    }
    return a == b;
}

}  // namespace zyl::fuzz
