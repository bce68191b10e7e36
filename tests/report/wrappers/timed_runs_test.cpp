// The timing runners (GNU time, bash's time): their durations as a table, their
// lines as small logs (each the shape a real log has, cut to the lines that
// matter), what they give the run beside the solver's own values, and the
// wrapper registry they are entries of.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "formats.hpp"
#include "rules.hpp"
#include "wrappers.hpp"

namespace {

Reading readText(const std::string& text) {
    Reading reading;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) readLine(line, reading);
    return reading;
}

::Run runOf(const std::string& text, std::optional<double> limit) {
    ::Run run;
    finishReading(readText(text), run);
    judgeRun(run, limit);
    return run;
}

std::string cell(const OptionalDouble& value) {
    if (!value) return "-";
    std::ostringstream out;
    out << *value;
    return out.str();
}

}  // namespace

// Every form the runners print a duration in, and what is none of them.
TEST(ReportTimedRuns, DurationsAsTheRunnersPrintThem) {
    const struct {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        // GNU time's %E: m:ss.ss below an hour, h:mm:ss from one on
        {"0:00.52", 0.52},
        {"0:03.00", 3.0},
        {"12:05.25", 725.25},
        {"1:02:03", 3723.0},
        {"100:00:00", 360000.0},
        // bash's time keyword: minutes and seconds, minutes past 59 as they are
        {"0m5.006s", 5.006},
        {"0m0.000s", 0.0},
        {"2m3.5s", 123.5},
        {"61m0.100s", 3660.1},
        // POSIX time -p: plain seconds
        {"5.00", 5.0},
        {"0.2", 0.2},
        {"17", 17.0},
        // garbage
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"-1.0", std::nullopt},
        {"1.2.3", std::nullopt},
        {".5", std::nullopt},
        {"5.", std::nullopt},
        {"1e3", std::nullopt},
        {"5s", std::nullopt},
        {"0m5.006", std::nullopt},
        {"m5.0s", std::nullopt},
        {"0m60.000s", std::nullopt},
        {"0m-1s", std::nullopt},
        {"0.5m1.0s", std::nullopt},
        {"0:3.00", std::nullopt},
        {"0:60.00", std::nullopt},
        {"0:05", std::nullopt},
        {"1:2:03", std::nullopt},
        {"1:60:00", std::nullopt},
        {"1:02:03.5", std::nullopt},
        {"1:02:03:04", std::nullopt},
        {":05.00", std::nullopt},
        {"0:05.00 ", std::nullopt},
        {" 5.00", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto seconds = runnerSeconds(c.text);
        ASSERT_EQ(seconds.has_value(), c.seconds.has_value()) << "'" << c.text << "'";
        if (seconds) {
            EXPECT_DOUBLE_EQ(*seconds, *c.seconds) << "'" << c.text << "'";
        }
    }
}

