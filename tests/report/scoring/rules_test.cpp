// The rule table of run statuses: one case per rule, a case per threshold on
// each side of it, and a case per pair of rules that both hold, so that a
// changed threshold, a changed order or a changed set of signals fails here.
#include "rules.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "summary.hpp"

namespace {

// One row of a table: what a log said, the times and limit beside it, and the verdict expected.
// Rows are filled by position, and the three optionals stand side by side, so a swapped pair still
// compiles: 4.25, 4.7, 10.0 means 4.25 s of CPU time, 4.7 s of wall time and a limit of 10 s.
struct Case {
    const char* what;
    // Applied to a fresh Run before the times are set, so a time written here would be overwritten
    // by the row's cpu and wall; printedLimit is not, and rows do set it here.
    std::function<void(::Run&)> facts;
    // In seconds. An empty one means that nothing was stated, which is not the same as 0.0.
    std::optional<double> cpu, wall, limit;
    Status status;
    // Checked beside the status because several rules give the same one: a Timeout can come from
    // WrapperVerdict, OverLimit, Stopped, SolverLimit, AtLimit or EndedEarly.
    Rule rule;
    // The whole text is compared, so a changed number format or wording fails too. It is empty
    // where an answer stands and there is nothing to remark on.
    const char* reason;
};

// Leaves the Run as constructed, so only the times and the limit decide. The banner is not
// recognised either: at 1 s of 5 s this gives NoAnswer, where began gives EndedEarly.
const auto none = [](::Run&) {};
// The status is captured by value, since the parameter is gone by the time the row runs.
// Status::Unknown here means that the solver printed such an answer, which differs from no answer:
// the first gives "the solver answered UNKNOWN at 1 s", the second "no answer".
const auto answer(Status s) {
    return [s](::Run& r) { r.end.answer = s; };
}
// The facts of a solver's log that has begun: its banner recognised.
const auto began = [](::Run& r) { r.end.recognised = true; };
// Serves for any signal, not only for stops: 11 ends in Crash and 13 in OtherSignal. The banner
// counts as recognised, so these rows also show that a run with a signal is not put down to
// EndedEarly.
const auto stoppedBy(int signal) {
    return [signal](::Run& r) {
        r.end.recognised = true;
        r.end.signal = signal;
    };
}
// Stands for a time or a limit that is not stated, kept short so that the rows stay readable.
const std::optional<double> no;

// Takes each row through both entry points, judge and then judgeRun, on the same Run, and expects
// one verdict from the two. The row's name is added to each check, as a failure would otherwise
// point only at this loop.
void expectCases(const std::vector<Case>& cases, Clock clock = Clock::Cpu) {
    for (const Case& c : cases) {
        ::Run r;
        // The facts go first and the row's times after them, so the cpu and wall columns are what
        // is judged.
        c.facts(r);
        r.time = c.cpu;
        r.wall = c.wall;
        // Copied before judge runs, to compare with afterwards; the status a fresh Run starts with
        // need not be known here.
        const ::Run before = r;
        const Verdict given = judge(r, c.limit, clock);
        // Compared by name, so that a failure prints words; the std::string on one side makes it a
        // comparison of text whatever type statusName returns.
        EXPECT_EQ(statusName(given.status), std::string(statusName(c.status))) << c.what;
        // Cast to int so that a failure prints the rule's number in the enumeration.
        EXPECT_EQ(static_cast<int>(given.rule), static_cast<int>(c.rule)) << c.what;
        EXPECT_EQ(given.reason, c.reason) << c.what;
        // judge is pure; judgeRun stores what it gives.
        EXPECT_EQ(r.status, before.status) << c.what;
        // Has to come after the check that the status is unchanged, because it writes the verdict
        // into r.
        judgeRun(r, c.limit, clock);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.reason, c.reason) << c.what;
    }
}

}  // namespace

