// The report folder's tables (runs.csv, summary.csv, families.csv,
// disagreements.csv) and the writing of its files into the run's temporary folder.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numbers.hpp"  // formatNumber, nineDigits: the tables' and the page's number forms
#include "report.hpp"
#include "text.hpp"

std::string runsCsv(const Report& report);
// regressions.csv: each instance whose run changed against the baseline's.
std::string regressionsCsv(const Report& report);
std::string summaryCsv(const Report& report);
// A row per family and campaign, then VBS, with summary.csv's counts and times.
std::string familiesCsv(const Report& report);
// A row per disagreeing instance: the labels that claimed SAT, those that claimed UNSAT, space-separated.
std::string disagreementsCsv(const Report& report);
// The instances with their formulas and the metadata (written with --cnf or --meta).
std::string instancesCsv(const Report& report);

// Writes runs.csv, summary.csv, disagreements.csv, families.csv (when there
// are families), the paper's tables (summary.tex and .md, families.tex and .md
// when there are families; paper.hpp), the plots (scatters: the pairs asked for, see writePlots)
// and index.html into dir, the run's temporary folder (see folder.hpp).
// False with the message in error when a file cannot be written; a plot that
// cannot be drawn only adds a warning.
bool writeReport(const Report& report, const std::string& dir, std::vector<std::string>& warnings, std::string& error,
                 const std::vector<std::pair<std::size_t, std::size_t>>& scatters = {});

// The outputs that the runs and the campaigns' order decide, begun on threads
// of their own into dir while the ranking's bootstrap runs: runs.csv, the
// plots, and the page's data on the runs. Until writeReport takes them up, the
// report may change only in what the ranking and the baselines make (the
// summary's and families' cells past the campaigns' standings, ranking,
// pairs, regressions). Awaited when destroyed, so nothing is left writing.
class OutputsAhead {
public:
    OutputsAhead(const Report& report, const std::string& dir,
                 const std::vector<std::pair<std::size_t, std::size_t>>& scatters = {});
    ~OutputsAhead();
    OutputsAhead(const OutputsAhead&) = delete;
    OutputsAhead& operator=(const OutputsAhead&) = delete;

private:
    struct Work;
    friend bool writeReport(const Report&, OutputsAhead&, std::vector<std::string>&, std::string&);
    std::unique_ptr<Work> work_;
};

// writeReport with what was begun ahead, into the folder it was begun in.
bool writeReport(const Report& report, OutputsAhead& ahead, std::vector<std::string>& warnings, std::string& error);