// Small logs of each runner's lines: what the run gets (CPU = user + system,
// wall = elapsed, memory = maximum resident set in KiB / 1024) and how it is
// judged with a 3 s limit. A line that is not quite the runner's is the solver's.
TEST(ReportTimedRuns, EachRunnersLinesAndWhatTheyGiveTheRun) {
    const struct {
        const char* what;
        const char* log;
        const char *time, *wall, *memory;
        int exitStatus;  // -1: none
        const char *status, *reason;
    } cases[] = {
        {"GNU time, default format, a run stopped by timeout",
         "Command exited with non-zero status 124\n"
         "1.77user 0.00system 0:03.01elapsed 58%CPU (0avgtext+0avgdata 4292maxresident)k\n"
         "0inputs+0outputs (0major+578minor)pagefaults 0swaps\n",
         "1.77", "3.01", "4.19141", 124, "TIMEOUT", "stopped with exit status 124 at the 3 s limit"},
        {"GNU time, default format, stopped early by timeout",
         "Command exited with non-zero status 124\n"
         "0.50user 0.02system 0:01.00elapsed 52%CPU (0avgtext+0avgdata 4292maxresident)k\n",
         "0.52", "1", "4.19141", 124, "UNKNOWN", "stopped with exit status 124 at 1 s"},
        {"GNU time -v, killed: exit status 137",
         "Command exited with non-zero status 137\n"
         "\tCommand being timed: \"timeout -k 1 3 minisat x.cnf\"\n"
         "\tUser time (seconds): 2.90\n"
         "\tSystem time (seconds): 0.01\n"
         "\tElapsed (wall clock) time (h:mm:ss or m:ss): 0:04.00\n"
         "\tMaximum resident set size (kbytes): 2048\n"
         "\tSwaps: 0\n"
         "\tExit status: 137\n",
         "2.91", "4", "2", 137, "TIMEOUT", "stopped with exit status 137 at the 3 s limit"},
        {"GNU time -v, an hour of wall time",
         "\tUser time (seconds): 0.01\n\tSystem time (seconds): 0.00\n"
         "\tElapsed (wall clock) time (h:mm:ss or m:ss): 1:00:01\n\tExit status: 0\n",
         "0.01", "3601", "-", -1, "TIMEOUT", "at the 3 s limit"},
        {"GNU time, killed by a signal",
         "Command terminated by signal 9\n"
         "0.00user 0.00system 0:03.00elapsed 0%CPU (0avgtext+0avgdata 1668maxresident)k\n",
         "0", "3", "1.62891", -1, "TIMEOUT", "stopped by signal 9 at the 3 s limit"},
        {"GNU time, a crash signal", "Command terminated by signal 11\n", "-", "-", "-", -1, "ERROR", "signal 11"},
        {"GNU time, the solver's answer and its exit status 10",
         "s SATISFIABLE\nCommand exited with non-zero status 10\n"
         "0.02user 0.01system 0:00.05elapsed 60%CPU (0avgtext+0avgdata 3480maxresident)k\n",
         "0.03", "0.05", "3.39844", 10, "SAT", ""},
        {"bash's time, a run stopped at the limit", "\nreal\t0m3.008s\nuser\t0m1.934s\nsys\t0m0.001s\n", "1.935",
         "3.008", "-", -1, "TIMEOUT", "at the 3 s limit"},
        {"POSIX time -p", "s UNSATISFIABLE\nreal 0.22\nuser 0.20\nsys 0.00\n", "0.2", "0.22", "-", -1, "UNSAT", ""},
        {"bash's time, minutes", "real\t1m2.500s\nuser\t0m0.500s\nsys\t0m0.250s\n", "0.75", "62.5", "-", -1, "TIMEOUT",
         "at the 3 s limit"},
        // Not the runners' lines: nothing is taken from them.
        {"not quite GNU time",
         "Command exited with non-zero status x\nCommand exited with non-zero status 300\n"
         "1.77user 0.00system 0:03.01elapsed\n\tUser time (seconds): soon\n\tExit status: -1\n",
         "-", "-", "-", -1, "UNKNOWN", "no answer"},
        {"not quite bash's time", "real\t0m3.0\nuser 1.0 s\nsys\nreal:\t3.0\nreally 3.0\nusers 3.0\n", "-", "-", "-", -1,
         "UNKNOWN", "no answer"},
    };
    for (const auto& c : cases) {
        const ::Run run = runOf(c.log, 3.0);
        EXPECT_EQ(cell(run.time), c.time) << c.what;
        EXPECT_EQ(cell(run.wall), c.wall) << c.what;
        EXPECT_EQ(cell(run.memoryMb), c.memory) << c.what;
        EXPECT_EQ(run.end.exitStatus ? int(*run.end.exitStatus) : -1, c.exitStatus) << c.what;
        EXPECT_EQ(statusName(run.status), std::string(c.status)) << c.what;
        EXPECT_EQ(run.reason, c.reason) << c.what;
    }
}

