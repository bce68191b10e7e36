// Results tables joined to the log campaigns of one report: a table's rows
// keyed by hash take the names of the instances whose formulas have it, and
// its runs solved without an answer take one from the metadata or the logs.
#pragma once

#include "report.hpp"

// Between the formulas pass (which hashes the log campaigns' formulas) and
// the tally. A table's solved run without an answer takes the instance's
// expected answer (a verified model, the metadata), else the answer the
// first log campaign that solved it gave; without either it stays SOLVED.
void joinTables(Report& report);
