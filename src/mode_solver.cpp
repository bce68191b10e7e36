// -s: simplify and solve times, SAT/UNSAT verdict and model verification per log, then totals.
#include <memory>

#include "modes.hpp"
#include "scan.hpp"

// Turns each solver log into one table row and keeps totals over all logs. solverMode returns a
// TableMode whose callbacks share one State: startLog resets the per-log record, parseLine sends a
// line through parse_time to fill it, finishLog writes the row and adds to the totals, and trailer
// prints them. The callbacks have to run in that order, because finishLog reads what parseLine
// left behind and only startLog clears it.
void parse_time(const std::string& line, std::string& result, std::string& verification, double& solveTime,
                double& simplifyTime) {
    const char* text = line.c_str();
    // The first match wins, so the order matters: UNSATISFIABLE contains SATISFIABLE and NOT
    // VERIFIED contains VERIFIED, hence the longer text comes first. Simplification time and CPU
    // time add up over repeated lines; the other times keep the last value read.
    if (eq(text, "Solver time"))
        solveTime = numberAt(line, valueStart(line));
    else if (eq(text, "Simplifier time"))
        simplifyTime = numberAt(line, valueStart(line));
    else if (eq(text, "c total process time"))
        solveTime = numberAt(line, afterFirstColon(line));
    else if (eq(text, "total"))
        solveTime = numberAt(line, 1);
    else if (line[0] == 'c' && eq(text, "simplify"))
        simplifyTime = numberAt(line, 1);
    else if (eq(text, "Simplification time"))
        simplifyTime += numberAt(line, afterFirstColon(line));
    else if (eq(text, "CPU time"))
        solveTime += numberAt(line, afterFirstColon(line));
    else if (eq(text, "UNSATISFIABLE"))
        result = std::string(1, 'U');
    else if (eq(text, "SATISFIABLE"))
        result = std::string(1, 'S');
    else if (verification.empty() && eq(text, "NOT VERIFIED"))
        verification = "NOT VERIFIED";
    else if (verification.empty() && eq(text, "VERIFIED"))
        verification = "VERIFIED";
}

namespace {

struct SolverLog {
    // "I" stands until a verdict line replaces it, and finishLog tests for exactly this value.
    std::string result = "I";
    std::string verification;
    double solveTime = 0.0;
    double simplifyTime = 0.0;
};

}  // namespace

TableMode solverMode() {
    struct State {
        SolverLog log;
        double totalTime = 0.0;
        int satCount = 0;
        int unsatCount = 0;
    };
    // Each lambda holds its own shared_ptr, so the State outlives this function, and copies of the
    // mode still feed the same totals.
    auto s = std::make_shared<State>();

    TableMode mode;
    mode.message = "solver mode is set";
    mode.prefix = "";
    mode.header = "CNF,Simplify time (s),Solve time (s),Sat.";
    mode.lines =
        LineFilter({"Solver time", "Simplifi", "total", "simplify", "CPU time", "SATISFIABLE", "VERIFIED"}, "");
    // Only the record is replaced; the totals have to survive from log to log.
    mode.startLog = [s] { s->log = SolverLog{}; };
    mode.parseLine = [s](const std::string& line) {
        parse_time(line, s->log.result, s->log.verification, s->log.solveTime, s->log.simplifyTime);
    };
    mode.finishLog = [s](std::string& row) {
        if (s->log.result == "I") {
            // No verdict: the log is neither counted nor timed.
            s->log.solveTime = -1.0;
        } else {
            if (s->log.result == "S")
                ++s->satCount;
            else
                ++s->unsatCount;
            // A log with 1.5 s of simplifying and 10 s of solving adds 11.5.
            s->totalTime += s->log.simplifyTime + s->log.solveTime;
        }
        ae(row, s->log.simplifyTime);
        ae(row, s->log.solveTime);
        ae(row, s->log.result);
        ae(row, s->log.verification);
        return true;
    };
    mode.trailer = [s] {
        std::string trailer = "Total time:";
        ae(trailer, s->totalTime);
        ae(trailer, std::string("SAT:"));
        ae(trailer, s->satCount);
        ae(trailer, std::string("UNSAT:"));
        ae(trailer, s->unsatCount);
        return trailer;
    };
    return mode;
}
