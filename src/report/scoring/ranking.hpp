// The ranking of the campaigns from a tallied report: the rank order by mean
// PAR-2, its bootstrap intervals, the tests against the best, the pairs and the families' winners.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "report.hpp"

struct RankingSettings {
    std::size_t resamples = 10000;  // 0: no bootstrap, the interval cells stay empty
    std::uint64_t seed = 1;
    unsigned threads = 1;
    // The resamples were not asked for: a study so large that they would take
    // more than some seconds gets as many as fit in that time (at least 1,000).
    bool fewerWhenHuge = false;
};

// Each instance's PAR-2 score for campaign c, over report.instances in order:
// the solved run's time, else twice the campaign's limit, as summary.csv's
// PAR-2 adds them (their sum, added in order, is that PAR-2). Empty where the
// summary row has no PAR-2.
std::optional<std::vector<double>> par2Scores(const Report& report, std::size_t c);

// The ranking's order of rows (a campaign's or a family's summary rows, by
// index): mean PAR-2 ascending, then solved descending, then the index; rows
// without a PAR-2 after all others, by solved.
bool rankedBefore(const SummaryRow& a, std::size_t ai, const SummaryRow& b, std::size_t bi);

// Fills report.ranking, report.pairs, each family's winner and every summary
// row's fastest (its VBS contribution; the VBS row: all instances the VBS
// solves). Gives the number of resamples drawn.
std::size_t rankCampaigns(Report& report, const RankingSettings& settings);
