// Reading campaigns: the walk of each campaign directory and the parallel,
// streaming read of its logs into runs.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "report.hpp"

class LogFile;
class LogReader;

struct CampaignSource {
    std::string label;
    std::string directory;
};

// The file name less a first "result_" or "simp_" and a final ".txt", ".log" or ".out".
std::string instanceName(std::string_view fileName);
// False for entries of a campaign directory that are not logs: hidden files,
// CSV tables and the CNF instances that often sit beside the logs.
bool logName(std::string_view fileName);
// One log's run, read with the given reader (the campaign, instance and log fields stay as they are).
void readRun(LogReader& reader, const LogFile& file, Run& run);

// Reads every campaign's logs, in name order, with the given number of threads;
// unreadable logs become ERROR runs, are counted and named on err. Labels,
// names and solvers are valid UTF-8 (U+FFFD for other bytes). False, with
// the message in error, when a campaign directory cannot be listed. The
// output folder and folders holding a report are never read as logs: such a
// campaign directory contributes none, with a warning on err.
bool readCampaigns(const std::vector<CampaignSource>& sources, unsigned threads, bool progress, Report& report,
                   std::ostream& err, std::string& error, const std::string& output = "");
