// The rule table of run statuses, tried in order: the first rule whose
// condition holds gives the status and the reason.
#include "rules.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "logreader.hpp"

namespace {

// "5", "0.5", "1e+06": seconds as the reasons give them.
std::string seconds(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

// What every rule may ask of one run.
struct Facts {
    const Run& run;
    const RunEnd& end;
    std::optional<double> limit;
    bool noAnswer;                 // no SAT or UNSAT answer line
    std::optional<double> stated;  // the largest time the run states, CPU or wall
};

std::string limitText(double limit) { return "the " + seconds(limit) + " s limit"; }

using Condition = bool (*)(const Facts&);
using Give = Verdict (*)(const Facts&);

// One row: when it holds, and what it gives.
struct Row {
    Rule rule;
    Condition holds;
    Give give;
};

Verdict verdict(Status status, Rule rule, std::string reason) { return {status, rule, std::move(reason)}; }

// The reader keeps a line up to its limit and skips the rest.
std::string lineCutReason() { return "a line was cut at " + std::to_string(LogReader::defaultLineLimit >> 20) + " MiB"; }

bool crashed(const Facts& f) {
    if (!f.end.memoryError.empty()) return false;  // out of memory, then aborted: a memory end
    return !f.end.crash.empty() || (f.end.signal && crashSignal(*f.end.signal));
}

std::string crashReason(const Facts& f) {
    if (!f.end.crash.empty()) return f.end.crash.str();
    return "signal " + std::to_string(*f.end.signal);
}

bool stopped(const Facts& f) { return f.end.signal && stopSignal(*f.end.signal); }

// Stopped from outside at the limit, or before it: a known limit, and a stated
// time near it or none at all.
bool stoppedAtLimit(const Facts& f) { return f.limit && (!f.stated || *f.stated >= kStoppedAtLimitShare * *f.limit); }

Verdict stopVerdict(const Facts& f, Rule rule, const std::string& how) {
    if (stoppedAtLimit(f)) return verdict(Status::Timeout, rule, how + " at " + limitText(*f.limit));
    if (f.stated) return verdict(Status::Unknown, rule, how + " at " + seconds(*f.stated) + " s");
    return verdict(Status::Unknown, rule, how);
}

std::string memoryReason(const Facts& f) {
    if (f.end.memoryError.empty()) return "solver: out of memory";
    std::string reason = f.end.memoryError.str();
    if (!f.end.crash.empty())
        reason += ", " + f.end.crash.str();
    else if (f.end.signal)
        reason += ", signal " + std::to_string(*f.end.signal);
    return reason;
}

constexpr std::array<Row, 19> table = {{
    {Rule::ReadError, [](const Facts& f) { return !f.end.readError.empty(); },
     [](const Facts& f) { return verdict(Status::Error, Rule::ReadError, f.end.readError.str()); }},
    {Rule::SolverError, [](const Facts& f) { return !f.end.solverError.empty() && f.noAnswer; },
     [](const Facts& f) { return verdict(Status::Error, Rule::SolverError, f.end.solverError.str()); }},
    {Rule::NotStarted, [](const Facts& f) { return bool(f.end.notStarted); },
     [](const Facts&) { return verdict(Status::Error, Rule::NotStarted, "solver did not start"); }},
    {Rule::Crash, crashed, [](const Facts& f) { return verdict(Status::Error, Rule::Crash, crashReason(f)); }},
    {Rule::TwoAnswers, [](const Facts& f) { return bool(f.end.twoAnswers); },
     [](const Facts&) { return verdict(Status::Error, Rule::TwoAnswers, "two answers"); }},
    {Rule::WrapperFailure, [](const Facts& f) { return !f.end.wrapperFailure.empty(); },
     [](const Facts& f) { return verdict(Status::Error, Rule::WrapperFailure, f.end.wrapperFailure.str()); }},
    {Rule::WrapperVerdict, [](const Facts& f) { return f.end.wrapperLimit.has_value(); },
     [](const Facts& f) {
         const std::string wrapper = f.end.wrapper.empty() ? std::string("runlim") : f.end.wrapper.str();
         return verdict(*f.end.wrapperLimit, Rule::WrapperVerdict,
                        wrapper + (*f.end.wrapperLimit == Status::Timeout ? ": out of time" : ": out of memory"));
     }},
    // A late answer is not a solution (it still counts as a claim).
    {Rule::OverLimit, [](const Facts& f) { return f.limit && f.run.time && *f.run.time > *f.limit; },
     [](const Facts& f) { return verdict(Status::Timeout, Rule::OverLimit, "over " + limitText(*f.limit)); }},
    {Rule::MemoryMessage, [](const Facts& f) { return !f.end.memoryError.empty() || f.end.solverMemout; },
     [](const Facts& f) { return verdict(Status::Memout, Rule::MemoryMessage, memoryReason(f)); }},
    {Rule::Stopped, stopped,
     [](const Facts& f) {
         return stopVerdict(f, Rule::Stopped, "stopped by signal " + std::to_string(*f.end.signal));
     }},
    {Rule::SolverLimit, [](const Facts& f) { return f.noAnswer && (f.end.limitStated || f.end.solverTimeout); },
     [](const Facts& f) {
         if (!f.end.limitStated) return verdict(Status::Timeout, Rule::SolverLimit, "solver: out of time");
         return verdict(Status::Timeout, Rule::SolverLimit,
                        f.run.printedLimit ? "solver limit " + seconds(*f.run.printedLimit) + " s" : "solver limit");
     }},
    {Rule::AtLimit,
     [](const Facts& f) { return f.noAnswer && f.limit && f.stated && *f.stated >= kAtLimitShare * *f.limit; },
     [](const Facts& f) { return verdict(Status::Timeout, Rule::AtLimit, "at " + limitText(*f.limit)); }},
    // Nothing in an empty log shows a fault: most often its output was lost when the run was killed.
    {Rule::EmptyLog, [](const Facts& f) { return bool(f.end.empty); },
     [](const Facts&) { return verdict(Status::Unknown, Rule::EmptyLog, "empty log"); }},
    {Rule::Unfinished, [](const Facts& f) { return bool(f.end.unfinished); },
     [](const Facts&) { return verdict(Status::Unknown, Rule::Unfinished, "unfinished"); }},
    {Rule::OtherSignal, [](const Facts& f) { return f.noAnswer && f.end.signal.has_value(); },
     [](const Facts& f) {
         return verdict(Status::Unknown, Rule::OtherSignal, "ended by signal " + std::to_string(*f.end.signal));
     }},
    // Every solver ends its run with an answer line, UNKNOWN included: a log
    // without one was cut short, as a solver killed without a word leaves it.
    {Rule::EndedEarly, [](const Facts& f) { return f.end.recognised && !f.end.answer; },
     [](const Facts& f) { return stopVerdict(f, Rule::EndedEarly, "ended without an answer"); }},
    {Rule::Answer, [](const Facts& f) { return !f.noAnswer; },
     [](const Facts& f) { return verdict(*f.end.answer, Rule::Answer, ""); }},
    {Rule::NoOutput, [](const Facts& f) { return bool(f.end.noOutput); },
     [](const Facts&) { return verdict(Status::Unknown, Rule::NoOutput, "no solver output"); }},
    {Rule::NoAnswer, [](const Facts&) { return true; },
     [](const Facts& f) { return verdict(Status::Unknown, Rule::NoAnswer, f.end.answer ? "" : "no answer"); }},
}};

}  // namespace


bool crashSignal(int signal) {
    return signal == 4 || signal == 5 || signal == 6 || signal == 7 || signal == 8 || signal == 11 || signal == 31;
}

bool stopSignal(int signal) {
    return signal == 1 || signal == 2 || signal == 9 || signal == 14 || signal == 15 || signal == 24;
}

Verdict judge(const Run& run, std::optional<double> limit) {
    const RunEnd& end = run.end;
    std::optional<double> stated;
    for (const OptionalDouble& time : {run.time, run.wall})
        if (time && (!stated || *time > *stated)) stated = *time;
    const Facts facts{run, end, limit, !end.answer || !solved(*end.answer), stated};
    for (const Row& row : table)
        if (row.holds(facts)) {
            Verdict given = row.give(facts);
            if (end.lineCut) given.reason += (given.reason.empty() ? "" : "; ") + lineCutReason();
            return given;
        }
    return {};  // the last row always holds
}

void judgeRun(Run& run, std::optional<double> limit) {
    Verdict given = judge(run, limit);
    run.status = given.status;
    run.rule = given.rule;
    run.reason = std::move(given.reason);
}
