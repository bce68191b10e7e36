// -stats: search statistics per log, the values as the solver printed them.
#include "modes.hpp"
#include "scan.hpp"

namespace {

// The value as printed: from where it begins to the end of the line, less the first reset code.
void takeValue(std::string_view line, std::string& value) {
    value.assign(line.substr(valueStart(line)));
    eatString(value, resetCode);
}

}  // namespace

void parse_stats(std::string_view line, StatsRecord& log) {
    if (eq(line, "Solver time"))
        log.solveTime = numberAt(line, valueStart(line));
    else if (eq(line, "C2V ratio"))
        takeValue(line, log.c2vRatio);
    else if (eq(line, "Conflicts"))
        takeValue(line, log.conflicts);
    else if (eq(line, "Propagations"))
        takeValue(line, log.propagations);
    else if (eq(line, "Search decisions"))
        takeValue(line, log.searchDecisions);
    else if (eq(line, "All decisions"))
        takeValue(line, log.allDecisions);
    else if (eq(line, "MDM calls"))
        takeValue(line, log.mdmCalls);
}

// Each keyword is a piece of the texts parse_stats looks for: a line with one
// of those holds it. Fewer and shorter keywords search faster ("decisions"
// for both kinds, "C2V" and "MDM" for theirs), and the few other lines they
// let through are the parser's to pass over.
const LineFilter& StatsTable::lines() {
    static const LineFilter filter({"Solver time", "C2V", "Conflicts", "Propagations", "decisions", "MDM"}, "");
    return filter;
}

bool StatsTable::finishLog(Record& log, std::string& row) {
    ae(row, log.c2vRatio);
    ae(row, log.conflicts);
    ae(row, log.propagations);
    ae(row, log.searchDecisions);
    ae(row, log.allDecisions);
    ae(row, log.mdmCalls);
    ae(row, log.solveTime);
    return true;
}
