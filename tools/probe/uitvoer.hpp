// The probe's one-line answers.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zyl::probe {

// One line: the kind ("OK", "ERR", "EVENT"), a space and the text.
inline int regel(std::string_view soort, const std::string& tekst) {
    std::printf("%.*s %s\n", static_cast<int>(soort.size()), soort.data(), tekst.c_str());
    return 0;
}

inline int ok(const std::string& s) { return regel("OK", s); }
inline int err(const std::string& s) { return regel("ERR", s); }

}  // namespace zyl::probe
