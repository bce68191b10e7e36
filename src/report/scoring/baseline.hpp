// A report compared with a baseline (an earlier report's runs): per campaign
// and instance, what is newly solved, no longer solved, answered otherwise,
// wrong now or no longer, and how the times of both solved runs compare.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "report.hpp"

// Adds to report.baselines and report.regressions from the pairs (a campaign
// of the report, a campaign of the baseline), both judged and the report
// tallied. The run that counts on either side is the better of two of one
// instance, as in the summary.
void compareWithBaseline(Report& report, const Report& baseline,
                         const std::vector<std::pair<std::size_t, std::size_t>>& pairs);

// The lines standard error shows: each campaign's counts, then the
// regressions and changed answers by name ("baseline: CAMPAIGN on INSTANCE:
// no longer solved (SAT 1.5 s before, TIMEOUT 5 s now)").
std::vector<std::string> baselineCounts(const Report& report);
std::vector<std::string> regressionLines(const Report& report);
