// Repeated runs of one instance in one campaign (seeds): their mean score
// and the spread of their solved counts.
#pragma once

#include <optional>
#include <vector>

#include "report.hpp"

// An instance's PAR-K over its replicates of one campaign: the mean of their
// scores, a replicate without a run scored as unsolved (K times the limit).
// The scores are added in replicate order, then divided.
double replicatePar2(const std::vector<const Run*>& replicates, double limit, Clock clock, int par);

// What summary.csv and ranking.csv write of a row's solved counts per
// replicate: their number, mean, sample standard deviation (none for one
// replicate), least and most. None without --replicates or for the VBS.
struct ReplicateSolved {
    int replicates = 0;
    double mean = 0;
    std::optional<double> sd;
    int min = 0, max = 0;
};
std::optional<ReplicateSolved> replicateSolved(const SummaryRow& row);
