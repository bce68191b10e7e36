// How real runs end, from the logs of tests/fixtures/report/ends (made by
// make_end_fixtures.sh with Debian's solvers and runlim): solver-own limits,
// late answers, quiet runs, memory limits and errors, crashes, solvers that
// could not start and logs holding two answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "campaign.hpp"
#include "logreader.hpp"
#include "run_report.hpp"
#include "rules.hpp"

namespace {

const std::string ends = std::string(REPORT_FIXTURES_DIR) + "/ends";

std::string statusAndReason(const std::string& path) {
    const Run run = judgedRun(path);
    return std::string(statusName(run.status)) + "," + run.reason;
}

}  // namespace

// What each log alone tells, without -t: the limits are the ones the logs print.
TEST(ReportRunEnds, EachRealEndGetsItsStatusAndReason) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"cadical-t1/result_php12.txt", "TIMEOUT,solver limit 1 s"},  // "setting time limit to 1 seconds", "c UNKNOWN"
        {"cadical-t1/result_bad-header.txt", "ERROR,parse error"},   // the limit line, then the parse error
        {"cryptominisat-maxtime/result_php12.txt", "TIMEOUT,solver limit 1 s"},  // echoed "--maxtime 1"
        {"minisat-cpulim/result_php12.txt", "UNKNOWN,the solver answered INDETERMINATE at 1.0011 s"},  // minisat never states its -cpu-lim
        {"minisat-verb0/result_sat50.txt", "SAT,"},       // no time at all
        {"cadical-q/result_php12.txt", "UNKNOWN,no answer"},  // "c UNKNOWN" is a comment, not an answer line
        {"runlim-memout-cadical/result_php12.txt", "MEMOUT,runlim: out of memory"},
        {"runlim-memout-minisat/result_php12.txt", "MEMOUT,runlim: out of memory"},
        {"runlim-badalloc-cadical/result_php12.txt", "MEMOUT,std::bad_alloc, signal 6"},
        {"runlim-badalloc-cryptominisat/result_php12.txt", "MEMOUT,std::bad_alloc, signal 6"},
        {"ulimit-badalloc-cadical/result_php12.txt", "MEMOUT,std::bad_alloc, signal 6"},
        {"runlim-nomem-minisat/result_sat50.txt", "UNKNOWN,the solver answered INDETERMINATE at 0.04 s"},  // when memory fails
        {"crash-cadical/result_php12.txt", "ERROR,signal 11"},
        {"crash-minisat/result_php12.txt", "UNKNOWN,empty log"},
        {"crash-runlim-cadical/result_php12.txt", "ERROR,runlim: segmentation fault"},
        {"crash-runlim-minisat/result_php12.txt", "ERROR,runlim: segmentation fault"},
        {"nostart-cadical/result_sat50.txt", "ERROR,solver did not start"},
        {"nostart-runlim-cadical/result_sat50.txt", "ERROR,solver did not start"},  // runlim says "ok"
        {"nostart-runlim-notfound/result_sat50.txt", "ERROR,solver did not start"},  // "execvp failed"
        {"two-answers/result_sat50.txt", "ERROR,two answers"},
        {"two-answers/result_unsat60.txt", "ERROR,two answers"},
        {"late-minisat/result_unsat245.txt", "UNSAT,"},  // 2.52 s: late only against a smaller limit
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(statusAndReason(ends + "/" + path), expected) << path;
}

// runlim without -t prints its default of 3600 days, which is no limit: such a
// campaign has no printed limit, so its PAR-2 is not scored against 20 years.
TEST(ReportRunEnds, RunlimsDefaultLimitIsNoLimit) {
    const std::vector<std::pair<const char*, std::optional<double>>> cases = {
        {"crash-runlim-cadical/result_php12.txt", std::nullopt},   // runlim cadical
        {"runlim-memout-cadical/result_php12.txt", std::nullopt},  // runlim -s 5 cadical
        {"runlim-badalloc-cadical/result_php12.txt", 10.0},        // runlim -t 10 -s 10 cadical
    };
    for (const auto& [path, limit] : cases) {
        LogReader reader;
        LogFile file;
        ASSERT_TRUE(file.open(ends + "/" + path)) << path;
        ::Run run;
        readRun(reader, file, run);
        EXPECT_EQ(run.printedLimit, limit) << path;
    }
}

