// The rule table of run statuses, tried in order: the first rule whose
// condition holds gives the status and the reason.
#include "rules.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <vector>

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

bool stoppedBySignal(const Facts& f) { return f.end.signal && stopSignal(*f.end.signal); }

// timeout's 124 (it sent its signal) and 137 (128 + SIGKILL), as a timing runner states them.
bool stoppedExit(const Facts& f) { return f.end.exitStatus && (*f.end.exitStatus == 124 || *f.end.exitStatus == 137); }

bool stopped(const Facts& f) { return stoppedBySignal(f) || stoppedExit(f); }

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
         if (!stoppedBySignal(f))
             return stopVerdict(f, Rule::Stopped, "stopped with exit status " + std::to_string(*f.end.exitStatus));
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

namespace {

std::optional<double> secondsIn(std::string_view text) {
    double value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "... the 5 s limit": the limit named at the end of a reason.
std::optional<double> limitNamed(std::string_view reason) {
    if (!reason.ends_with(" s limit")) return std::nullopt;
    reason.remove_suffix(8);
    const std::size_t the = reason.rfind("the ");
    return the == std::string_view::npos ? std::nullopt : secondsIn(reason.substr(the + 4));
}

std::optional<int> signalNamed(std::string_view text) {
    int value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// What the formulas pass adds after the verdict, "; " apart.
bool checkReason(std::string_view piece) {
    for (const std::string_view opening : {"model", "no model", "no formula found", "metadata: ", "a model of "})
        if (piece.starts_with(opening)) return true;
    return false;
}

}  // namespace

std::string restoreFacts(Run& run) {
    RunEnd& end = run.end;
    end = RunEnd{};
    // The verdict, then a cut line's note and the checks' reasons, "; " apart.
    std::string given = run.reason.str(), verdictText, checks;
    const std::string cut = lineCutReason();
    for (std::size_t at = 0; at <= given.size();) {
        std::size_t next = given.find("; ", at);
        if (next == std::string::npos) next = given.size();
        const std::string_view piece = std::string_view(given).substr(at, next - at);
        if (!checks.empty() || (at > 0 && checkReason(piece)) || (verdictText.empty() && checkReason(piece) && solved(run.status)))
            checks += (checks.empty() ? "" : "; ") + std::string(piece);
        else if (piece == cut)
            end.lineCut = true;
        else if (!piece.empty())
            verdictText += (verdictText.empty() ? "" : "; ") + std::string(piece);
        at = next + 2;
    }
    const std::string_view verdict = verdictText;
    const auto afterSignal = [&](std::string_view opening) -> std::optional<int> {
        if (!verdict.starts_with(opening)) return std::nullopt;
        return signalNamed(verdict.substr(opening.size()));
    };
    run.printedLimit = limitNamed(verdict);
    switch (run.status) {
        case Status::Sat:
        case Status::Unsat:
        case Status::Solved:
            end.answer = run.status;
            break;
        case Status::Error:
            if (verdict == "solver did not start")
                end.notStarted = true;
            else if (verdict == "two answers")
                end.twoAnswers = true;
            else
                end.crash = verdict;  // a crash's message stands for any error the table names as it is
            break;
        case Status::Memout:
            if (verdict == "solver: out of memory") {
                end.solverMemout = true;
            } else if (verdict.ends_with(": out of memory")) {
                end.wrapperLimit = Status::Memout;
                end.wrapper = verdict.substr(0, verdict.size() - 15);
            } else {
                end.memoryError = verdict.empty() ? std::string_view("out of memory") : verdict;
            }
            break;
        case Status::Timeout:
        case Status::Unknown:
            if (verdict == "solver: out of time") {
                end.solverTimeout = true;
            } else if (verdict.ends_with(": out of time")) {
                end.wrapperLimit = Status::Timeout;
                end.wrapper = verdict.substr(0, verdict.size() - 13);
            } else if (verdict.starts_with("solver limit")) {
                end.limitStated = true;
                if (verdict.size() > 15) run.printedLimit = secondsIn(verdict.substr(13, verdict.size() - 15));
            } else if (const auto signal = afterSignal("stopped by signal ")) {
                end.signal = signal;
            } else if (const auto status = afterSignal("stopped with exit status ")) {
                if (*status >= 0 && *status <= 255) end.exitStatus = static_cast<unsigned char>(*status);
            } else if (const auto other = afterSignal("ended by signal ")) {
                end.signal = other;
            } else if (verdict.starts_with("ended without an answer")) {
                end.recognised = true;
            } else if (verdict == "empty log") {
                end.empty = true;
            } else if (verdict == "unfinished") {
                end.unfinished = true;
            } else if (verdict == "no solver output") {
                end.noOutput = true;
            } else if (verdict.empty() && run.status == Status::Unknown) {
                end.answer = Status::Unknown;  // the solver's own UNKNOWN
            } else if (run.status == Status::Timeout && !verdict.starts_with("over ") && !verdict.starts_with("at ")) {
                end.solverTimeout = true;  // a reason no rule of this table gives: timed out all the same
            }
            // "over the L s limit", "at the L s limit", "no answer": the times and the limit say it.
            break;
    }
    return checks;
}