// The program GNU time -v's "Command being timed" ran, to name a solver that
// printed nothing: past the launchers before it, none for a script or a wrapper.
TEST(ReportTimedRuns, TheProgramATimedCommandRan) {
    const struct {
        const char *command, *program;
    } cases[] = {
        {"timeout 3 minisat ../formulas/php-10.cnf", "minisat"},
        {"/usr/bin/timeout -k 1 3 /usr/bin/cadical x.cnf", "cadical"},
        {"timeout -s KILL 1 minisat x.cnf", "minisat"},
        {"timeout --signal=INT --kill-after=10 3 src/Maple_LCM/simp/Maple_LCM_static x.cnf", "Maple_LCM_static"},
        {"timeout 3 stdbuf -oL src/glucose/build/glucose-simp x.cnf", "glucose-simp"},
        {"nice -n 10 taskset -c 10-14 env OMP_NUM_THREADS=4 kissat x.cnf", "kissat"},
        {"taskset 0x3 lingeling x.cnf", "lingeling"},
        {"kissat", "kissat"},
        {"bash -c ulimit -t 1; exec cadical ../formulas/php-10.cnf", ""},
        {"runsolver -C 3 -w w.txt cadical x.cnf", ""},
        {"timeout 3", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(timedProgram(c.command), c.program) << c.command;
    const ::Run named = runOf("Command exited with non-zero status 124\n"
                              "\tCommand being timed: \"timeout 3 minisat ../formulas/php-10.cnf\"\n"
                              "\tUser time (seconds): 1.41\n\tSystem time (seconds): 0.00\n",
                              3.0);
    EXPECT_EQ(named.solver, "minisat");
}

// The solver's own times and memory stand where it states them, so that a run
// reads the same timed or not; the runner's fill only what the solver leaves out.
TEST(ReportTimedRuns, TheSolversOwnValuesStandOverTheRunners) {
    const std::string cadical =
        "c CaDiCaL Radically Simplified CDCL SAT Solver\nc Version sc2021\n"
        "c total process time since initialization:         0.21    seconds\n"
        "s UNSATISFIABLE\n";
    const std::string gnuTime =
        "Command exited with non-zero status 20\n"
        "0.20user 0.00system 0:00.52elapsed 39%CPU (0avgtext+0avgdata 5012maxresident)k\n";
    const ::Run alone = runOf(cadical, std::nullopt);
    const ::Run timed = runOf(cadical + gnuTime, std::nullopt);
    EXPECT_EQ(cell(alone.time), "0.21");
    EXPECT_EQ(cell(timed.time), "0.21");                  // the solver's, not the runner's 0.20
    EXPECT_EQ(cell(timed.wall), "0.52");                  // the solver states none here
    EXPECT_EQ(cell(timed.memoryMb), cell(5012 / 1024.0));  // nor memory
    EXPECT_EQ(statusName(timed.status), std::string("UNSAT"));
    // runsolver's measures stand over the runner's as over the solver's.
    const ::Run wrapped = runOf("runsolver version 3.4.1\nWall clock time (s): 0.3\nCPU time (s): 0.25\n" + gnuTime,
                                std::nullopt);
    EXPECT_EQ(cell(wrapped.time), "0.25");
    EXPECT_EQ(cell(wrapped.wall), "0.3");
}

// A runner's exit status 124 (timeout sent its signal) or 137 (128 + SIGKILL)
// is a stop from outside; any other is only recorded. A stop signal the log
// names stands before it in the reason.
TEST(ReportTimedRuns, ExitStatusesOfAStopFromOutside) {
    const struct {
        int exitStatus;
        std::optional<int> signal;
        std::optional<double> wall, limit;
        const char *status, *reason;
    } cases[] = {
        {124, std::nullopt, 3.0, 3.0, "TIMEOUT", "stopped with exit status 124 at the 3 s limit"},
        {137, std::nullopt, 2.7, 3.0, "TIMEOUT", "stopped with exit status 137 at the 3 s limit"},
        {124, std::nullopt, 2.6, 3.0, "UNKNOWN", "stopped with exit status 124 at 2.6 s"},
        {124, std::nullopt, std::nullopt, 3.0, "TIMEOUT", "stopped with exit status 124 at the 3 s limit"},
        {124, std::nullopt, 3.0, std::nullopt, "UNKNOWN", "stopped with exit status 124 at 3 s"},
        {124, 15, 3.0, 3.0, "TIMEOUT", "stopped by signal 15 at the 3 s limit"},
        {143, std::nullopt, 3.0, 3.0, "TIMEOUT", "at the 3 s limit"},  // not timeout's: the time alone says it
        {1, std::nullopt, 0.1, 3.0, "UNKNOWN", "no answer"},
        {0, std::nullopt, 0.1, 3.0, "UNKNOWN", "no answer"},
    };
    for (const auto& c : cases) {
        ::Run run;
        run.end.exitStatus = static_cast<unsigned char>(c.exitStatus);
        run.end.signal = c.signal;
        run.wall = c.wall;
        judgeRun(run, c.limit);
        EXPECT_EQ(statusName(run.status), std::string(c.status)) << c.exitStatus;
        EXPECT_EQ(run.reason, c.reason) << c.exitStatus;
        // runs.csv read back gives the same verdict under the same limit.
        ::Run back;
        back.status = run.status;
        back.reason = run.reason;
        back.wall = run.wall;
        restoreFacts(back);
        judgeRun(back, c.limit);
        EXPECT_EQ(back.reason, run.reason) << c.exitStatus;
        EXPECT_EQ(back.status, run.status) << c.exitStatus;
    }
}

// Every wrapper is a registry entry with a name, a line parser, keywords and
// an ending; each side-file suffix belongs to one entry.
TEST(ReportTimedRuns, TheWrapperRegistry) {
    std::set<std::string> names, suffixes;
    for (const WrapperEntry* entry : wrapperRegistry()) {
        EXPECT_TRUE(names.insert(std::string(entry->name)).second) << entry->name;
        EXPECT_NE(entry->line, nullptr) << entry->name;
        EXPECT_NE(entry->finish, nullptr) << entry->name;
        EXPECT_FALSE(entry->keywords.empty()) << entry->name;
        EXPECT_EQ(entry->sideFiles.empty(), entry->sideLine == nullptr) << entry->name;
        for (const SideSuffix& side : entry->sideFiles) EXPECT_TRUE(suffixes.insert(std::string(side.suffix)).second);
    }
    EXPECT_EQ(names, (std::set<std::string>{"runlim", "runsolver", "runexec", "GNU time", "bash time"}));
    EXPECT_EQ(suffixes.size(), 6u);
}
