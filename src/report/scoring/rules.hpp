// The rule table of run statuses: how a run's facts (what its log and its
// wrapper say) and the campaign's limit make its status and reason. Readers
// only record facts; this is the one place that turns them into a status.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "report.hpp"

// The rules of the table, in the order they are tried, are run_facts.hpp's
// Rule: a run holds the one that judged it, and runs.csv names it.

// The thresholds of the table. A stopped run counts as stopped at the limit
// from this share of it on; a run without an answer from the larger share on
// (solvers give up a little before the limit, and clocks differ).
inline constexpr double kStoppedAtLimitShare = 0.90;
inline constexpr double kAtLimitShare = 0.95;

struct Verdict {
    Status status = Status::Unknown;
    Rule rule = Rule::NoAnswer;
    std::string reason;  // empty for an answer the log states plainly
};

// The verdict of the table for a run's facts (its end, CPU and wall times,
// printed limit) under the campaign's limit (-t, else the largest printed),
// which applies to the run's time on clock. Whether a run without an answer
// stopped near the limit is told by the larger of its CPU and wall times on
// the CPU clock, by its wall time alone on the wall clock. Pure: the run is
// not changed.
Verdict judge(const Run& run, std::optional<double> limit, Clock clock = Clock::Cpu);

// Sets the run's status, rule and reason from judge().
void judgeRun(Run& run, std::optional<double> limit, Clock clock = Clock::Cpu);

// What restoreFacts tells of a run of an earlier report.
struct Restored {
    // What the formulas pass added to the reason ("model: ...", "metadata: ..."), which judging leaves out.
    std::string checks;
    // The status stands as written (its reason is none this program writes,
    // or its facts are not in the table): judged again only by its time.
    bool kept = false;
    bool unread = false;  // kept for a reason this program does not write (or none where it writes one)
    Status status = Status::Unknown;
    std::string reason;  // kept: the reason as written, else a neutral one
    // Facts given in cells (RunEnd::written): the rule the row was judged
    // by, and whether its reason as written (reason) stands when judging
    // again gives the same status and rule: an error's or a memory message,
    // and the checks' reasons, which no cell holds. Any other reason is the
    // table's again, whatever words it was written in.
    bool written = false;
    bool keepsReason = false;
    Rule rule = Rule::Unjudged;
};

// A run of an earlier report, its status and reason as runs.csv gives them:
// sets the facts of its end that the table turns into the same verdict under
// the same limit. A row that gave its facts in cells (RunEnd::written) is
// restored from its rule, status and those cells (limit_s becomes its printed
// limit); an older row from its reason (the limits the reason names become
// its printed limit).
Restored restoreFacts(Run& run);

// The limit the run's verdict was judged by under the campaign's limit: the
// campaign's for OverLimit, AtLimit and a stop at the limit, the solver's
// printed one for SolverLimit, the printed one of a status kept as written;
// none where no limit decided. runs.csv's limit_s.
std::optional<double> limitJudged(const Run& run, std::optional<double> limit);

// Judges a run restoreFacts was given: as judgeRun, but a kept status stands
// unless its stated time is over the limit (or, for UNKNOWN, at it).
void judgeRestored(Run& run, std::optional<double> limit, const Restored& restored, Clock clock = Clock::Cpu);

// Signals that mean the program broke (SIGILL, SIGTRAP, SIGABRT, SIGBUS,
// SIGFPE, SIGSEGV, SIGSYS), and those by which something outside stopped it
// (SIGHUP, SIGINT, SIGKILL, SIGALRM, SIGTERM, SIGXCPU).
bool crashSignal(int signal);
bool stopSignal(int signal);

// What a run's proof checker said, as runs.csv's proof column names it:
// None for a run that is not UNSAT; Missing for an UNSAT run with no checker
// output; NoVerdict for an output with no verdict line (never verified).
enum class ProofStatus : unsigned char { None, Verified, Rejected, Timeout, Memout, NoVerdict, Missing };
ProofStatus proofStatus(const Run& run);
// "VERIFIED", "REJECTED", "TIMEOUT", "MEMOUT", "NO VERDICT", "MISSING"; empty for None.
std::string_view proofStatusName(ProofStatus status);
// The checker and its verdict line ("drat-trim: s NOT VERIFIED"); empty with no checker output.
std::string proofReason(const Run& run);
// A proof's facts learnt after the run was judged (--check-proofs' own
// check): they replace the earlier ones, and an UNSAT answer's reason names
// the new checker and line in place of the old, the checks' reasons kept.
void restateProof(Run& run, ProofFact proof);

// An answer a checked certificate backs: SAT with a verified model, UNSAT
// with a verified proof (a wrong answer never).
bool certifiedAnswer(const Run& run);
// --certified: every solved answer no checked certificate backs is
// unsolved, its status kept and its check "uncertified" (a rejected proof
// makes no answer wrong).
void requireCertificates(Report& report);