// Each rule alone.
TEST(ReportRules, EachRuleAlone) {
    // Many rows set one fact beside a time far below the limit, such as 0.1 s of 5 s, so that no
    // time rule can hold as well. The runlim row is different: 5.01 s is already over the limit,
    // yet the reason must name runlim and not the limit.
    expectCases({
        {"a read error", [](::Run& r) { r.end.readError = "read error: Input/output error"; }, no, no, 5.0,
         Status::Error, Rule::ReadError, "read error: Input/output error"},
        {"a parse error", [](::Run& r) { r.end.solverError = "parse error"; }, 0.0, no, 5.0, Status::Error,
         Rule::SolverError, "parse error"},
        {"a solver that did not start", [](::Run& r) { r.end.notStarted = true; }, no, no, 5.0, Status::Error,
         Rule::NotStarted, "solver did not start"},
        {"a crash message", [](::Run& r) { r.end.crash = "segmentation fault"; }, 0.1, no, 5.0, Status::Error,
         Rule::Crash, "segmentation fault"},
        {"two answers",
         [](::Run& r) {
             // An answer is set beside the flag, so the row also shows that a second answer voids
             // the first: the status is Error, not Unsat.
             r.end.answer = Status::Unsat;
             r.end.twoAnswers = true;
         },
         0.1, no, 5.0, Status::Error, Rule::TwoAnswers, "two answers"},
        {"a wrapper's failure", [](::Run& r) { r.end.wrapperFailure = "runexec: failed"; }, 0.1, no, 5.0, Status::Error,
         Rule::WrapperFailure, "runexec: failed"},
        {"runlim out of time", [](::Run& r) { r.end.wrapperLimit = Status::Timeout; }, 5.01, no, 5.0, Status::Timeout,
         Rule::WrapperVerdict, "runlim: out of time"},
        {"runsolver out of memory",
         [](::Run& r) {
             // The reason names the wrapper given here. The runlim row above sets no wrapper and
             // still expects "runlim: out of time", so runlim is the name used when none is set.
             r.end.wrapperLimit = Status::Memout;
             r.end.wrapper = "runsolver";
         },
         0.5, no, 5.0, Status::Memout, Rule::WrapperVerdict, "runsolver: out of memory"},
        {"a late answer", answer(Status::Sat), 5.5, no, 5.0, Status::Timeout, Rule::OverLimit, "over the 5 s limit"},
        {"std::bad_alloc", [](::Run& r) { r.end.memoryError = "std::bad_alloc"; }, 0.1, no, 5.0, Status::Memout,
         Rule::MemoryMessage, "std::bad_alloc"},
        {"the solver's own MEMOUT line", [](::Run& r) { r.end.solverMemout = true; }, 0.1, no, 5.0, Status::Memout,
         Rule::MemoryMessage, "solver: out of memory"},
        {"stopped by SIGTERM at the limit", stoppedBy(15), 4.9, no, 5.0, Status::Timeout, Rule::Stopped,
         "stopped by signal 15 at the 5 s limit"},
        {"no answer under the solver's stated limit",
         [](::Run& r) {
             // No limit is passed in, so the 5 s in the reason can come only from printedLimit.
             // The time is not held against it: 1 s of 5 s is still a timeout, as the solver gave
             // up under a limit it had stated.
             r.end.limitStated = true;
             r.printedLimit = 5.0;
         },
         1.0, no, no, Status::Timeout, Rule::SolverLimit, "solver limit 5 s"},
        {"the solver's own TIMEOUT line", [](::Run& r) { r.end.solverTimeout = true; }, 0.5, no, 5.0, Status::Timeout,
         Rule::SolverLimit, "solver: out of time"},
        {"no answer at the limit", none, 4.9, no, 5.0, Status::Timeout, Rule::AtLimit, "at the 5 s limit"},
        {"an empty log",
         [](::Run& r) {
             // An empty log has no solver output either, so both flags are set, and the expected
             // reason is the more exact one. A log with only a wrapper's lines sets noOutput alone
             // and gets "no solver output".
             r.end.noOutput = true;
             r.end.empty = true;
         },
         no, no, 5.0, Status::Unknown, Rule::EmptyLog, "empty log"},
        {"a run still going", [](::Run& r) { r.end.unfinished = true; }, no, no, 5.0, Status::Unknown, Rule::Unfinished,
         "unfinished"},
        {"a solver's log cut short at the limit", began, no, no, 5.0, Status::Timeout, Rule::EndedEarly,
         "ended without an answer at the 5 s limit"},
        {"SAT", answer(Status::Sat), 0.5, no, 5.0, Status::Sat, Rule::Answer, ""},
        {"UNSAT without a time", answer(Status::Unsat), no, no, 5.0, Status::Unsat, Rule::Answer, ""},
        {"ended by a signal that is no crash and no stop", [](::Run& r) { r.end.signal = 10; }, 0.5, no, 5.0,
         Status::Unknown, Rule::OtherSignal, "ended by signal 10"},
        {"a wrapper's lines and nothing of the solver", [](::Run& r) { r.end.noOutput = true; }, 0.5, no, 5.0,
         Status::Unknown, Rule::NoOutput, "no solver output"},
        {"no answer, far below the limit", none, 1.0, no, 5.0, Status::Unknown, Rule::NoAnswer, "no answer"},
        {"UNKNOWN answered", answer(Status::Unknown), 1.0, no, 5.0, Status::Unknown, Rule::NoAnswer,
         "the solver answered UNKNOWN at 1 s"},
        {"INDETERMINATE answered, its wall time the larger",
         [](::Run& r) {
             // INDETERMINATE is an Unknown answer with a flag that changes the word in the reason.
             // The time named is the larger of the two, 4.7 s and not 4.25 s, and stays below 9.5
             // s, which is 95 % of the limit.
             r.end.answer = Status::Unknown;
             r.end.indeterminate = true;
         },
         4.25, 4.7, 10.0, Status::Unknown, Rule::NoAnswer, "the solver answered INDETERMINATE at 4.7 s"},
        {"INDETERMINATE answered, no time stated",
         [](::Run& r) {
             // Without a time the reason drops its "at ..." part. The known limit does not make
             // this a timeout, whereas a recognised log that breaks off with no time stated is
             // taken to have reached the limit.
             r.end.answer = Status::Unknown;
             r.end.indeterminate = true;
         },
         no, no, 5.0, Status::Unknown, Rule::NoAnswer, "the solver answered INDETERMINATE"},
        {"UNKNOWN answered, no time, no limit", answer(Status::Unknown), no, no, no, Status::Unknown, Rule::NoAnswer,
         "the solver answered UNKNOWN"},
    });
}

