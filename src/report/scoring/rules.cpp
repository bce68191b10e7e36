// The rule table of run statuses, tried in order: the first rule whose
// condition holds gives the status and the reason.
#include "rules.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <vector>

#include "logreader.hpp"
#include "numbers.hpp"
#include "verdicts.hpp"

namespace {

// What every rule may ask of one run.
struct Facts {
    const Run& run;
    const RunEnd& end;
    std::optional<double> limit;
    bool noAnswer;                 // no SAT or UNSAT answer line
    std::optional<double> stated;  // the time that tells whether the run was stopped near the limit
    std::optional<double> scored;  // the run's time on the clock scored
};

std::string limitText(double limit) { return "the " + sixDigits(limit) + " s limit"; }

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

// What a limit's enforcer sends or exits with (timeout: SIGTERM or 124, then
// SIGKILL or 137; ulimit -t: SIGXCPU), not a user's Ctrl-C or a lost terminal.
bool limitsStop(const Facts& f) {
    if (f.end.signal) return *f.end.signal == 9 || *f.end.signal == 15 || *f.end.signal == 24;
    return stoppedExit(f);
}

// A CPU time alone cannot show that such a stop came early: a wall limit
// stops a run whose CPU time lags far behind on a loaded machine.
bool onlyCpuStated(const Facts& f) { return f.stated && !f.run.wall && f.run.time && limitsStop(f); }

// Stopped from outside at the limit, or before it: a known limit, and a stated
// time near it or none at all (for a limit's stop, no wall time counts as none).
bool stoppedAtLimit(const Facts& f) {
    return f.limit && (!f.stated || *f.stated >= kStoppedAtLimitShare * *f.limit || onlyCpuStated(f));
}

Verdict stopVerdict(const Facts& f, Rule rule, const std::string& how) {
    if (stoppedAtLimit(f) && f.stated && *f.stated < kStoppedAtLimitShare * *f.limit)
        return verdict(Status::Timeout, rule,
                       how + " at " + limitText(*f.limit) + " (only " + sixDigits(*f.stated) + " s of CPU time stated)");
    if (stoppedAtLimit(f)) return verdict(Status::Timeout, rule, how + " at " + limitText(*f.limit));
    if (f.stated) return verdict(Status::Unknown, rule, how + " at " + sixDigits(*f.stated) + " s");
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

// The solver's own UNKNOWN (or INDETERMINATE) is said in its word, with the
// time it gave up at: an empty reason would read as a plain answer.
Verdict noAnswerVerdict(const Facts& f) {
    if (!f.end.answer) return verdict(Status::Unknown, Rule::NoAnswer, "no answer");
    std::string reason = std::string("the solver answered ") + (f.end.indeterminate ? "INDETERMINATE" : "UNKNOWN");
    if (f.stated) reason += " at " + sixDigits(*f.stated) + " s";
    return verdict(Status::Unknown, Rule::NoAnswer, std::move(reason));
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
    {Rule::OverLimit, [](const Facts& f) { return f.limit && f.scored && *f.scored > *f.limit; },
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
                        f.run.printedLimit ? "solver limit " + sixDigits(*f.run.printedLimit) + " s" : "solver limit");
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
     [](const Facts& f) { return verdict(*f.end.answer, Rule::Answer, *f.end.answer == Status::Unsat ? proofReason(f.run) : ""); }},
    {Rule::NoOutput, [](const Facts& f) { return bool(f.end.noOutput); },
     [](const Facts&) { return verdict(Status::Unknown, Rule::NoOutput, "no solver output"); }},
    {Rule::NoAnswer, [](const Facts&) { return true; }, noAnswerVerdict},
}};

}  // namespace


ProofStatus proofStatus(const Run& run) {
    if (run.status != Status::Unsat) return ProofStatus::None;
    if (!run.proof.present()) return ProofStatus::Missing;
    switch (proofVerdict(run.proof)) {
        case ProofVerdict::Verified: return ProofStatus::Verified;
        case ProofVerdict::Rejected: return ProofStatus::Rejected;
        case ProofVerdict::Timeout: return ProofStatus::Timeout;
        case ProofVerdict::Memout: return ProofStatus::Memout;
        case ProofVerdict::NoVerdict: break;
    }
    return ProofStatus::NoVerdict;
}

std::string_view proofStatusName(ProofStatus status) {
    switch (status) {
        case ProofStatus::None: return "";
        case ProofStatus::Verified: return "VERIFIED";
        case ProofStatus::Rejected: return "REJECTED";
        case ProofStatus::Timeout: return "TIMEOUT";
        case ProofStatus::Memout: return "MEMOUT";
        case ProofStatus::NoVerdict: return "NO VERDICT";
        case ProofStatus::Missing: return "MISSING";
    }
    return "";
}

