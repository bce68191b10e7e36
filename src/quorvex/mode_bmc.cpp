// -bmc: model-checker runs: size, times, verdict, SAT answer, decision counts, then the total verify time.
#include "modes.hpp"
#include "scan.hpp"

namespace {

// The run of number characters standing right where the value begins; no blank skipped.
void takeNumberRun(std::string_view line, std::string& value) {
    std::string_view rest = line.substr(valueStart(line));
    // Copies the digits into the record's own string, since a view would dangle once the line's
    // buffer is reused.
    value.assign(getDigitsUntil(rest, ' '));
}

}  // namespace

void parse_bmc(std::string_view line, BmcRecord& log) {
    // Size lines are handled first and return at once, so none of the keyword rules below sees
    // them.
    if (isSizeLine(line)) {
        readSizeLine(line, log.variables, log.clauses);
        return;
    }
    // The first match wins. Assumed decisions must come before the general Decisions rule, which
    // would otherwise take them, and that rule leaves out Search lines. SUCCESSFUL and FAILED fill
    // only an empty verdict, but UNKNOWN or VERIFICATION ERROR overwrites it: success followed by
    // an error ends as ERROR, and a later success can't undo that.
    if (eq(line, "Solver time"))
        log.solveTime = numberAt(line, valueStart(line));
    else if (eq(line, "Simplifier time"))
        log.simplifyTime = numberAt(line, valueStart(line));
    else if (eq(line, "MDM calls"))
        takeNumberRun(line, log.mdmCalls);
    else if (eq(line, "Assumed") && eq(line, "Decisions"))
        takeNumberRun(line, log.assumedDecisions);
    else if (eq(line, "Decisions") && !eq(line, "Search"))
        takeNumberRun(line, log.multipleDecisions);
    else if (eq(line, "Runtime decision procedure"))
        log.bmcTime = numberAt(line, afterFirstColon(line));
    else if (eq(line, "TIMEOUT"))
        log.timeout = numberAt(line, afterFirstColon(line));
    else if (eq(line, "simplification time"))
        log.simplifyTime = numberAt(line, afterLastColon(line));
    else if (line.starts_with('c') && eq(line, "simplify"))
        log.simplifyTime = numberAt(line, 1);
    else if (log.verdict.empty() && eq(line, "VERIFICATION SUCCESSFUL"))
        log.verdict = "SUCCESSFUL";
    else if (log.verdict.empty() && eq(line, "VERIFICATION FAILED"))
        log.verdict = "FAILED";
    else if (eq(line, "UNKNOWN") || eq(line, "VERIFICATION ERROR"))
        log.verdict = "ERROR";
    else if (eq(line, "UNSATISFIABLE"))
        log.result = std::string(1, 'U');  // not = "U": GCC 12 warns falsely on that
    else if (eq(line, "SATISFIABLE"))
        log.result = std::string(1, 'S');
    else if (eq(line, "NOT VERIFIED"))
        log.verification = "NOT VERIFIED";
    else if (eq(line, "VERIFIED"))
        log.verification = "VERIFIED";
}

// Each keyword is a piece of the texts parse_bmc looks for, so a line with one
// of those holds it; one piece stands for several where it can ("implif" for
// "Simplifier time", "simplification time" and "simplify", "VERIFI" for the
// verdicts and the model check): fewer keywords search faster, and the few
// other lines they let through are the parser's to pass over.
const LineFilter& BmcTable::lines() {
    static const LineFilter filter({"clauses", "Solver time", "implif", "MDM", "Decisions",
                                    "Runtime decision procedure", "TIMEOUT", "VERIFI", "UNKNOWN", "SATISFIABLE"},
                                   "");
    return filter;
}

// Returns false for an ERROR verdict before anything is appended, so the row is left as it came
// in. The appends below fix the column order.
bool BmcTable::finishLog(Record& log, std::string& row) {
    // Fills in a missing verdict so that the column shows NONE instead of staying empty; such a
    // log still gets its row.
    if (log.verdict.empty()) log.verdict = "NONE";
    if (log.verdict == "ERROR") return false;
    // With a solver time of 3.2 but no SAT answer, the row shows 0 for the solve time, while the
    // simplify and verify times stay as read.
    if (log.result == "I") log.solveTime = 0.0;  // a time without a SAT answer means nothing
    ae(row, log.variables);
    ae(row, log.clauses);
    ae(row, log.simplifyTime);
    ae(row, log.solveTime);
    ae(row, log.bmcTime);
    ae(row, log.verdict);
    ae(row, log.result);
    ae(row, log.verification);
    ae(row, log.mdmCalls);
    ae(row, log.multipleDecisions);
    ae(row, log.assumedDecisions);
    ae(row, log.timeout);
    return true;
}

std::string BmcTable::trailer(const Totals& totals) {
    std::string trailer = "Total Verify time :";
    ae(trailer, totals.verifyTime);
    return trailer;
}
