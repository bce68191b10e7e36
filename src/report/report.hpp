// quorvex-report's data model: what the solver formats read from each log, and
// what the summary, the plots and the page are made from.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "run_facts.hpp"

// A wrong answer solves nothing: it is scored, and plotted, as unsolved.
inline bool solvedRight(const Run& run) { return solved(run.status) && run.check != Run::Check::Wrong; }

struct Campaign {
    std::string label;
    std::string directory;
    std::vector<Run> runs;  // in the order of their names (byte order), so output never depends on the walk
    std::optional<double> limit;  // -t, else the largest limit its logs print
    std::string directoryBytes;   // the directory as given, where it is not valid UTF-8 (directory is)
};

// The run that counts for one instance in one campaign (the better of two
// logs with the same instance name); none where the campaign has no log of it.
struct InstanceRow {
    std::string instance;
    SharedText family;   // the family of the first campaign (command-line order) that has a log of it
    std::vector<const Run*> byCampaign;  // one slot per campaign, in command-line order
    // The fastest timed solving run over all campaigns (VBS); else a solving run without a
    // time; none if unsolved.
    const Run* best = nullptr;
};

struct SummaryRow {
    std::string campaign;  // label, or "VBS"
    bool vbs = false;      // the virtual best solver's row, whatever the labels
    int instances = 0, solved = 0, sat = 0, unsat = 0, unknown = 0, timeout = 0, memout = 0, error = 0;
    int missing = 0;             // instances of the union this campaign has no log of
    std::optional<double> par2;  // empty without a limit, or when a solved run states no time
    std::optional<double> solvedTime;  // empty when a solved run states no time
    int untimed = 0;             // solved runs (for VBS: instances solved only by runs) without a time
    int unique = 0, disagreements = 0;
    int wrong = 0;  // answers a model or the metadata disproves (VBS: instances every run answered wrong)
};

// Solved and PAR-2 per campaign over one family's instances, by the summary's rules.
struct FamilyRow {
    std::string family;
    std::vector<SummaryRow> rows;  // a row per campaign, then VBS
};

struct Disagreement {
    std::string instance;
    std::vector<std::string> satCampaigns, unsatCampaigns;
};

// What the formula and the metadata tell of one instance (instances.csv).
struct InstanceCheck {
    std::string hash;  // the formula's; empty when none was read
    std::optional<long long> variables, clauses;
    std::string family;            // the metadata's; empty when it gives none
    std::optional<Status> expected;  // SAT from a verified model, else the metadata's result
    std::string formula, problem;  // the path read; why it could not be read (its runs stay unchecked)
};

struct Report {
    std::vector<Campaign> campaigns;  // command-line order
    std::vector<InstanceRow> instances;  // sorted by instance name
    std::vector<SummaryRow> summary;     // a row per campaign, then VBS
    std::vector<Disagreement> disagreements;
    std::vector<FamilyRow> families;  // by family name; empty when no log lies in a subdirectory
    std::string folder;  // the report folder's final path, which the page links the logs from
    std::optional<double> limit;  // the limit the plots place unsolved runs at
    int unreadable = 0;           // logs that could not be read
    int unlisted = 0;             // subdirectories of campaigns that could not be listed
    bool keepModels = false;      // formulas are to be checked: SAT runs keep their models until then
    // Instance name -> formula path, found before the logs are read: a SAT run
    // of an instance without a formula keeps no model.
    std::map<std::string, std::string> formulas;
    bool checked = false;         // --cnf or --meta was given: instances.csv and the check columns mean something
    std::map<std::string, InstanceCheck> checks;  // by instance name, every instance of the union when checked
};

// The campaign a run of the report belongs to.
const Campaign& campaignOf(const Report& report, const Run& run);
