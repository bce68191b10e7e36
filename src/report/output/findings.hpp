// The findings a run prints on standard error once the report is scored: the
// disagreements, the wrong answers and the comparison with the baseline, a few
// of each named and the rest counted (the report's tables hold them all).
#pragma once

#include <ostream>

#include "report.hpp"

// Writes each finding as one "quorvex-report: " line, its names made safe for a terminal.
void writeFindings(const Report& report, std::ostream& out);
