// quorvex's option table, in the order of its help text.
#include "mode_table.hpp"

#include "modes.hpp"
#include "table.hpp"

// Holds the list of options that the help text, the argument check and the run all work from.
// modes builds it once, and modeNamed searches it for the entry whose job is to be run. A new
// option needs one entry here, and its help line must contain the option name, because validOption
// looks for arguments in those lines.
const std::vector<Mode>& modes() {
    // Captureless lambdas convert to the plain function pointer in Mode; flags carry a null job.
    static const std::vector<Mode> table = {
        {"-h", "-h               print help messages for all options", nullptr, nullptr},
        {"-v", "-v               be verbose", nullptr, nullptr},
        {"-q", "-q               be quiet", nullptr, nullptr},
        {"-s", "-s     <output>    produce a <output>.csv table for SAT solver logs",
         "\t\t  supported: minisat, glucose, cadical, krelvo, zendrel",
         [](RunContext& run, const std::string& name) { runTableJob<SolverTable>(run, name); }},
        {"-p", "-p     <output>    produce a <output>.csv table for SAT solver/simplifier reductions", nullptr,
         [](RunContext& run, const std::string& name) { runTableJob<ReductionsTable>(run, name); }},
        {"-cnf", "-cnf   <output>    produce a <output>.csv table for CNF formulas", nullptr, cnfTable},
        {"-bmc", "-bmc   <output>    produce a <output>.csv table for model checker logs", "\t\t  supported: CBMC",
         [](RunContext& run, const std::string& name) { runTableJob<BmcTable>(run, name); }},
        {"-stats", "-stats <output>    produce a <output>.csv table for SAT solver search statistics", nullptr,
         [](RunContext& run, const std::string& name) { runTableJob<StatsTable>(run, name); }},
    };
    return table;
}

const Mode* modeNamed(const std::string& name) {
    for (const Mode& mode : modes())
        if (name == mode.name) return &mode;
    // The caller must check for null before using the result.
    return nullptr;
}
