// BenchExec's result files as campaign sources: one campaign per file, a run
// per <run>, its facts from the run's status, time and memory columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "campaign.hpp"
#include "report.hpp"

// A BenchExec result file by its name: "*.xml", plain or compressed
// ("x.results.y.xml", "x.results.xml.bz2", ".gz", ...).
bool benchexecName(std::string_view path);

// The file's one campaign, its runs in instance order. Warnings name a run
// or a value left out. False, with error (the file and the line), when the
// file cannot be read, is not well-formed XML or is no BenchExec result.
bool readBenchExec(const CampaignSource& source, std::vector<Campaign>& campaigns, std::vector<std::string>& warnings,
                   std::string& error);

// How a run's status column tells its facts: the answer, BenchExec's own
// verdict of time or memory, or its error; nothing for an empty status.
void benchexecStatus(std::string_view status, RunEnd& end);
