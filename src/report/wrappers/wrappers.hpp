// The wrappers and runners a solver runs under (runlim, runsolver, runexec,
// GNU time, bash's time): each is one file and one registry line, and records
// what it states of the run: its verdict, limit, times, memory, signal and
// exit status. Only scoring turns these into a status.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "run_facts.hpp"

struct Reading;

// runlim's lines, wherever they stand in a log.
struct RunlimState {
    std::string program;           // argv[0], to name the solver of a log that has no banner
    std::optional<Status> status;  // only the limits: "out of time", "out of memory"
    std::string failure;           // any other status but "ok" ("signal(6)", ...)
    std::optional<int> signal;     // N of "signal(N)"
    std::optional<double> limit, time, real, space;
    std::optional<long long> samples;  // 0: neither time nor space was measured
    bool started = false;          // any of its lines
    bool ended = false;            // any of its closing lines ("status", "end", "time", ...), written when the run is over
};

// runsolver's and runexec's values: from its var file, watcher report or
// result lines, beside the log or inside it.
struct WrapperState {
    std::string name;              // "runsolver", "runexec"; empty while none was seen
    std::optional<Status> status;  // only the limits
    bool timeout = false, memout = false;  // runsolver's TIMEOUT=true / MEMOUT=true
    std::optional<Status> cause;   // the limit the watcher report says it enforced
    std::string failure;           // runexec's terminationreason=failed, and the like
    std::optional<int> signal;     // the signal that ended the solver
    std::optional<double> limit, time, real, memoryMb;
    bool inLog = false;            // runsolver's report shares the log with the solver's lines
    bool started = false;          // runsolver's opening lines, in the log or its watcher file
    bool ended = false;            // runsolver's closing report, or its var file, written when the run is over
    std::string program;           // the solver's command, to name a solver with no banner
};

// What a timing runner (GNU time, bash's time) reports once the command has
// ended: it limits nothing, it only measures and passes the exit status on.
struct TimeReport {
    std::optional<double> user, system, elapsed;  // seconds
    std::optional<double> memoryKb;               // peak resident set size
    std::optional<int> exitStatus;                // the command's, as the runner states it
    std::optional<int> signal;                    // the signal that ended the command
    int decimals = 0;                             // the most decimals its user and system times were printed with
    std::string program;                          // the program the command ran (GNU time -v's "Command being timed")
};

// The files that belong to a log's run rather than being logs themselves;
// Check: a proof checker's output ("result_x.check", "result_x.check.txt").
enum class SideFile { RunsolverVar, RunsolverWatcher, Runexec, Check };

struct SideSuffix {
    std::string_view suffix;  // the file's name ends so, before any compression suffix
    SideFile kind;
};

// What a wrapper's line function did with a line of the log.
enum class Took : unsigned char {
    No,      // not its line: the next wrapper, then the solver's formats, see it
    Line,    // its own line: nothing else sees it
    Prefix,  // it cut its prefix off a line of the solver's (runsolver's timestamps): the rest is the solver's
};

// One wrapper, defined in its own wrappers/<name>.cpp; the registry lists them.
struct WrapperEntry {
    std::string_view name;
    // Tried on each line of the log before the solver's formats see it; a
    // cheap test of the line's first byte first, as most lines are not its.
    Took (*line)(std::string_view& line, Reading& reading);
    // Every line of it in a log that changes what is known holds one (the
    // line reader skips the others once the solver's first line is past).
    std::span<const std::string_view> keywords;
    // The files it writes beside the log, and how their lines are read.
    std::span<const SideSuffix> sideFiles;
    void (*sideLine)(std::string_view line, SideFile kind, Reading& reading) = nullptr;
    // The program it ran, to name a solver with no banner; empty when none.
    std::string_view (*program)(const Reading& reading) = nullptr;
    // How it ends the run, once the solver's facts are in: its verdict,
    // limit and measures, over the solver's or where the solver states none.
    void (*finish)(const Reading& reading, Run& run) = nullptr;
};

// The wrappers in the order their lines are tried and they end a run: a
// later one may run inside an earlier one (runlim running runsolver), so the
// last that names a program names the solver.
std::span<const WrapperEntry* const> wrapperRegistry();

void parseRunlim(std::string_view line, RunlimState& runlim);
// A line of runsolver's report (watcher file, or the log it shares); false when it is none.
bool parseRunsolverReport(std::string_view line, WrapperState& wrapper);
// runsolver's var file ("KEY=VALUE"); runexec's result lines ("key=value", its log lines).
void parseRunsolverVar(std::string_view line, WrapperState& wrapper);
bool parseRunexec(std::string_view line, WrapperState& wrapper);
// runsolver's and runexec's verdict, limit and measures, over the solver's own.
void endWrappedRun(const WrapperState& wrapper, Run& run);
// A timing runner's measures where the solver states none, its exit status and signal.
void endTimedRun(const TimeReport& report, Run& run);

// A side file of the log's run is about to be read: a checker's output
// counts even when empty (no verdict, never verified).
void beginSideFile(SideFile kind, Reading& reading);
// Reads one line of a side file of the log's run.
void readSideLine(std::string_view line, SideFile kind, Reading& reading);
// The side file a file name marks (a compression suffix aside), with the
// stem of the log it belongs to: "result_x.var.txt" and "x.var" name the
// logs "result_x" and "x" (a log's stem: its name less .txt/.log/.out), as
// "result_x.check.txt" does, a proof checker's output.
std::optional<SideFile> sideFileOf(std::string_view fileName, std::string& logStem);
// A log's stem: its name less a compression suffix and a final .txt/.log/.out/.solver.
std::string logStem(std::string_view fileName);

// The program a timed command ran, past the launchers before it (timeout
// and its duration, stdbuf, nice, taskset, env): "timeout 3 minisat x.cnf"
// ran minisat. Empty for a shell's script ("bash -c ..."), a run-limiting
// wrapper (which names the solver itself) or no program.
std::string timedProgram(std::string_view command);

// A duration as the timing runners print it: GNU time's h:mm:ss and m:ss.ss,
// bash's 0m5.006s, POSIX time -p's plain seconds; none for anything else.
std::optional<double> runnerSeconds(std::string_view text);