// The thresholds, on both sides: the limit itself, 95 % for no answer, 90 % for a stop.
TEST(ReportRules, Thresholds) {
    // With a 5 s limit, 95 % is 4.75 s and 90 % is 4.5 s. Both bounds belong to the timeout, while
    // the limit itself still belongs to the answer: 5.0 s counts and 5.001 s does not. The row at
    // 88 % states 4.4 s on both clocks on purpose: with the CPU time alone, a stop by signal 15
    // would be taken as one at the limit, as the row with 1.7 s of 3 s shows.
    expectCases({
        {"an answer at the limit exactly", answer(Status::Unsat), 5.0, no, 5.0, Status::Unsat, Rule::Answer, ""},
        {"an answer just over the limit", answer(Status::Unsat), 5.001, no, 5.0, Status::Timeout, Rule::OverLimit,
         "over the 5 s limit"},
        {"a late answer under another limit", answer(Status::Sat), 2.95, no, 1.0, Status::Timeout, Rule::OverLimit,
         "over the 1 s limit"},
        {"no answer, no limit", none, 4.75, no, no, Status::Unknown, Rule::NoAnswer, "no answer"},
        {"no answer at 95 % exactly", none, 4.75, no, 5.0, Status::Timeout, Rule::AtLimit, "at the 5 s limit"},
        {"no answer at 93 %", none, 4.65, no, 5.0, Status::Unknown, Rule::NoAnswer, "no answer"},
        {"INDETERMINATE at the limit", answer(Status::Unknown), 4.99, no, 5.0, Status::Timeout, Rule::AtLimit,
         "at the 5 s limit"},
        {"no answer: the wall time counts too", none, 1.0, 4.9, 5.0, Status::Timeout, Rule::AtLimit,
         "at the 5 s limit"},
        {"stopped at 90 % exactly", stoppedBy(15), 4.5, no, 5.0, Status::Timeout, Rule::Stopped,
         "stopped by signal 15 at the 5 s limit"},
        {"stopped at 88 %", stoppedBy(15), 4.4, 4.4, 5.0, Status::Unknown, Rule::Stopped,
         "stopped by signal 15 at 4.4 s"},
        // Only a CPU time, far short: nothing shows that timeout's stop came before its limit.
        {"stopped by timeout, only a CPU time stated", stoppedBy(15), 1.7, no, 3.0, Status::Timeout, Rule::Stopped,
         "stopped by signal 15 at the 3 s limit (only 1.7 s of CPU time stated)"},
        {"killed by timeout -k, only a CPU time stated", stoppedBy(9), 0.2, no, 3.0, Status::Timeout, Rule::Stopped,
         "stopped by signal 9 at the 3 s limit (only 0.2 s of CPU time stated)"},
        {"a Ctrl-C, only a CPU time stated", stoppedBy(2), 1.7, no, 3.0, Status::Unknown, Rule::Stopped,
         "stopped by signal 2 at 1.7 s"},
        {"stopped early, CPU and wall both small", stoppedBy(15), 0.5, 0.52, 5.0, Status::Unknown, Rule::Stopped,
         "stopped by signal 15 at 0.52 s"},
        // A loaded machine: little CPU time, but the wall clock reached the limit.
        {"stopped by timeout: the wall time at the limit", stoppedBy(15), 2.69, 5.0, 5.0, Status::Timeout,
         Rule::Stopped, "stopped by signal 15 at the 5 s limit"},
        {"stopped, no time stated, a limit known", stoppedBy(15), no, no, 5.0, Status::Timeout, Rule::Stopped,
         "stopped by signal 15 at the 5 s limit"},
        {"stopped, no limit known", stoppedBy(15), 1.25, no, no, Status::Unknown, Rule::Stopped,
         "stopped by signal 15 at 1.25 s"},
        {"stopped, neither time nor limit", stoppedBy(15), no, no, no, Status::Unknown, Rule::Stopped,
         "stopped by signal 15"},
        {"a solver's log cut short early", began, 1.0, no, 5.0, Status::Unknown, Rule::EndedEarly,
         "ended without an answer at 1 s"},
        {"a solver's log cut short at 90 %", began, no, 4.5, 5.0, Status::Timeout, Rule::EndedEarly,
         "ended without an answer at the 5 s limit"},
        {"a solver's log cut short, no limit", began, no, no, no, Status::Unknown, Rule::EndedEarly,
         "ended without an answer"},
        {"a line cut in a solved run",
         [](::Run& r) {
             // A cut line never changes the status in these rows, it only adds a remark. An answer
             // has no reason of its own, so the remark stands alone, without the "; " that joins
             // it to another reason.
             r.end.answer = Status::Sat;
             r.end.lineCut = true;
         },
         0.5, no, 5.0, Status::Sat, Rule::Answer, "a line was cut at 64 MiB"},
        {"a line cut in a stopped run",
         [](::Run& r) {
             // The first call makes the function and the second applies it to r, which adds a stop
             // to the facts of a row that needs more than one. No time is stated, so the stop is
             // taken as one at the limit.
             stoppedBy(15)(r);
             r.end.lineCut = true;
         },
         no, no, 5.0, Status::Timeout, Rule::Stopped,
         "stopped by signal 15 at the 5 s limit; a line was cut at 64 MiB"},
    });
}

