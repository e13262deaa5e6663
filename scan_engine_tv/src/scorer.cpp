/*
 * Scores a list of rule results. The share of Goed results is the compliance percentage, and each
 * non-Goed result is counted under its risk level. A class index of 0, 1 or 2 is then derived from
 * both.
 */
#include "scan_engine_tv/scorer.hpp"

namespace scan_engine_tv {

ScoreResultaat bereken_score(std::span<const RegelResultaat> regel_resultaten) {
    ScoreResultaat score;
    std::uint64_t goed = 0;
    for (const RegelResultaat& r : regel_resultaten) {
        if (r.status == RegelStatus::Goed) {
            ++goed;
            continue;
        }
        switch (r.risico_niveau) {
            case RisicoNiveau::Laag: ++score.laag; break;
            case RisicoNiveau::Midden: ++score.midden; break;
            // Any level but Laag or Midden counts as hoog.
            default: ++score.hoog; break;
        }
    }
    if (!regel_resultaten.empty())  // divide first, then scale: the exact value the page shows
        score.compliance_percentage =
            static_cast<double>(goed) / static_cast<double>(regel_resultaten.size()) * 100.0;
    const double p = score.compliance_percentage;
    // One hoog failure forces class 2 whatever the percentage. Otherwise, 3 of 4 good (75.0) gives
    // 1 and 80.0 or more gives 0.
    score.score_klasse_index = (p < 60.0 || score.hoog > 0) ? 2 : p < 80.0 ? 1 : 0;
    return score;
}

}  // namespace scan_engine_tv
