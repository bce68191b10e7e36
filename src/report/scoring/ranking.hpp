// The ranking of the campaigns from a tallied report: the rank order by mean
// PAR-2, its bootstrap intervals, the tests against the best, the pairs and the families' winners.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report.hpp"

// The most memory the bootstrap's resamples may take: past it a default
// number of resamples is lowered, and one asked for is refused.
inline constexpr std::size_t kBootstrapMemory = std::size_t{1} << 30;  // 1 GiB

struct RankingSettings {
    std::size_t resamples = 10000;  // 0: no bootstrap, the interval cells stay empty
    std::uint64_t seed = 1;
    unsigned threads = 1;
    // The resamples were not asked for: a study so large that they would take
    // more than some seconds gets as many as fit in that time (at least 1,000),
    // and no more than fit in memoryBound bytes.
    bool fewerWhenHuge = false;
    std::size_t memoryBound = kBootstrapMemory;
};

// What the bootstrap holds for resamples over campaigns, in bytes: per
// resample and campaign its sums, mean, difference to the best, solved count
// and rank (48 bytes), per resample its first campaign (8). The rest it holds
// grows with the report's runs, not with the resamples.
double bootstrapBytes(std::size_t campaigns, std::size_t resamples);

// The most resamples over campaigns that fit in bound bytes.
std::size_t resamplesWithin(std::size_t campaigns, std::size_t bound);

// Why resamples over campaigns do not fit in bound bytes ("10000 would take
// 1.3 GiB of memory, more than the bootstrap's 1 GiB"); empty when they fit.
std::string bootstrapOverBound(std::size_t campaigns, std::size_t resamples, std::size_t bound = kBootstrapMemory);

// Each instance's PAR-2 score for campaign c, over report.instances in order:
// the solved run's time, else twice the campaign's limit, as summary.csv's
// PAR-2 adds them (their sum, added in order, is that PAR-2). Empty where the
// summary row has no PAR-2.
std::optional<std::vector<double>> par2Scores(const Report& report, std::size_t c);

// Fills report.ranking, report.pairs, each family's winner and every summary
// row's fastest (its VBS contribution; the VBS row: all instances the VBS
// solves). Gives the number of resamples drawn.
std::size_t rankCampaigns(Report& report, const RankingSettings& settings);

// The campaigns in rank order as the summary's rows place them (command-line
// order before they are tallied): the order of the ranking's rows, known
// before its bootstrap, so that the cactus's key takes it while the ranking is made.
std::vector<std::size_t> standingsOrder(const Report& report);

// The campaigns in the ranking's order, any it leaves out after them in
// command-line order: the order of the paper's tables and the page's legend.
std::vector<std::size_t> campaignsInRankOrder(const Report& report);