// On wall time (--clock wall) the limit applies to the wall time, and a run
// without an answer is judged at the limit by its wall time alone: a parallel
// run's CPU time runs ahead of it. The CPU clock's verdicts of the same facts
// are beside them.
TEST(ReportRules, OnWallTime) {
    // Shared by both tables, so that the row with 2.9 s of CPU and 1.0 s of wall time differs in
    // the clock alone. On wall time 1.0 s is an early stop and Unknown; on CPU time 2.9 s is past
    // 2.7 s, 90 % of the limit, and a Timeout.
    const auto parallelStop = stoppedBy(15);
    // The limit is 3 s, so a stop counts as a timeout from 2.7 s and a missing answer from 2.85 s,
    // both of wall time. Reasons name the wall time even when the CPU time is larger: 4.0 s of CPU
    // and 1.0 s of wall time give "at 1 s". A stop with only a CPU time is still a timeout, but
    // without the remark about CPU time that the other clock adds.
    expectCases(
        {
            {"a parallel answer in time", answer(Status::Unsat), 9.98, 2.93, 3.0, Status::Unsat, Rule::Answer, ""},
            {"an answer at the limit exactly", answer(Status::Sat), 9.0, 3.0, 3.0, Status::Sat, Rule::Answer, ""},
            {"an answer just over the limit", answer(Status::Sat), 1.0, 3.001, 3.0, Status::Timeout, Rule::OverLimit,
             "over the 3 s limit"},
            {"a waiting run's answer over the limit", answer(Status::Unsat), 1.27, 3.45, 3.0, Status::Timeout,
             Rule::OverLimit, "over the 3 s limit"},
            // Untimed on this clock, never timed by the other's.
            {"an answer without a wall time", answer(Status::Sat), 9.0, no, 3.0, Status::Sat, Rule::Answer, ""},
            {"stopped early, its CPU time past the limit", parallelStop, 4.0, 1.0, 3.0, Status::Unknown, Rule::Stopped,
             "stopped by signal 15 at 1 s"},
            {"stopped early, its CPU time near the limit", parallelStop, 2.9, 1.0, 3.0, Status::Unknown, Rule::Stopped,
             "stopped by signal 15 at 1 s"},
            {"stopped at 90 % of the wall limit", parallelStop, 0.5, 2.7, 3.0, Status::Timeout, Rule::Stopped,
             "stopped by signal 15 at the 3 s limit"},
            {"stopped, only a CPU time stated", parallelStop, 1.0, no, 3.0, Status::Timeout, Rule::Stopped,
             "stopped by signal 15 at the 3 s limit"},
            {"no answer at 95 % of the wall limit", none, 0.5, 2.85, 3.0, Status::Timeout, Rule::AtLimit,
             "at the 3 s limit"},
            {"no answer, the CPU time past the limit", none, 11.0, 2.0, 3.0, Status::Unknown, Rule::NoAnswer,
             "no answer"},
            {"a solver's log cut short early", began, 11.0, 2.0, 3.0, Status::Unknown, Rule::EndedEarly,
             "ended without an answer at 2 s"},
        },
        Clock::Wall);
    // Judged on the default CPU clock. An answer is late by its CPU time alone: 3.45 s of wall
    // time does not spoil one that took 1.27 s, nor does 9.0 s when no CPU time is stated. The
    // last row shows that OverLimit needs no answer: 11 s of 3 s goes there and not to AtLimit.
    expectCases({
        {"a parallel answer in time", answer(Status::Unsat), 9.98, 2.93, 3.0, Status::Timeout, Rule::OverLimit,
         "over the 3 s limit"},
        {"a waiting run's answer", answer(Status::Unsat), 1.27, 3.45, 3.0, Status::Unsat, Rule::Answer, ""},
        {"an answer without a CPU time", answer(Status::Sat), no, 9.0, 3.0, Status::Sat, Rule::Answer, ""},
        {"stopped early, its CPU time near the limit", parallelStop, 2.9, 1.0, 3.0, Status::Timeout, Rule::Stopped,
         "stopped by signal 15 at the 3 s limit"},
        {"no answer, the CPU time past the limit", none, 11.0, 2.0, 3.0, Status::Timeout, Rule::OverLimit,
         "over the 3 s limit"},
    });
}

