// -bmc: model-checker runs: size, times, verdict, SAT answer, decision counts, then the total verify time.
#include <memory>

#include "modes.hpp"
#include "scan.hpp"

namespace {

// The run of number characters standing right where the value begins; no blank skipped.
std::string numberRun(const std::string& line) {
    std::string value = line.substr(valueStart(line));
    return getDigitsUntil(value, ' ');
}

// What one log has yielded so far, starting with the values its row shows when the log never
// mentions them. Counts stay text and go into the row as read; times are numbers. An empty verdict
// means none was seen yet, which parse_bmc tests, and "I" stands until a SAT answer replaces it.
struct BmcLog {
    std::string result = "I";
    std::string verification;
    std::string verdict;
    std::string variables = "0", clauses = "0", mdmCalls = "0", multipleDecisions = "0", assumedDecisions = "0";
    double bmcTime = 0.0, solveTime = 0.0, simplifyTime = 0.0, timeout = 0.0;
};

}  // namespace

// Puts a line into at most one group of fields: the tests run in order and the first match takes
// it. A later line of the same kind overwrites the earlier value, but SUCCESSFUL and FAILED are
// taken only while the verdict is empty. ERROR replaces either of them and then stays, since the
// verdict is no longer empty.
void parse_bmc(const std::string& line, std::string& result, std::string& verification, std::string& verdict,
               std::string& variables, std::string& clauses, std::string& mdmCalls, std::string& multipleDecisions,
               std::string& assumedDecisions, double& bmcTime, double& solveTime, double& simplifyTime,
               double& timeout) {
    if (isSizeLine(line)) {
        readSizeLine(line, variables, clauses);
        return;
    }
    const char* text = line.c_str();
    // The order matters, because eq finds a phrase inside the line and some phrases contain
    // others. "UNSATISFIABLE" also holds "SATISFIABLE", so testing the shorter one first would
    // record S instead of U; "NOT VERIFIED" before "VERIFIED" and "Assumed" before plain
    // "Decisions" follow the same rule.
    if (eq(text, "Solver time"))
        solveTime = numberAt(line, valueStart(line));
    else if (eq(text, "Simplifier time"))
        simplifyTime = numberAt(line, valueStart(line));
    else if (eq(text, "MDM calls"))
        mdmCalls = numberRun(line);
    else if (eq(text, "Assumed") && eq(text, "Decisions"))
        assumedDecisions = numberRun(line);
    else if (eq(text, "Decisions") && !eq(text, "Search"))
        multipleDecisions = numberRun(line);
    else if (eq(text, "Runtime decision procedure"))
        bmcTime = numberAt(line, afterFirstColon(line));
    else if (eq(text, "TIMEOUT"))
        timeout = numberAt(line, afterFirstColon(line));
    else if (eq(text, "simplification time"))
        simplifyTime = numberAt(line, afterLastColon(line));
    else if (line[0] == 'c' && eq(text, "simplify"))
        simplifyTime = numberAt(line, 1);
    else if (verdict.empty() && eq(text, "VERIFICATION SUCCESSFUL"))
        verdict = "SUCCESSFUL";
    else if (verdict.empty() && eq(text, "VERIFICATION FAILED"))
        verdict = "FAILED";
    else if (eq(text, "UNKNOWN") || eq(text, "VERIFICATION ERROR"))
        verdict = "ERROR";
    else if (eq(text, "UNSATISFIABLE"))
        result = std::string(1, 'U');
    else if (eq(text, "SATISFIABLE"))
        result = std::string(1, 'S');
    else if (eq(text, "NOT VERIFIED"))
        verification = "NOT VERIFIED";
    else if (eq(text, "VERIFIED"))
        verification = "VERIFIED";
}

// The callbacks each hold a copy of one shared pointer, so the state outlives this function and
// lasts as long as any of them.
TableMode bmcMode() {
    struct State {
        BmcLog log;
        // Outside BmcLog, so that the reset in startLog leaves the running sum alone.
        double totalVerifyTime = 0.0;
    };
    auto s = std::make_shared<State>();

    TableMode mode;
    mode.message = "bmc mode is set";
    mode.prefix = "bmc_";
    mode.header =
        "CNF,Variables,Clauses,Simplify time (s),Solve time (s),BMC time (s),BMC result,Sat.,Sat. Model,"
        "MDM Calls,MDs,MDs Assumed,Timeout";
    // A phrase tested in parse_bmc needs a keyword here that it contains, or its lines may never
    // arrive. "VERIFICATION" serves three verdict phrases.
    mode.lines =
        LineFilter({"clauses", "Solver time", "Simplifier time", "MDM calls", "Decisions", "Runtime decision procedure",
                    "TIMEOUT", "simplification time", "simplify", "VERIFICATION", "UNKNOWN", "SATISFIABLE", "VERIFIED"},
                   "");
    mode.startLog = [s] { s->log = BmcLog{}; };
    mode.parseLine = [s](const std::string& line) {
        parse_bmc(line, s->log.result, s->log.verification, s->log.verdict, s->log.variables, s->log.clauses,
                  s->log.mdmCalls, s->log.multipleDecisions, s->log.assumedDecisions, s->log.bmcTime, s->log.solveTime,
                  s->log.simplifyTime, s->log.timeout);
    };
    mode.finishLog = [s](std::string& row) {
        if (s->log.verdict.empty()) s->log.verdict = "NONE";
        // Leaves before the sum and the cells, so a failed run adds no time to the total.
        if (s->log.verdict == "ERROR") return false;
        if (s->log.result == "I") s->log.solveTime = 0.0;  // a time without a SAT answer means nothing
        s->totalVerifyTime += s->log.bmcTime;
        // Twelve cells in the header's order; its first column, CNF, is not appended here.
        ae(row, s->log.variables);
        ae(row, s->log.clauses);
        ae(row, s->log.simplifyTime);
        ae(row, s->log.solveTime);
        ae(row, s->log.bmcTime);
        ae(row, s->log.verdict);
        ae(row, s->log.result);
        ae(row, s->log.verification);
        ae(row, s->log.mdmCalls);
        ae(row, s->log.multipleDecisions);
        ae(row, s->log.assumedDecisions);
        ae(row, s->log.timeout);
        return true;
    };
    mode.trailer = [s] {
        std::string trailer = "Total Verify time :";
        ae(trailer, s->totalVerifyTime);
        return trailer;
    };
    return mode;
}