// One campaign set with -t 1, before these rules scored wrong: late answers
// counted as solved, untimed runs as 0 s, two answers as a solution, smaller
// campaigns as better ones.
TEST(ReportRunEnds, ACampaignSetScoredWithALimit) {
    TempDir dir;
    std::vector<std::string> arguments = {"-q", "-t", "1", "-o", dir / "out"};
    for (const char* campaign :
         {"late-minisat", "late-cadical", "minisat-cpulim", "cadical-t1", "cryptominisat-maxtime", "minisat-verb0",
          "cadical-q", "runlim-memout-cadical", "runlim-badalloc-cryptominisat", "crash-cadical", "nostart-cadical",
          "two-answers"})
        arguments.push_back(ends + "/" + campaign);
    const RunResult outcome = runReport(arguments);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"),
              "campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s,unique,"
              "disagreements,wrong\n"
              "late-minisat,6,3,1,2,0,1,0,1,1,6.033318,0.033318,0,0,0\n"
              "late-cadical,6,3,1,2,0,1,0,1,1,6.04,0.04,0,0,0\n"
              "minisat-cpulim,6,3,1,2,0,1,0,1,1,6.036834,0.036834,0,0,0\n"
              "cadical-t1,6,3,1,2,0,1,0,1,1,6.05,0.05,0,0,0\n"
              "cryptominisat-maxtime,6,3,1,2,0,1,0,1,1,6.03,0.03,0,0,0\n"
              "minisat-verb0,6,3,1,2,1,0,0,1,1,,,0,0,0\n"
              "cadical-q,6,3,1,2,1,0,0,1,1,,,0,0,0\n"
              "runlim-memout-cadical,6,3,1,2,0,0,1,1,1,6.04,0.04,0,0,0\n"
              "runlim-badalloc-cryptominisat,6,3,1,2,0,0,1,1,1,6.03,0.03,0,0,0\n"
              "crash-cadical,6,0,0,0,0,0,0,1,5,12,0,0,0,0\n"
              "nostart-cadical,6,0,0,0,0,0,0,2,4,12,0,0,0,0\n"
              "two-answers,6,0,0,0,0,0,0,2,4,12,0,0,0,0\n"
              "VBS,6,3,1,2,0,2,0,1,0,6.03,0.03,0,0,0\n");
    // The late answers: over the limit, whatever they answered.
    const std::string runs = readRunsCsv(dir / "out/runs.csv");
    for (const char* row :
         {"late-minisat,unsat245,minisat,TIMEOUT,2.52072,,13,331176,399401,14302482,result_unsat245.txt,over the 1 s "
          "limit,,,\n",
          "late-cadical,unsat245,cadical sc2021,TIMEOUT,3.02,3.02,8.13,115534,162124,4856009,result_unsat245.txt,over "
          "the 1 s limit,,,\n"})
        EXPECT_NE(runs.find(row), std::string::npos) << row;
    EXPECT_NE(outcome.err.find("quorvex-report: warning: campaign minisat-verb0: 3 solved runs state no time; its "
                               "PAR-2 and time solved are left empty\n"),
              std::string::npos);
    EXPECT_NE(outcome.err.find("quorvex-report: warning: campaign crash-cadical has no log of 5 instances of the 6; "
                               "they count as unsolved\n"),
              std::string::npos);
}