// Which signals are crashes, which are stops from outside, and which are neither.
TEST(ReportRules, Signals) {
    // Linux's numbers for SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV and SIGSYS. Some, such
    // as 7, mean another signal on other systems.
    for (const int signal : {4, 5, 6, 7, 8, 11, 31}) {
        EXPECT_TRUE(crashSignal(signal)) << signal;
        // Both predicates are asked for each number, so a signal that slipped into both sets would
        // fail here.
        EXPECT_FALSE(stopSignal(signal)) << signal;
    }
    // SIGHUP, SIGINT, SIGKILL, SIGALRM, SIGTERM and SIGXCPU: ends that come from a user, a wrapper
    // or a limit and not from a fault in the solver.
    for (const int signal : {1, 2, 9, 14, 15, 24}) {
        EXPECT_TRUE(stopSignal(signal)) << signal;
        EXPECT_FALSE(crashSignal(signal)) << signal;
    }
    // SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGCHLD, SIGXFSZ, SIGVTALRM and SIGPROF. The neighbours
    // 24 and 25 fall on different sides: running out of CPU time is a stop, passing the file size
    // limit is not.
    for (const int signal : {3, 10, 12, 13, 17, 25, 26, 27})
        EXPECT_FALSE(crashSignal(signal) || stopSignal(signal)) << signal;
    // The same sets seen through the verdicts. A crash without a message is named by its number.
    // SIGINT at 0.1 s stays Unknown although only a CPU time is stated, since a Ctrl-C says
    // nothing about a limit; signals 9 and 15 would be timeouts there.
    expectCases({
        {"SIGSEGV", stoppedBy(11), 0.1, no, 5.0, Status::Error, Rule::Crash, "signal 11"},
        {"SIGABRT", stoppedBy(6), 0.1, no, 5.0, Status::Error, Rule::Crash, "signal 6"},
        {"SIGINT", stoppedBy(2), 0.1, no, 5.0, Status::Unknown, Rule::Stopped, "stopped by signal 2 at 0.1 s"},
        {"SIGKILL", stoppedBy(9), 5.0, no, 5.0, Status::Timeout, Rule::Stopped, "stopped by signal 9 at the 5 s limit"},
        {"SIGXCPU", stoppedBy(24), 5.0, no, 5.0, Status::Timeout, Rule::Stopped,
         "stopped by signal 24 at the 5 s limit"},
        {"SIGPIPE", stoppedBy(13), 0.1, no, 5.0, Status::Unknown, Rule::OtherSignal, "ended by signal 13"},
    });
}

