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
#include "report_support.hpp"
#include "rules.hpp"

namespace {

const std::string ends = std::string(REPORT_FIXTURES_DIR) + "/ends";

std::string statusAndReason(const std::string& path) {
    LogReader reader;
    LogFile file;
    EXPECT_TRUE(file.open(path)) << path;
    Run run;
    readRun(reader, file, run);
    judgeRun(run, std::nullopt);
    return std::string(statusName(run.status)) + "," + run.reason;
}

}  // namespace

// What each log alone tells, without -t: the limits are the ones the logs print.
TEST(ReportRunEnds, EachRealEndGetsItsStatusAndReason) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"cadical-t1/result_php12.txt", "TIMEOUT,solver limit 1 s"},  // "setting time limit to 1 seconds", "c UNKNOWN"
        {"cadical-t1/result_bad-header.txt", "ERROR,parse error"},   // the limit line, then the parse error
        {"cryptominisat-maxtime/result_php12.txt", "TIMEOUT,solver limit 1 s"},  // echoed "--maxtime 1"
        {"minisat-cpulim/result_php12.txt", "UNKNOWN,"},  // INDETERMINATE; minisat never states its -cpu-lim
        {"minisat-verb0/result_sat50.txt", "SAT,"},       // no time at all
        {"cadical-q/result_php12.txt", "UNKNOWN,no answer"},  // "c UNKNOWN" is a comment, not an answer line
        {"runlim-memout-cadical/result_php12.txt", "MEMOUT,runlim: out of memory"},
        {"runlim-memout-minisat/result_php12.txt", "MEMOUT,runlim: out of memory"},
        {"runlim-badalloc-cadical/result_php12.txt", "MEMOUT,std::bad_alloc, signal 6"},
        {"runlim-badalloc-cryptominisat/result_php12.txt", "MEMOUT,std::bad_alloc, signal 6"},
        {"ulimit-badalloc-cadical/result_php12.txt", "MEMOUT,std::bad_alloc, signal 6"},
        {"runlim-nomem-minisat/result_sat50.txt", "UNKNOWN,"},  // minisat's INDETERMINATE when memory fails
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
    ScratchDir dir;
    std::vector<std::string> arguments = {"-q", "-t", "1", "-o", dir / "out"};
    for (const char* campaign :
         {"late-minisat", "late-cadical", "minisat-cpulim", "cadical-t1", "cryptominisat-maxtime", "minisat-verb0",
          "cadical-q", "runlim-memout-cadical", "runlim-badalloc-cryptominisat", "crash-cadical", "nostart-cadical",
          "two-answers"})
        arguments.push_back(ends + "/" + campaign);
    const Outcome outcome = runReportBinary(arguments);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(fileText(dir / "out/summary.csv"),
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
    const std::string runs = fileText(dir / "out/runs.csv");
    for (const char* row :
         {"late-minisat,unsat245,minisat,TIMEOUT,2.52072,,13,331176,399401,14302482,result_unsat245.txt,over the 1 s "
          "limit,,\n",
          "late-cadical,unsat245,cadical sc2021,TIMEOUT,3.02,3.02,8.13,115534,162124,4856009,result_unsat245.txt,over "
          "the 1 s limit,,\n"})
        EXPECT_NE(runs.find(row), std::string::npos) << row;
    EXPECT_NE(outcome.err.find("quorvex-report: warning: campaign minisat-verb0: 3 solved runs state no time; its "
                               "PAR-2 and time solved are left empty\n"),
              std::string::npos);
    EXPECT_NE(outcome.err.find("quorvex-report: warning: campaign crash-cadical has no log of 5 instances of the 6; "
                               "they count as unsolved\n"),
              std::string::npos);
}

// A read that fails part-way is no shorter log: the run is an ERROR, named on
// standard error, and the exit status says a log could not be read.
TEST(ReportRunEnds, ALogWhoseReadFailsIsAnError) {
    ScratchDir dir;
    std::filesystem::create_directories(dir / "c");
    putFile(dir / "c/result_ok.txt", "c Solver time: \x1b[38;5;106m0.5\x1b[0m s\ns SATISFIABLE\n");
    // /proc/self/mem opens, and its first read fails with EIO.
    std::filesystem::create_symlink("/proc/self/mem", dir / "c/result_mem.txt");
    const Outcome outcome = runReportBinary({"-q", "-o", dir / "out", dir / "c"});
    EXPECT_EQ(outcome.err, "quorvex-report: cannot read " + dir / "c/result_mem.txt" +
                               ": Input/output error\nquorvex-report: 1 log could not be read\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(fileText(dir / "out/runs.csv"),
              "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,check\n"
              "c,mem,,ERROR,,,,,,,result_mem.txt,read error: Input/output error,,\n"
              "c,ok,Solver,SAT,0.5,,,,,,result_ok.txt,,,\n");
}
