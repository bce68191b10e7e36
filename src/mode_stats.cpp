// -stats: search statistics per log, the values as the solver printed them.
#include "modes.hpp"
#include "scan.hpp"

namespace {

// The value as printed: from where it begins to the end of the line, less the first reset code.
std::string valueText(const std::string& line) {
    std::string value = line.substr(valueStart(line));
    eatString(value, resetCode);
    return value;
}

struct StatsLog {
    std::string c2vRatio, conflicts, propagations, searchDecisions, allDecisions, mdmCalls;
    double solveTime = 0.0;
};

}  // namespace

void parse_stats(const std::string& line, std::string& c2vRatio, std::string& conflicts, std::string& propagations,
                 std::string& searchDecisions, std::string& allDecisions, std::string& mdmCalls, double& solveTime) {
    const char* text = line.c_str();
    if (eq(text, "Solver time"))
        solveTime = numberAt(line, valueStart(line));
    else if (eq(text, "C2V ratio"))
        c2vRatio = valueText(line);
    else if (eq(text, "Conflicts"))
        conflicts = valueText(line);
    else if (eq(text, "Propagations"))
        propagations = valueText(line);
    else if (eq(text, "Search decisions"))
        searchDecisions = valueText(line);
    else if (eq(text, "All decisions"))
        allDecisions = valueText(line);
    else if (eq(text, "MDM calls"))
        mdmCalls = valueText(line);
}

void statsTable(RunContext& run, const std::string& outputName) {
    StatsLog log;
    TableMode mode;
    mode.message = "solver statistics mode is set";
    mode.prefix = "stats_";
    mode.header =
        "CNF,C2V Ratio,Conflicts,Propagations,Single Decisions,Multiple Decisions,MDM Calls,Solve time (s)";
    mode.lines = LineFilter(
        {"Solver time", "C2V ratio", "Conflicts", "Propagations", "Search decisions", "All decisions", "MDM calls"},
        "");
    mode.startLog = [&] { log = StatsLog{}; };
    mode.parseLine = [&](const std::string& line) {
        parse_stats(line, log.c2vRatio, log.conflicts, log.propagations, log.searchDecisions, log.allDecisions,
                    log.mdmCalls, log.solveTime);
    };
    mode.finishLog = [&](std::string& row) {
        ae(row, log.c2vRatio);
        ae(row, log.conflicts);
        ae(row, log.propagations);
        ae(row, log.searchDecisions);
        ae(row, log.allDecisions);
        ae(row, log.mdmCalls);
        ae(row, log.solveTime);
        return true;
    };
    runTableJob(run, outputName, mode);
}