// Two rules hold; the one earlier in the table decides.
TEST(ReportRules, TheEarlierRuleWins) {
    // Each row makes at least two rules hold, and the expected rule and reason show which one
    // decided. Many pairs are neighbours in the table, so moving a single rule past the next one
    // breaks a row.
    expectCases({
        {"a read error over an answer",
         [](::Run& r) {
             // The answer is dropped along with the rest of a log that could not be read: Error,
             // not Sat.
             r.end.answer = Status::Sat;
             r.end.readError = "read error: Input/output error";
         },
         0.1, no, 5.0, Status::Error, Rule::ReadError, "read error: Input/output error"},
        {"a read error over a parse error",
         [](::Run& r) {
             // The fact of the later rule is written first here and that of the earlier one first
             // in the next row; the order of the assignments has no effect on the verdict.
             r.end.solverError = "parse error";
             r.end.readError = "cannot open: Permission denied";
         },
         no, no, 5.0, Status::Error, Rule::ReadError, "cannot open: Permission denied"},
        {"a parse error over a solver that did not start",
         [](::Run& r) {
             r.end.solverError = "parse error";
             r.end.notStarted = true;
         },
         no, no, 5.0, Status::Error, Rule::SolverError, "parse error"},
        {"a solver that did not start over a crash",
         [](::Run& r) {
             r.end.notStarted = true;
             r.end.crash = "aborted";
         },
         no, no, 5.0, Status::Error, Rule::NotStarted, "solver did not start"},
        {"a crash over two answers",
         [](::Run& r) {
             r.end.answer = Status::Sat;
             r.end.twoAnswers = true;
             // The crash is known only by its signal, so the reason is "signal 11" and not a
             // message. The answer and the second answer are both passed over.
             r.end.signal = 11;
         },
         0.1, no, 5.0, Status::Error, Rule::Crash, "signal 11"},
        {"a crash after an answer",
         [](::Run& r) {
             r.end.answer = Status::Sat;
             // A crash voids an answer already printed, unlike signal 13 in a later row, which
             // leaves the answer standing.
             r.end.crash = "segmentation fault";
         },
         0.1, no, 5.0, Status::Error, Rule::Crash, "segmentation fault"},
        {"two answers over a wrapper's failure",
         [](::Run& r) {
             r.end.answer = Status::Sat;
             r.end.twoAnswers = true;
             r.end.wrapperFailure = "runexec: failed";
         },
         0.1, no, 5.0, Status::Error, Rule::TwoAnswers, "two answers"},
        {"a wrapper's failure over its verdict",
         [](::Run& r) {
             r.end.wrapperFailure = "runlim: internal error";
             // Alone, this verdict would give Timeout. A wrapper that failed is not believed about
             // the limit either, so the run is an Error.
             r.end.wrapperLimit = Status::Timeout;
         },
         0.1, no, 5.0, Status::Error, Rule::WrapperFailure, "runlim: internal error"},
        {"runlim out of time, with an answer",
         [](::Run& r) {
             r.end.answer = Status::Sat;
             // Three rules hold: the wrapper's verdict, the time of 5.09 s over the limit, and the
             // answer. The reason shows that the wrapper's verdict came first.
             r.end.wrapperLimit = Status::Timeout;
         },
         5.09, no, 5.0, Status::Timeout, Rule::WrapperVerdict, "runlim: out of time"},
        {"the wrapper's memory verdict over a late time", [](::Run& r) { r.end.wrapperLimit = Status::Memout; }, 6.0,
         no, 5.0, Status::Memout, Rule::WrapperVerdict, "runlim: out of memory"},
        {"late and out of memory: late wins", [](::Run& r) { r.end.memoryError = "std::bad_alloc"; }, 6.0, no, 5.0,
         Status::Timeout, Rule::OverLimit, "over the 5 s limit"},
        {"std::bad_alloc, then the abort's signal",
         [](::Run& r) {
             r.end.memoryError = "std::bad_alloc";
             // Signal 6 alone is a crash and an Error, and Crash stands before MemoryMessage in
             // the table. A memory message therefore has to keep Crash from holding, or each abort
             // after std::bad_alloc would count as an error; the signal is only added to the
             // reason.
             r.end.signal = 6;
         },
         0.1, no, 5.0, Status::Memout, Rule::MemoryMessage, "std::bad_alloc, signal 6"},
        {"out of memory, then a segmentation fault",
         [](::Run& r) {
             r.end.memoryError = "out of memory";
             // The same with a crash message in place of a signal: it is added after the memory
             // message, and the status stays Memout.
             r.end.crash = "segmentation fault";
         },
         0.1, no, 5.0, Status::Memout, Rule::MemoryMessage, "out of memory, segmentation fault"},
        {"a memory message over a stop",
         [](::Run& r) {
             // At 4.9 s of 5 s the stop alone would be a Timeout. The memory message decides, and
             // signal 15 is added to its reason just as a crash signal is.
             stoppedBy(15)(r);
             r.end.memoryError = "std::bad_alloc";
         },
         4.9, no, 5.0, Status::Memout, Rule::MemoryMessage, "std::bad_alloc, signal 15"},
        {"a stop over the solver's stated limit",
         [](::Run& r) {
             // Both times are 1.0 s, so the stop is known to be early and gives Unknown, while the
             // stated limit would give Timeout. With the CPU time alone both rules would give
             // Timeout, and the status could not tell them apart.
             stoppedBy(15)(r);
             r.end.limitStated = true;
             r.printedLimit = 5.0;
         },
         1.0, 1.0, 5.0, Status::Unknown, Rule::Stopped, "stopped by signal 15 at 1 s"},
        {"the solver's stated limit over the 95 % rule",
         [](::Run& r) {
             r.end.limitStated = true;
             // Differs from the 5 s limit passed in, so that the reason shows which of the two was
             // used; 4.9 s is past 4.75 s, and AtLimit would hold as well.
             r.printedLimit = 3.0;
         },
         4.9, no, 5.0, Status::Timeout, Rule::SolverLimit, "solver limit 3 s"},
        {"the 95 % rule over an empty log (a wrapper's side file states the time)",
         [](::Run& r) {
             // The facts are those of an empty log, but a time is known from outside it, and 4.9 s
             // of 5 s explains the silence better than "empty log". Without a time the empty log
             // decides, as in the next row.
             r.end.empty = true;
             r.end.noOutput = true;
         },
         4.9, no, 5.0, Status::Timeout, Rule::AtLimit, "at the 5 s limit"},
        {"an empty log over an unfinished one",
         [](::Run& r) {
             r.end.empty = true;
             r.end.unfinished = true;
         },
         no, no, 5.0, Status::Unknown, Rule::EmptyLog, "empty log"},
        {"unfinished over a solver's log cut short",
         [](::Run& r) {
             r.end.recognised = true;
             // Without this flag, a recognised log with no time and a known limit would be
             // EndedEarly and a Timeout, so a run still going would be scored as if it had used up
             // its time.
             r.end.unfinished = true;
         },
         no, no, 5.0, Status::Unknown, Rule::Unfinished, "unfinished"},
        {"unfinished over its answer",
         [](::Run& r) {
             // An answer in a log that is still being written does not count yet: Unknown, not
             // Sat.
             r.end.answer = Status::Sat;
             r.end.unfinished = true;
         },
         0.5, no, 5.0, Status::Unknown, Rule::Unfinished, "unfinished"},
        {"unfinished over another signal",
         [](::Run& r) {
             r.end.unfinished = true;
             r.end.signal = 13;
         },
         no, no, 5.0, Status::Unknown, Rule::Unfinished, "unfinished"},
        {"an UNKNOWN line is an answer line: not cut short",
         [](::Run& r) {
             r.end.recognised = true;
             // EndedEarly is for logs that break off with no answer line at all. The banner was
             // recognised here too, but the UNKNOWN line shows that the solver came to its own
             // end.
             r.end.answer = Status::Unknown;
         },
         1.0, no, 5.0, Status::Unknown, Rule::NoAnswer, "the solver answered UNKNOWN at 1 s"},
        {"an answer over another signal",
         [](::Run& r) {
             r.end.answer = Status::Unsat;
             // Neither a crash nor a stop, so the answer stands, and the signal is not even
             // mentioned in the reason.
             r.end.signal = 13;
         },
         0.5, no, 5.0, Status::Unsat, Rule::Answer, ""},
        {"another signal over no output",
         [](::Run& r) {
             r.end.noOutput = true;
             // With nothing from the solver in the log, the signal is the better explanation and
             // goes into the reason.
             r.end.signal = 10;
         },
         0.5, no, 5.0, Status::Unknown, Rule::OtherSignal, "ended by signal 10"},
    });
}

