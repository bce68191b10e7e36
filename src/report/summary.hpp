// The join across campaigns: the run that counts per instance and campaign,
// the per-campaign and virtual-best summary rows, and the disagreements.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report.hpp"

// True when a is the better of two runs of one instance: solving beats not
// solving, then a stated time beats none, then the smaller time; else the first stays.
bool betterRun(const Run& a, const Run& b);

// Fills report.instances, summary, disagreements and the limits from the
// campaigns' runs; timeout is -t. Adds a warning per instance that a campaign has two logs of.
void summarise(Report& report, std::optional<double> timeout, std::vector<std::string>& warnings);
