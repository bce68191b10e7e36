// Instances that cannot count, or that the user leaves out: their runs leave
// every campaign's scored runs before the tally, so that every score, table,
// plot and page follows; runs.csv alone still lists them.
#pragma once

#include <string>
#include <vector>

#include "report.hpp"

struct LeaveOut {
    // --exclude: globs (fnmatch) on the instance's name, or "family:GLOB" on its family.
    std::vector<std::string> patterns;
    // --cnf without --keep-unchecked: an instance whose formula was found but
    // is not CNF or cannot be read.
    bool unchecked = false;
    // --keep-unchecked: an earlier report's instances left out for their formulas count again.
    bool keepUnchecked = false;
};

// After the formulas pass and the joining of tables, before the tally: the
// instances asked to be left out leave (the first pattern that names one
// is its cause; then its formula; then an earlier report's runs.csv that
// left it out), their causes and counts in the report, and a warning per
// kind of cause.
void leaveOutInstances(Report& report, const LeaveOut& asked, std::vector<std::string>& warnings);

// A baseline loses the instances the report left out, and those the patterns name.
void leaveOutLike(Report& baseline, const Report& report, const LeaveOut& asked);
