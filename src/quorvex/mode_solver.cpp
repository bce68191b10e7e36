// -s: simplify and solve times, SAT/UNSAT verdict and model verification per log, then totals.
#include "modes.hpp"
#include "scan.hpp"

// Reads the times and verdicts of a SAT solver log into a record, then makes a table row and
// totals from it. parse_time fills the record line by line, finishLog writes it out as a row, fold
// adds it to the Totals, and trailer prints those at the end. Row and totals are kept apart:
// finishLog touches only the record and fold only the totals.
void parse_time(std::string_view line, SolverRecord& log) {
    // Specific texts precede the shorter ones they contain: "c total process time" before "total",
    // UNSATISFIABLE before SATISFIABLE. The first verification answer is kept, while a later SAT
    // verdict replaces an earlier one.
    if (eq(line, "Solver time"))
        log.solveTime = numberAt(line, valueStart(line));
    else if (eq(line, "Simplifier time"))
        log.simplifyTime = numberAt(line, valueStart(line));
    else if (eq(line, "c total process time"))
        log.solveTime = numberAt(line, afterFirstColon(line));
    else if (eq(line, "total"))
        log.solveTime = numberAt(line, 1);
    else if (line.starts_with('c') && eq(line, "simplify"))
        log.simplifyTime = numberAt(line, 1);
    else if (eq(line, "Simplification time"))
        log.simplifyTime += numberAt(line, afterFirstColon(line));
    else if (eq(line, "CPU time"))
        log.solveTime += numberAt(line, afterFirstColon(line));
    else if (eq(line, "UNSATISFIABLE"))
        log.result = std::string(1, 'U');  // not = "U": GCC 12 warns falsely on that
    else if (eq(line, "SATISFIABLE"))
        log.result = std::string(1, 'S');
    else if (log.verification.empty() && eq(line, "NOT VERIFIED"))
        log.verification = "NOT VERIFIED";
    else if (log.verification.empty() && eq(line, "VERIFIED"))
        log.verification = "VERIFIED";
}

// Each keyword is a piece of the texts parse_time looks for ("implif" stands
// for "Simplifier time", "Simplification time" and "simplify"): fewer keywords
// search faster, and the few other lines they let through the parser passes over.
const LineFilter& SolverTable::lines() {
    static const LineFilter filter({"Solver time", "implif", "total", "CPU time", "SATISFIABLE", "VERIFIED"}, "");
    return filter;
}

bool SolverTable::finishLog(Record& log, std::string& row) {
    if (log.result == "I") log.solveTime = -1.0;  // no verdict: neither counted nor timed
    ae(row, log.simplifyTime);
    ae(row, log.solveTime);
    ae(row, log.result);
    ae(row, log.verification);
    return true;
}

void SolverTable::fold(const Record& log, Totals& totals) {
    // Leaving here also keeps the -1.0 that finishLog puts into such a record out of the time sum.
    if (log.result == "I") return;
    if (log.result == "S")
        ++totals.sat;
    else
        ++totals.unsat;
    // Simplify 2 and solve 5 add 7 to the total.
    totals.time += log.simplifyTime + log.solveTime;
}

std::string SolverTable::trailer(const Totals& totals) {
    std::string trailer = "Total time:";
    ae(trailer, totals.time);
    ae(trailer, std::string("SAT:"));
    ae(trailer, totals.sat);
    ae(trailer, std::string("UNSAT:"));
    ae(trailer, totals.unsat);
    return trailer;
}
