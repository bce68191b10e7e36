// The join across campaigns: the run that counts per instance and campaign,
// the per-campaign and virtual-best summary rows, and the disagreements.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report.hpp"
#include "rules.hpp"
#include "text.hpp"

// True when a is the better of two runs of one instance: solving beats not
// solving, then a time on the clock scored beats none, then the smaller time;
// else the first stays.
bool betterRun(const Run& a, const Run& b, Clock clock);

// The virtual best solver's run of one instance, given the run each campaign
// counts: the best by betterRun where one solves it (or every run is a wrong
// answer); where none solves it, a run of the status it takes: TIMEOUT when
// any run timed out, else the most common of MEMOUT, ERROR, UNKNOWN (ties in
// that order). None when no campaign has a run of it.
const Run* vbsRun(const std::vector<const Run*>& slots, Clock clock);

// Sets each campaign's limit (-t, else the largest its logs print; report.limit
// the largest of all) and judges every run against it on report.clock; a run
// that is not SAT drops its model. A warning per runs.csv counts its rows
// whose status stands as written for a reason this program does not write.
void judgeCampaigns(Report& report, std::optional<double> timeout, std::vector<std::string>* warnings = nullptr);

// Fills report.instances from judged runs (the answers checked or not): the
// union, summary, disagreements and, when a log lies in a subdirectory,
// families. Adds a warning per instance that a campaign has two logs of, per
// campaign with missing instances or solved runs without a time.
void tally(Report& report, std::vector<std::string>& warnings);
