// The table modes: for each table option, its per-log record, line parser, row and totals.
#pragma once

#include <string>
#include <string_view>

#include "table.hpp"

// What a mode whose job has no accumulators inherits.
struct WithoutTotals {
    // runTableJob value-initialises Mode::Totals for every mode, so a mode with nothing to add up
    // still needs the type.
    struct Totals {};
    static void fold(const auto&, Totals&) {}
    // closeTable writes no line after the rows when this is empty.
    static std::string trailer(const Totals&) { return {}; }
};

// -s
struct SolverRecord {
    std::string result = "I";
    std::string verification;
    double solveTime = 0.0;
    double simplifyTime = 0.0;
};
void parse_time(std::string_view line, SolverRecord& log);

// No object of a mode is made: runTableJob takes the type and calls its static members. Reading a
// batch calls parseLine and finishLog for a log; fold comes later, in walk order.
struct SolverTable {
    using Record = SolverRecord;
    struct Totals {
        double time = 0.0;
        int sat = 0, unsat = 0;
    };
    static constexpr const char* message = "solver mode is set";
    // With no prefix, output name "run" gives run.csv; the other modes' prefixes keep their tables
    // apart, as in bmc_run.csv.
    static constexpr const char* prefix = "";
    // The row already holds the CNF cell when finishLog gets it, so finishLog must append the
    // other three in this order. tableHeaders() lists this text too.
    static constexpr const char* header = "CNF,Simplify time (s),Solve time (s),Sat.";
    // parseLine sees only lines that pass this filter, so a keyword added to the parser must pass
    // here as well.
    static const LineFilter& lines();
    static void parseLine(std::string_view line, Record& log) { parse_time(line, log); }
    // On false the log gets no row and fold is not called for it.
    static bool finishLog(Record& log, std::string& row);
    static void fold(const Record& log, Totals& totals);
    static std::string trailer(const Totals& totals);
};

// -stats
struct StatsRecord {
    std::string c2vRatio, conflicts, propagations, searchDecisions, allDecisions, mdmCalls;
    double solveTime = 0.0;
};
void parse_stats(std::string_view line, StatsRecord& log);

struct StatsTable : WithoutTotals {
    using Record = StatsRecord;
    static constexpr const char* message = "solver statistics mode is set";
    static constexpr const char* prefix = "stats_";
    static constexpr const char* header =
        "CNF,C2V Ratio,Conflicts,Propagations,Single Decisions,Multiple Decisions,MDM Calls,Solve time (s)";
    static const LineFilter& lines();
    static void parseLine(std::string_view line, Record& log) { parse_stats(line, log); }
    static bool finishLog(Record& log, std::string& row);
};

// -bmc
struct BmcRecord {
    std::string result = "I";
    std::string verification;
    std::string verdict;
    std::string variables = "0", clauses = "0", mdmCalls = "0", multipleDecisions = "0", assumedDecisions = "0";
    // ae prints doubles with "%f", so 1.5 becomes the cell 1.500000.
    double bmcTime = 0.0, solveTime = 0.0, simplifyTime = 0.0, timeout = 0.0;
};
void parse_bmc(std::string_view line, BmcRecord& log);

struct BmcTable {
    using Record = BmcRecord;
    struct Totals {
        double verifyTime = 0.0;
    };
    static constexpr const char* message = "bmc mode is set";
    static constexpr const char* prefix = "bmc_";
    static constexpr const char* header =
        "CNF,Variables,Clauses,Simplify time (s),Solve time (s),BMC time (s),BMC result,Sat.,Sat. Model,"
        "MDM Calls,MDs,MDs Assumed,Timeout";
    static const LineFilter& lines();
    static void parseLine(std::string_view line, Record& log) { parse_bmc(line, log); }
    static bool finishLog(Record& log, std::string& row);
    // Runs after finishLog, so it adds bmcTime as finishLog left it.
    static void fold(const Record& log, Totals& totals) { totals.verifyTime += log.bmcTime; }
    // Called once, after the last fold; closeTable puts the result below the sorted rows.
    static std::string trailer(const Totals& totals);
};

// -p
struct ReductionsRecord {
    std::string originalVariables, originalClauses;
    std::string triedRedundancies = "0", originalRedundancies = "0", learntRedundancies = "0";
    long long variablesRemoved = 0, clausesRemoved = 0, preSixthSum = 0, postSixthSum = 0;
    // Carries over from one line to the next within a log. readLog assigns a fresh record per log,
    // so an unmatched pre line cannot pair with a post line of the next log.
    bool waiting = false;  // a pre line is remembered and only its post line is looked for
    // A copy, because the parsed line is only a view into the read block.
    std::string preLine;
};
// The counts of a simplifier table line that the reductions use.
struct TableLineCounts {
    // Views own no text: use them while the line they were cut from still exists.
    std::string_view variables, clauses, sixthCount;
};
void parse_reds(std::string_view line, ReductionsRecord& log);
void parse_preLine(std::string_view line, TableLineCounts& counts);
void parse_postLine(std::string_view line, TableLineCounts& counts);
double lratio(const double& numerator, const double& denominator);
double percent(const long long& a, const long long& b);

struct ReductionsTable : WithoutTotals {
    using Record = ReductionsRecord;
    static constexpr const char* message = "simplifer statistics mode is set";
    static constexpr const char* prefix = "reductions_";
    static constexpr const char* header =
        "CNF,V (org),C(org),V (rem),C (rem),%V,%C,Tried reduns,Original reduns,Learnt Reduns,%original,%learnt";
    static const LineFilter& lines();
    static void parseLine(std::string_view line, Record& log);
    static bool finishLog(Record& log, std::string& row);
};

// -cnf: no log is read.
inline constexpr const char* cnfHeader = "CNF";
// cnfHeader is listed in tableHeaders() beside the modes' headers, so the sweep for abandoned
// temporaries is given it too.
void cnfTable(RunContext& run, const std::string& outputName);