std::string proofReason(const Run& run) {
    if (!run.proof.present()) return "";
    const std::string_view checker = checkerName(run.proof), line = verdictLine(run.proof);
    std::string reason(checker.empty() ? "checker" : checker);
    reason += ": ";
    reason += line.empty() ? std::string_view("no verdict line") : line;
    return reason;
}

void restateProof(Run& run, ProofFact proof) {
    const std::string before = proofReason(run);
    run.proof = proof;
    if (run.status != Status::Unsat || run.rule != Rule::Answer) return;
    // The answer's reason is its proof's, then "; " and what the checks added.
    std::string rest = run.reason.str();
    if (!before.empty() && rest.starts_with(before))
        rest.erase(0, before.size());
    else if (!rest.empty())
        rest.insert(0, "; ");
    const std::string now = proofReason(run);
    run.reason = now.empty() && rest.starts_with("; ") ? rest.substr(2) : now + rest;
}

bool certifiedAnswer(const Run& run) {
    if (run.check == Run::Check::Wrong) return false;
    if (run.status == Status::Sat) return run.modelCheck == "VERIFIED";
    return proofStatus(run) == ProofStatus::Verified;
}

void requireCertificates(Report& report) {
    for (Campaign& campaign : report.campaigns)
        for (Run& run : campaign.runs)
            if (solved(run.status) && run.check != Run::Check::Wrong && !certifiedAnswer(run))
                run.check = Run::Check::Uncertified;
}

bool crashSignal(int signal) {
    return signal == 4 || signal == 5 || signal == 6 || signal == 7 || signal == 8 || signal == 11 || signal == 31;
}

bool stopSignal(int signal) {
    return signal == 1 || signal == 2 || signal == 9 || signal == 14 || signal == 15 || signal == 24;
}

Verdict judge(const Run& run, std::optional<double> limit, Clock clock) {
    const RunEnd& end = run.end;
    // On CPU time the larger of the two: a wall limit (timeout) stops a
    // sequential run with its CPU time a little short of it. On wall time the
    // wall time alone: a parallel run's CPU time runs ahead of its wall time.
    std::optional<double> stated;
    if (clock == Clock::Wall) {
        stated = run.wall;
    } else {
        for (const OptionalDouble& time : {run.time, run.wall})
            if (time && (!stated || *time > *stated)) stated = *time;
    }
    const Facts facts{run, end, limit, !end.answer || !solved(*end.answer), stated, scoredTime(run, clock)};
    for (const Row& row : table)
        if (row.holds(facts)) {
            Verdict given = row.give(facts);
            if (end.lineCut) given.reason += (given.reason.empty() ? "" : "; ") + lineCutReason();
            return given;
        }
    return {};  // the last row always holds
}

