// -s: simplify and solve times, SAT/UNSAT verdict and model verification per log, then totals.
#include "modes.hpp"
#include "scan.hpp"

void parse_time(const std::string& line, std::string& result, std::string& verification, double& solveTime,
                double& simplifyTime) {
    const char* text = line.c_str();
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
    std::string result = "I";
    std::string verification;
    double solveTime = 0.0;
    double simplifyTime = 0.0;
};

}  // namespace

void solverTable(RunContext& run, const std::string& outputName) {
    SolverLog log;
    double totalTime = 0.0;
    int satCount = 0;
    int unsatCount = 0;

    TableMode mode;
    mode.message = "solver mode is set";
    mode.prefix = "";
    mode.header = "CNF,Simplify time (s),Solve time (s),Sat.";
    mode.lines = LineFilter({"Solver time", "Simplifi", "total", "simplify", "CPU time", "SATISFIABLE", "VERIFIED"}, "");
    mode.startLog = [&] { log = SolverLog{}; };
    mode.parseLine = [&](const std::string& line) {
        parse_time(line, log.result, log.verification, log.solveTime, log.simplifyTime);
    };
    mode.finishLog = [&](std::string& row) {
        if (log.result == "I") {
            // No verdict: the log is neither counted nor timed.
            log.solveTime = -1.0;
        } else {
            if (log.result == "S")
                ++satCount;
            else
                ++unsatCount;
            totalTime += log.simplifyTime + log.solveTime;
        }
        ae(row, log.simplifyTime);
        ae(row, log.solveTime);
        ae(row, log.result);
        ae(row, log.verification);
        return true;
    };
    mode.trailer = [&] {
        std::string trailer = "Total time:";
        ae(trailer, totalTime);
        ae(trailer, std::string("SAT:"));
        ae(trailer, satCount);
        ae(trailer, std::string("UNSAT:"));
        ae(trailer, unsatCount);
        return trailer;
    };
    runTableJob(run, outputName, mode);
}
