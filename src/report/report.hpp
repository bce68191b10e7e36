// quorvex-report's data model: what the solver formats read from each log, and
// what the summary, the plots and the page are made from.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class Status { Sat, Unsat, Unknown, Timeout, Memout, Error };

// "SAT", "UNSAT", "UNKNOWN", "TIMEOUT", "MEMOUT", "ERROR".
const char* statusName(Status status);
inline bool solved(Status status) { return status == Status::Sat || status == Status::Unsat; }

// One log, as runs.csv writes it. A value the log does not state stays empty.
struct Run {
    std::string campaign;  // the campaign's label
    std::string instance;  // file name less a first "result_"/"simp_" and a final ".txt"/".log"/".out"
    std::string solver;    // name, and version where the log prints one; empty when not recognised
    Status status = Status::Unknown;
    std::optional<double> time;      // CPU seconds: runlim's when present, else the solver's own
    std::optional<double> wall;      // wall-clock seconds
    std::optional<double> memoryMb;  // peak memory in MB
    std::optional<long long> conflicts, decisions, propagations;
    std::optional<double> printedLimit;  // a time limit the log states (runlim's "time limit")
    std::string log;                     // path relative to the campaign directory
};

struct Campaign {
    std::string label;
    std::string directory;
    std::vector<Run> runs;  // in the order of their names (byte order), so output never depends on the walk
    std::optional<double> limit;  // -t, else the largest limit its logs print
};

// The run that counts for one instance in one campaign (the better of two
// logs with the same instance name); none where the campaign has no log of it.
struct InstanceRow {
    std::string instance;
    std::vector<const Run*> byCampaign;  // one slot per campaign, in command-line order
    const Run* best = nullptr;           // the fastest solving run over all campaigns (VBS); none if unsolved
};

struct SummaryRow {
    std::string campaign;  // label, or "VBS"
    int instances = 0, solved = 0, sat = 0, unsat = 0, unknown = 0, timeout = 0, memout = 0, error = 0;
    std::optional<double> par2;  // empty without a limit
    double solvedTime = 0.0;
    int unique = 0, disagreements = 0;
};

struct Disagreement {
    std::string instance;
    std::vector<std::string> satCampaigns, unsatCampaigns;
};

struct Report {
    std::vector<Campaign> campaigns;  // command-line order
    std::vector<InstanceRow> instances;  // sorted by instance name
    std::vector<SummaryRow> summary;     // a row per campaign, then VBS
    std::vector<Disagreement> disagreements;
    std::optional<double> limit;  // the limit the plots place unsolved runs at
    int unreadable = 0;           // logs that could not be read
};