// Real runs stopped from outside (tests/fixtures/report/stops, made by
// make_stop_fixtures.sh): killed by timeout with their output lost or not, on
// a loaded core, stopped early, runlim's unsampled quick runs and a runlim run
// still going. The same ending gives the same status whatever the solver.
TEST(ReportRunEnds, RunsStoppedFromOutside) {
    TempDir dir;
    const std::string stops = std::string(REPORT_FIXTURES_DIR) + "/stops";
    std::vector<std::string> arguments = {"-q", "-t", "2", "-o", dir / "out"};
    const std::vector<std::string> campaigns = {
        "runlim-picosat",       "runlim-running",       "sigterm-early-cadical", "timeout-cadical-load",
        "timeout-cadical",      "timeout-cryptominisat", "timeout-minisat-verb", "timeout-minisat",
        "timeout-picosat-v",    "timeout-picosat"};
    for (const std::string& campaign : campaigns) arguments.push_back(stops + "/" + campaign);
    const RunResult outcome = runReport(arguments);
    EXPECT_EQ(outcome.status, 0);
    // campaign, instance, status, time_s, reason of every run.
    std::string runs;
    for (const auto& row : runsRows(dir / "out/runs.csv"))
        runs += row.at("campaign") + "," + row.at("instance") + "," + row.at("status") + "," + row.at("time_s") + "," +
                row.at("reason") + "\n";
    EXPECT_EQ(runs,
                  "runlim-picosat,php12,TIMEOUT,2.09,runlim: out of time\n"
                  "runlim-picosat,php7,UNSAT,0,\n"
                  "runlim-picosat,sat50,SAT,0,\n"
                  "runlim-picosat,unsat60,UNSAT,0,\n"
                  "runlim-running,php12,UNKNOWN,,unfinished\n"
                  "runlim-running,php7,UNSAT,0.04,\n"
                  "runlim-running,sat50,SAT,0,\n"
                  "sigterm-early-cadical,php12,UNKNOWN,0.5,stopped by signal 15 at 0.5 s\n"
                  "sigterm-early-cadical,php7,UNSAT,0.04,\n"
                  "sigterm-early-cadical,sat50,SAT,0,\n"
                  "timeout-cadical-load,php12,TIMEOUT,1,stopped by signal 15 at the 2 s limit\n"
                  "timeout-cadical-load,php7,UNSAT,0.04,\n"
                  "timeout-cadical-load,sat50,SAT,0,\n"
                  "timeout-cadical,php12,TIMEOUT,1.96,stopped by signal 15 at the 2 s limit\n"
                  "timeout-cadical,php7,UNSAT,0.05,\n"
                  "timeout-cadical,sat50,SAT,0,\n"
                  "timeout-cryptominisat,php12,TIMEOUT,,ended without an answer at the 2 s limit\n"
                  "timeout-cryptominisat,php7,UNSAT,0.05,\n"
                  "timeout-cryptominisat,sat50,SAT,0,\n"
                  "timeout-minisat-verb,php12,TIMEOUT,,ended without an answer at the 2 s limit\n"
                  "timeout-minisat-verb,php7,UNSAT,0.044175,\n"
                  "timeout-minisat-verb,sat50,SAT,0,\n"
                  "timeout-minisat,php12,UNKNOWN,,empty log\n"
                  "timeout-minisat,php7,UNSAT,0.036494,\n"
                  "timeout-minisat,sat50,SAT,0.002882,\n"
                  "timeout-picosat-v,php12,TIMEOUT,,ended without an answer at the 2 s limit\n"
                  "timeout-picosat-v,php7,UNSAT,0,\n"
                  "timeout-picosat-v,sat50,SAT,0,\n"
                  "timeout-picosat,php12,UNKNOWN,,empty log\n"
                  "timeout-picosat,php7,UNSAT,,\n"
                  "timeout-picosat,sat50,SAT,,\n");
    std::string err;
    for (const std::string& campaign : campaigns)
        if (campaign != "runlim-picosat")
            err += "quorvex-report: warning: campaign " + campaign + " has no log of 1 instance of the 4; they count as unsolved\n";
    const auto after = [&err](const std::string& line, const std::string& added) {
        err.insert(err.find(line) + line.size(), added);
    };
    const std::string emptyWarning =
        ": 1 run has an empty log, most likely output lost when the run was killed; to keep it, run the solver under a "
        "wrapper such as runlim or runsolver, or with line-buffered output (stdbuf -oL)\n";
    after("campaign runlim-running has no log of 1 instance of the 4; they count as unsolved\n",
          "quorvex-report: warning: campaign runlim-running: 1 run has not finished: is the campaign still running?\n");
    after("campaign timeout-minisat has no log of 1 instance of the 4; they count as unsolved\n",
          "quorvex-report: warning: campaign timeout-minisat" + emptyWarning);
    after("campaign timeout-picosat has no log of 1 instance of the 4; they count as unsolved\n",
          "quorvex-report: warning: campaign timeout-picosat: 2 solved runs state no time; its PAR-2 and time solved are "
          "left empty\nquorvex-report: warning: campaign timeout-picosat" + emptyWarning);
    EXPECT_EQ(outcome.err, err);
}

