// The probe's one-line answers.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zyl::probe {

// One line: the kind ("OK", "ERR", "EVENT"), a space and the text, every
// byte of it (a text may hold a NUL).
inline int regel(std::string_view soort, std::string_view tekst) {
    std::string uit;
    uit.reserve(soort.size() + tekst.size() + 2);
    uit.append(soort).append(" ").append(tekst).append("\n");
    std::fwrite(uit.data(), 1, uit.size(), stdout);
    return 0;
}

inline int ok(const std::string& s) { return regel("OK", s); }
inline int err(const std::string& s) { return regel("ERR", s); }

}  // namespace zyl::probe