void judgeRun(Run& run, std::optional<double> limit, Clock clock) {
    Verdict given = judge(run, limit, clock);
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

// The text between an opening and an ending that the reason has both of; none otherwise.
std::optional<std::string_view> between(std::string_view text, std::string_view opening, std::string_view ending) {
    if (text.size() < opening.size() + ending.size() || !text.starts_with(opening) || !text.ends_with(ending))
        return std::nullopt;
    return text.substr(opening.size(), text.size() - opening.size() - ending.size());
}

// "... the 5 s limit": the limit named at the end of a reason.
std::optional<double> limitNamed(std::string_view reason) {
    const std::size_t the = reason.rfind("the ");
    if (the == std::string_view::npos) return std::nullopt;
    const std::optional<std::string_view> value = between(reason.substr(the), "the ", " s limit");
    return value ? secondsIn(*value) : std::nullopt;
}

std::optional<int> signalNamed(std::string_view text) {
    int value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// The reason of the solver's own UNKNOWN, "the solver answered WORD[ at T s]"
// (empty as earlier reports wrote it): sets the answer and its word.
bool solverAnswered(std::string_view verdict, RunEnd& end) {
    if (!verdict.empty()) {
        constexpr std::string_view opening = "the solver answered ";
        if (!verdict.starts_with(opening)) return false;
        verdict.remove_prefix(opening.size());
        end.indeterminate = verdict.starts_with("INDETERMINATE");
        if (!end.indeterminate && !verdict.starts_with("UNKNOWN")) return false;
    }
    end.answer = Status::Unknown;
    return true;
}

// What the formulas pass adds after the verdict, "; " apart.
bool checkReason(std::string_view piece) {
    for (const std::string_view opening : {"model", "no model", "no formula found", "metadata: ", "a model of "})
        if (piece.starts_with(opening)) return true;
    return false;
}

// The facts of the rule runs.csv names, where the rule tells them with its
// status: those of a rule that needs none but itself, and the message an
// error's rule holds, its reason as written. Whether it told them; other
// rules, and a status no such rule gives, are told by the reason.
bool factsOfRule(Rule rule, Status status, std::string_view verdict, RunEnd& end) {
    const bool error = status == Status::Error, unknown = status == Status::Unknown;
    const bool message = error && !verdict.empty();
    switch (rule) {
        case Rule::ReadError: if (message) end.readError = verdict; return message;
        case Rule::SolverError: if (message) end.solverError = verdict; return message;
        case Rule::Crash: if (message) end.crash = verdict; return message;
        case Rule::WrapperFailure: if (message) end.wrapperFailure = verdict; return message;
        case Rule::NotStarted: end.notStarted = error; return error;
        case Rule::TwoAnswers: end.twoAnswers = error; return error;
        case Rule::EmptyLog: end.empty = unknown; return unknown;
        case Rule::Unfinished: end.unfinished = unknown; return unknown;
        case Rule::NoOutput: end.noOutput = unknown; return unknown;
        case Rule::Answer:
            if (!solved(status)) return false;
            end.answer = status;
            return true;
        default: return false;
    }
}

// The reason of a kept status that runs.csv left empty: it says where the status comes from, and no cause.
constexpr std::string_view kWrittenReason = "as runs.csv gives it";

// A row whose cells gave its end's facts (signal, exit status, the wrapper's
// verdict, how the log ended, the limit judged by): they stand in the end as
// read; the rule adds what it alone tells (an error's message is its reason
// as written, whole). The reason is kept, never read.
Restored restoreWritten(Run& run) {
    RunEnd& end = run.end;
    Restored restored;
    restored.status = run.status;
    restored.written = true;
    restored.rule = run.rule;
    restored.reason = run.reason.str();
    // What the formulas pass added: a wrong or missing model, a wrong answer.
    restored.keepsReason = run.check == Run::Check::Wrong || run.modelCheck == "WRONG" || run.modelCheck == "MISSING";
    const std::string message = run.reason.empty() ? std::string(kWrittenReason) : run.reason.str();
    const bool crashSignalled = end.signal && crashSignal(*end.signal);
    // A message is the whole reason as written, and stays it.
    const auto messageOf = [&](RareText& slot) {
        slot = message;
        restored.keepsReason = true;
    };
    switch (run.rule) {
        case Rule::ReadError: messageOf(end.readError); break;
        case Rule::SolverError: messageOf(end.solverError); break;
        case Rule::WrapperFailure: messageOf(end.wrapperFailure); break;
        case Rule::Crash: messageOf(end.crash); break;
        case Rule::MemoryMessage: messageOf(end.memoryError); break;
        case Rule::SolverLimit:
            if (run.printedLimit)
                end.limitStated = true;
            else
                end.solverTimeout = true;
            break;
        case Rule::NotStarted: end.notStarted = true; break;
        case Rule::TwoAnswers: end.twoAnswers = true; break;
        case Rule::EmptyLog: end.empty = true; break;
        case Rule::Unfinished: end.unfinished = true; break;
        case Rule::NoOutput: end.noOutput = true; break;
        case Rule::Answer:
            if (solved(run.status)) end.answer = run.status;
            break;
        case Rule::Unjudged:
            // No rule gave it: its status stands as written, judged again only by its time.
            restored.kept = true;
            restored.unread = !(run.status == Status::Timeout && run.printedLimit && !run.time && !run.wall);
            if (run.status == Status::Error) end.crash = message;
            if (run.status == Status::Memout) end.memoryError = message;
            break;
        default:  // the cells tell them: signals, exit statuses, the wrapper's verdict, the log's end, times
            break;
    }
    // A crash signal under a later rule than Crash: a memory message came with it.
    if (crashSignalled && end.memoryError.empty() &&
        (run.rule == Rule::TwoAnswers || run.rule == Rule::WrapperFailure || run.rule == Rule::WrapperVerdict ||
         run.rule == Rule::OverLimit))
        end.memoryError = kWrittenReason;
    return restored;
}

}  // namespace

std::optional<double> limitJudged(const Run& run, std::optional<double> limit) {
    switch (run.rule) {
        case Rule::OverLimit:
        case Rule::AtLimit:
            return limit;
        case Rule::Stopped:
        case Rule::EndedEarly:
            if (run.status == Status::Timeout) return limit;
            return std::nullopt;
        case Rule::SolverLimit:
            if (run.end.limitStated) return run.printedLimit;
            return std::nullopt;
        case Rule::Unjudged:
            return run.printedLimit;
        default:
            return std::nullopt;
    }
}

Restored restoreFacts(Run& run) {
    if (run.end.written) return restoreWritten(run);
    RunEnd& end = run.end;
    end = RunEnd{};
    Restored restored;
    restored.status = run.status;
    // The verdict, then a cut line's note and the checks' reasons, "; " apart.
    std::string given = run.reason.str(), verdictText;
    std::string& checks = restored.checks;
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
    // A status whose facts are not told again stands as written.
    const auto keep = [&](bool unread) {
        restored.kept = true;
        restored.unread = unread;
        restored.reason = verdict.empty() ? std::string(kWrittenReason) : std::string(verdict);
    };
    const auto afterSignal = [&](std::string_view opening) -> std::optional<int> {
        if (!verdict.starts_with(opening)) return std::nullopt;
        return signalNamed(verdict.substr(opening.size()));
    };
    // "X: out of time", "X: out of memory": the wrapper (or table) X's verdict.
    const auto wrapperOf = [&](std::string_view ending) -> std::optional<std::string_view> {
        const std::optional<std::string_view> name = between(verdict, "", ending);
        return name && !name->empty() ? name : std::nullopt;
    };
    if (factsOfRule(run.rule, run.status, verdict, end)) return restored;
    // Other rules (and none) are told by the reason, as in a runs.csv without the rule column.
    const bool timed = run.time || run.wall;
    run.printedLimit = limitNamed(verdict);
    switch (run.status) {
        case Status::Sat:
        case Status::Unsat:
        case Status::Solved:
            end.answer = run.status;
            break;
        case Status::Error:
            if (verdict == "solver did not start") {
                end.notStarted = true;
            } else if (verdict == "two answers") {
                end.twoAnswers = true;
            } else {
                // A crash's message stands for any error the table names as it is; this program names every one.
                if (verdict.empty()) keep(true);
                end.crash = verdict.empty() ? kWrittenReason : verdict;
            }
            break;
        case Status::Memout:
            if (verdict == "solver: out of memory") {
                end.solverMemout = true;
            } else if (const auto wrapper = wrapperOf(": out of memory")) {
                end.wrapperLimit = Status::Memout;
                end.wrapper = *wrapper;
            } else {
                if (verdict.empty()) keep(true);
                end.memoryError = verdict.empty() ? kWrittenReason : verdict;
            }
            break;
        case Status::Timeout:
        case Status::Unknown: {
            const bool timeout = run.status == Status::Timeout;
            if (verdict == "solver: out of time") {
                end.solverTimeout = true;
            } else if (const auto wrapper = wrapperOf(": out of time")) {
                end.wrapperLimit = Status::Timeout;
                end.wrapper = *wrapper;
            } else if (verdict == "solver limit") {
                end.limitStated = true;
            } else if (const auto limit = between(verdict, "solver limit ", " s"); limit && secondsIn(*limit)) {
                end.limitStated = true;
                run.printedLimit = secondsIn(*limit);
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
            } else if (!timeout && solverAnswered(verdict, end)) {
                // the solver's own UNKNOWN or INDETERMINATE
            } else if (!timeout && verdict == "no answer") {
                // No facts: the times and the limit say it.
            } else if (timeout && run.printedLimit && (verdict.starts_with("over ") || verdict.starts_with("at "))) {
                // "over the L s limit", "at the L s limit": the times and the limit say it, where there is a time.
                if (!timed) keep(false);
            } else {
                keep(true);
            }
            break;
        }
    }
    return restored;
}

void judgeRestored(Run& run, std::optional<double> limit, const Restored& restored, Clock clock) {
    judgeRun(run, limit, clock);
    // Judged as before: a message and the checks' reasons stand as written.
    if (restored.written && !restored.kept) {
        if (restored.keepsReason && run.status == restored.status && run.rule == restored.rule)
            run.reason = restored.reason;
        return;
    }
    if (!restored.kept) return;
    // Its time over the limit is a fact the table still judges; for no answer, a time near it too.
    if (run.rule == Rule::OverLimit || (restored.status == Status::Unknown && run.rule == Rule::AtLimit)) return;
    run.status = restored.status;
    // No rule of the table gave it: runs.csv's rule cell stays empty, and a reading again keeps it likewise.
    run.rule = Rule::Unjudged;
    run.reason = restored.reason;
    if (run.end.lineCut && !restored.written) run.reason += "; " + lineCutReason();
}