// An earlier report's status and reason, its facts told again and judged
// under a limit: the reasons this program writes give the same verdict under
// the limit they were written with, a form read by its parts (a malformed
// one is not read as the form it resembles); a reason it does not write, an
// empty one where it always writes one, or one whose facts the row lacks
// keeps the status as written, judged again only by a time over the limit.
TEST(RestoredFacts, ReasonsAreReadByTheirPartsAndUnreadOnesStand) {
    // Hides the outer Case inside this test. Here the status and reason are input as well as
    // output: written and reason are what runs.csv held, status and given what must stand after
    // judging again. There is no wall time, so a stop by signal 15 at 2 s of 5 s turns from
    // Unknown into a Timeout, as its CPU time alone does not show that it came early.
    const struct Case {
        Status written;
        const char* reason;
        std::optional<double> cpu, limit;
        Status status;
        const char* given;
        // kept means that the written status stands because the facts could not be told again,
        // unread that the reason itself was not understood. They differ in one row: "over the 5 s
        // limit" without a time is a known form, but the time it rests on is missing, so it is
        // kept and not unread.
        bool kept, unread;
    } cases[] = {
        {Status::Timeout, "solver limit 5 s", no, no, Status::Timeout, "solver limit 5 s", false, false},
        {Status::Timeout, "solver limit", no, 5, Status::Timeout, "solver limit", false, false},
        {Status::Timeout, "solver limit five s", no, 5, Status::Timeout, "solver limit five s", true, true},
        {Status::Timeout, "solver limit 5 sec", no, 5, Status::Timeout, "solver limit 5 sec", true, true},
        {Status::Timeout, "runexec: out of time", no, 5, Status::Timeout, "runexec: out of time", false, false},
        {Status::Timeout, ": out of time", no, 5, Status::Timeout, ": out of time", true, true},
        {Status::Timeout, "solver: out of time", no, 5, Status::Timeout, "solver: out of time", false, false},
        {Status::Memout, "runsolver: out of memory", no, 5, Status::Memout, "runsolver: out of memory", false, false},
        {Status::Memout, "std::bad_alloc, signal 6", no, 5, Status::Memout, "std::bad_alloc, signal 6", false, false},
        {Status::Memout, "", no, 5, Status::Memout, "as runs.csv gives it", true, true},
        {Status::Error, "", no, 5, Status::Error, "as runs.csv gives it", true, true},
        {Status::Error, "segmentation fault", 1, 5, Status::Error, "segmentation fault", false, false},
        {Status::Timeout, "", no, 5, Status::Timeout, "as runs.csv gives it", true, true},
        {Status::Timeout, "killed by the grid", 3, 5, Status::Timeout, "killed by the grid", true, true},
        {Status::Timeout, "killed by the grid", 3, 2, Status::Timeout, "over the 2 s limit", true, true},
        {Status::Timeout, "over the 5 s limit", 6, 5, Status::Timeout, "over the 5 s limit", false, false},
        {Status::Timeout, "over the 5 s limit", no, 5, Status::Timeout, "over the 5 s limit", true, false},
        {Status::Timeout, "at the 5 s limit", 4.9, 5, Status::Timeout, "at the 5 s limit", false, false},
        {Status::Timeout, "stopped by signal 9 at the 5 s limit", no, 5, Status::Timeout,
         "stopped by signal 9 at the 5 s limit", false, false},
        // Judged again by this rule table: a CPU time alone does not show timeout's stop came early.
        {Status::Unknown, "stopped by signal 15 at 2 s", 2, 5, Status::Timeout,
         "stopped by signal 15 at the 5 s limit (only 2 s of CPU time stated)", false, false},
        {Status::Unknown, "stopped by signal 2 at 2 s", 2, 5, Status::Unknown, "stopped by signal 2 at 2 s", false, false},
        {Status::Unknown, "no answer", 1, 5, Status::Unknown, "no answer", false, false},
        // Written before the solver's UNKNOWN had a reason: it gets the one it has now.
        {Status::Unknown, "", 1, 5, Status::Unknown, "the solver answered UNKNOWN at 1 s", false, false},
        {Status::Unknown, "the solver answered INDETERMINATE at 4.7 s", 4.7, 10, Status::Unknown,
         "the solver answered INDETERMINATE at 4.7 s", false, false},
        {Status::Unknown, "the solver answered MAYBE", 1, 5, Status::Unknown, "the solver answered MAYBE", true, true},
        {Status::Unknown, "node lost", 1, 5, Status::Unknown, "node lost", true, true},
        {Status::Unknown, "node lost", 4.9, 5, Status::Timeout, "at the 5 s limit", true, true},
        {Status::Timeout, "killed; a line was cut at 64 MiB", no, 5, Status::Timeout, "killed; a line was cut at 64 MiB",
         true, true},
        {Status::Sat, "", 1, 5, Status::Sat, "", false, false},
    };
    // A kept status still gives way to the time in two rows: "killed by the grid" with 3 s under a
    // 2 s limit gets "over the 2 s limit", and the Unknown "node lost" at 4.9 s of 5 s becomes a
    // Timeout "at the 5 s limit".
    for (const Case& c : cases) {
        ::Run r;
        // Only what a row of runs.csv states is filled in. The facts in r.end are left as
        // constructed, since telling them again from the reason is what is tested.
        r.status = c.written;
        r.reason = c.reason;
        r.time = c.cpu;
        // Must follow the status, reason and time it works from, and come before judgeRestored,
        // which may replace the reason.
        const Restored restored = restoreFacts(r);
        EXPECT_EQ(restored.kept, c.kept) << c.reason;
        EXPECT_EQ(restored.unread, c.unread) << c.reason;
        // The row's limit goes first, then the one the solver printed, then none. The first row
        // states no limit, so only a limit taken from "solver limit 5 s" could be used there. The
        // explicit optional gives both branches of the inner choice a type they share with
        // std::nullopt.
        judgeRestored(r, c.limit ? c.limit : r.printedLimit ? std::optional<double>(*r.printedLimit) : std::nullopt,
                      restored);
        EXPECT_EQ(statusName(r.status), std::string(statusName(c.status))) << c.reason;
        // Compared with given and not with the reason put in, as judging may reword it: an empty
        // reason on a Timeout comes back as "as runs.csv gives it", and one on an Unknown at 1 s
        // as "the solver answered UNKNOWN at 1 s".
        EXPECT_EQ(r.reason, c.given) << c.reason;
    }
}
