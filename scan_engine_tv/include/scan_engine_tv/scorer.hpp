// The scorer: rule results of one run become the compliance percentage, the
// score class and, per risk level, the count of rules not fully met.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "scan_engine_tv/engine.hpp"

namespace scan_engine_tv {

struct ScoreResultaat {
    double compliance_percentage = 100.0;  // share of "goed", 0.0 to 100.0
    std::uint64_t laag = 0;                // not "goed", risk laag
    std::uint64_t midden = 0;              // not "goed", risk midden
    std::uint64_t hoog = 0;                // not "goed", risk hoog
    std::uint8_t score_klasse_index = 0;   // 0 "Groen", 1 "Oranje", 2 "Rood"

    friend bool operator==(const ScoreResultaat&, const ScoreResultaat&) = default;
};

// The score classes' names, by score_klasse_index.
inline constexpr std::array<std::string_view, 3> score_klassen{"Groen", "Oranje", "Rood"};

// Pure; any list, the empty one included, gives a record.
ScoreResultaat bereken_score(std::span<const RegelResultaat> regel_resultaten);

}  // namespace scan_engine_tv
