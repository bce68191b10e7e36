// quorvex-report's command line: one table of options (options.cpp), each row
// an option's spelling, default, check and help line, from which the
// getopt_long parsing, the defaults and the --help text are made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "campaign.hpp"
#include "fields.hpp"

// --baseline: an earlier report (its folder or runs.csv) to compare campaigns with.
struct BaselineSource {
    std::string runs;      // the runs.csv
    std::string label;     // the campaign of this report; empty: every campaign, by its own label
    std::string baseline;  // the baseline's campaign compared with it (label given)
};

// What parseOptions fills in; the defaults are the option table's, not these initial values.
struct Options {
    std::string output;
    std::optional<double> timeout;
    Clock clock{};      // --clock: the time the limit applies to and PAR-2 scores
    Scoring scoring;    // --par, --rank-by, --resolution
    unsigned jobs = 0;  // 0: threadCount(); more than the processors available, or 256, is capped
    bool quiet = false;
    std::vector<CampaignSource> campaigns;
    // --scatter: pairs of campaign indices, campaigns.size() standing for VBS (see scatterPairs in plots.hpp).
    std::vector<std::pair<std::size_t, std::size_t>> scatters;
    std::vector<std::string> formulaFolders;  // --cnf: where the instances' formulas are searched
    std::vector<std::string> metadataFiles;   // --meta: CSVs of families and expected results
    bool certified = false;                   // --certified: only certified answers count as solved
    std::size_t resamples = 0;                // --resamples: the ranking's bootstrap; 0 for none
    bool resamplesGiven = false;              // else a huge study may get fewer
    std::uint64_t seed = 0;                   // --seed: the bootstrap's draws
    std::vector<std::string> scatterLabels;   // --scatter's pairs, made once the tables' campaigns are read
    std::vector<BaselineSource> baselines;
    bool failOnRegression = false;  // exit status 3 when an instance is no longer solved or wrong now
    std::vector<FieldAsked> fields;  // --field NAME=REGEX, in the order given
    // --check-proofs COMMAND: its text, its argv words (placeholders still in
    // them) and the checker its first word names; empty text: no checking.
    std::string checkCommand;
    std::vector<std::string> checkWords;
    std::string checkProgram;
    std::string proofName;     // --proof-name PATTERN; empty: the usual names beside the log
    double proofLimit = 0;     // --proof-limit: wall seconds per check
    bool recheckProofs = false;  // --recheck-proofs: checks kept in the output folder are run again
    bool replicates = false;  // --replicates: a campaign's logs of one instance are its repeated runs
    std::vector<std::string> excludes;  // --exclude: globs on instance names, or family:GLOB, in the order given
    bool keepUnchecked = false;         // --keep-unchecked: --cnf's formulas that are not CNF still count
};

enum class Parsed { Run, Help, Version, UsageError };

// Parses the arguments; a usage error leaves its message (without the program name) in error.
Parsed parseOptions(int argc, char** argv, Options& options, std::string& error);
std::string helpText();
// --scatter's pairs (A,B) of the campaigns' labels, added to pairs; false, with error, for one that names none.
bool scatterPairs(const std::vector<std::string>& asked, const std::vector<std::string>& labels,
                  std::vector<std::pair<std::size_t, std::size_t>>& pairs, std::string& error);
