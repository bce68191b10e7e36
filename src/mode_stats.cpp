// -stats: search statistics per log, the values as the solver printed them.
#include <memory>

#include "modes.hpp"
#include "scan.hpp"

namespace {

// The value as printed: from where it begins to the end of the line, less the first reset code.
std::string valueText(const std::string& line) {
    // The rest of the line stays text and is not converted, so the number keeps the solver's own
    // formatting.
    std::string value = line.substr(valueStart(line));
    eatString(value, resetCode);
    return value;
}

// The counters are strings that start empty, so a statistic the log doesn't mention gives an empty
// value, while a missing solve time gives 0.
struct StatsLog {
    std::string c2vRatio, conflicts, propagations, searchDecisions, allDecisions, mdmCalls;
    double solveTime = 0.0;
};

}  // namespace

// Changes at most one output per line and leaves the others alone, so values gather over the lines
// of a log and a repeated statistic keeps its last value.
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

TableMode statsMode() {
    auto s = std::make_shared<StatsLog>();
    TableMode mode;
    mode.message = "solver statistics mode is set";
    mode.prefix = "stats_";
    mode.header = "CNF,C2V Ratio,Conflicts,Propagations,Single Decisions,Multiple Decisions,MDM Calls,Solve time (s)";
    mode.lines = LineFilter(
        {"Solver time", "C2V ratio", "Conflicts", "Propagations", "Search decisions", "All decisions", "MDM calls"},
        "");
    // Assigns through the pointer instead of replacing it, because the other callbacks hold the
    // same object and must see the cleared record.
    mode.startLog = [s] { *s = StatsLog{}; };
    mode.parseLine = [s](const std::string& line) {
        parse_stats(line, s->c2vRatio, s->conflicts, s->propagations, s->searchDecisions, s->allDecisions, s->mdmCalls,
                    s->solveTime);
    };
    // The order here has to follow the header: searchDecisions lands under "Single Decisions" and
    // allDecisions under "Multiple Decisions".
    mode.finishLog = [s](std::string& row) {
        ae(row, s->c2vRatio);
        ae(row, s->conflicts);
        ae(row, s->propagations);
        ae(row, s->searchDecisions);
        ae(row, s->allDecisions);
        ae(row, s->mdmCalls);
        ae(row, s->solveTime);
        return true;
    };
    return mode;
}