// A read that fails part-way is no shorter log: the run is an ERROR, named on
// standard error, and the exit status says a log could not be read.
TEST(ReportRunEnds, ALogWhoseReadFailsIsAnError) {
    TempDir dir;
    std::filesystem::create_directories(dir / "c");
    writeFile(dir / "c/result_ok.txt", "c Solver time: \x1b[38;5;106m0.5\x1b[0m s\ns SATISFIABLE\n");
    // /proc/self/mem opens, and its first read fails with EIO.
    std::filesystem::create_symlink("/proc/self/mem", dir / "c/result_mem.txt");
    const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "c"});
    EXPECT_EQ(outcome.err, "quorvex-report: cannot read " + dir / "c/result_mem.txt" +
                               ": Input/output error\nquorvex-report: 1 log could not be read\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"),
              "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,check,family\n"
              "c,mem,,ERROR,,,,,,,result_mem.txt,read error: Input/output error,,,\n"
              "c,ok,Solver,SAT,0.5,,,,,,result_ok.txt,,,,\n");
}

// An empty log's warning suggests line-buffered output only where the
// campaign's other logs do not already show it: a solver killed without an
// answer whose log still ends with a whole line wrote its output line by line.
// A log cut inside a line (buffered output, killed), a caught signal (the
// handler flushes the buffer) or an answer (so does an exit) shows nothing.
TEST(ReportRunEnds, TheEmptyLogWarningSuggestsStdbufOnlyWhereOutputWasBuffered) {
    const std::string banner = "c CaDiCaL Simplified Satisfiability Solver\nc ---- [ solving ] ----\n";
    const std::string buffered =
        ": 1 run has an empty log, most likely output lost when the run was killed; to keep it, run the solver under a "
        "wrapper such as runlim or runsolver, or with line-buffered output (stdbuf -oL)\n";
    const std::string lined =
        ": 1 run has an empty log, though its other logs keep their output when a run is killed: the solver most likely "
        "wrote nothing; a wrapper such as runlim or runsolver records how a run ends\n";
    struct Case {
        const char* campaign;
        std::string other;  // the campaign's other log
        const std::string& warning;
    };
    const std::vector<Case> cases = {
        {"killed-whole-line", banner + "c     12.5  4711 conflicts\n", lined},
        {"killed-inside-a-line", banner + "c     12.5  47", buffered},
        {"caught-signal", banner + "c caught signal 15 (SIGTERM)\n", buffered},
        {"answered", banner + "s SATISFIABLE\nc total process time since initialization:         0.50    seconds\n",
         buffered},
    };
    TempDir dir;
    std::vector<std::string> arguments = {"-q", "-o", dir / "out"};
    std::string expected;
    for (const Case& c : cases) {
        const std::string folder = dir / c.campaign;
        std::filesystem::create_directories(folder);
        writeFile(folder + "/result_empty.txt", "");
        writeFile(folder + "/result_other.txt", c.other);
        arguments.push_back(folder);
        expected += std::string("quorvex-report: warning: campaign ") + c.campaign + c.warning;
    }
    const RunResult outcome = runReport(arguments);
    EXPECT_EQ(outcome.err, expected);
    EXPECT_EQ(outcome.status, 0);
}
