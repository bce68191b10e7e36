// --clock cpu|wall on real runlim logs of cryptominisat5 with four threads
// and with one (tests/fixtures/report/clock): the same campaigns scored on
// CPU time and on wall time, a run over one clock's limit and under the
// other's, a run without the chosen clock's time, the warning of a campaign
// that looks parallel, and the option's usage errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_report.hpp"

namespace fs = std::filesystem;

namespace {

const std::string clockLogs = REPORT_FIXTURES_DIR "/clock";
const std::string tryHelp = "Try 'quorvex-report --help' for more information.\n";

const std::string summaryHeader =
    "campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s,unique,"
    "disagreements,wrong\n";
const std::string rankingHeader =
    "rank,campaign,solved,solved_low,solved_high,par2_mean_s,par2_low_s,par2_high_s,rank_low,rank_high,first_share,"
    "diff_s,diff_low_s,diff_high_s,wilcoxon_p,mcnemar_p,distinguishable,sat_solved,sat_par2_mean_s,unsat_solved,"
    "unsat_par2_mean_s\n";
const std::string runsHeader =
    "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,check,"
    "family\n";

const std::string parallelT4 =
    "quorvex-report: warning: campaign cms-t4 looks parallel: 2 of 2 answered runs of 1 s CPU time or more used more "
    "than 1.5x their wall time in CPU time; --clock wall scores wall time\n";

// The times of every run, which the clock must leave as they are in runs.csv.
std::vector<std::string> timesOf(const std::string& path) {
    std::vector<std::string> times;
    for (const auto& row : runsRows(path))
        times.push_back(row.at("campaign") + " " + row.at("instance") + " " + row.at("time_s") + " " + row.at("wall_s"));
    return times;
}

}  // namespace

// cms-t4 (four threads, held to 3 s of wall time by runlim) against
// cms-t1-shared (one thread, two runs to a processor, held to 3 s of CPU
// time), -t 3. On CPU time the four-thread run of rand3-n250-s2 (9.98 s CPU,
// 2.93 s wall) is over the limit; on wall time it solves, and the
// single-threaded php-8 (1.27 s CPU, 3.45 s wall) and rand3-n250-s1 (1.61 s,
// 4.25 s) are over it instead. PAR-2 sums: cms-t4 on CPU 1.55 + 0.01 + 0.78 +
// 0.79 + 0.38 + 0 + 3 x 6; on wall 0.46 + 0.75 + 1 + 1.27 + 0.39 + 2.93 + 0.74
// + 2 x 6; cms-t1-shared on wall 0.06 + 0.94 + 0.05 + 6 x 6. The VBS takes
// each instance's least time on the clock scored.
TEST(ReportClock, TheSameCampaignsScoredOnCpuAndOnWallTime) {
    struct Case {
        std::vector<std::string> clock;
        std::string summary, ranking, pairs, err, scored, axis, paperNote;
    };
    const std::string cpuSummary = summaryHeader +
                                   "cms-t4,9,6,4,2,0,3,0,0,0,21.51,3.51,1,0,0\n"
                                   "cms-t1-shared,9,5,3,2,0,4,0,0,0,27.27,3.27,0,0,0\n"
                                   "VBS,9,6,4,2,0,3,0,0,0,20.83,2.83,1,0,0\n";
    const std::string cpuRanking = rankingHeader +
                                   "1,cms-t4,6,,,2.39,,,,,,0,,,,,,4,0.4875,2,0.78\n"
                                   "2,cms-t1-shared,5,,,3.03,,,,,,0.64,,,0.4652088184521418,1,,3,1.9975,2,0.64\n";
    const std::string cpuPairs =
        "a,b,both,only_a,only_b,a_faster,b_faster,wilcoxon_p\ncms-t4,cms-t1-shared,5,1,0,1,2,0.4652088184521418\n";
    const Case cpu{{}, cpuSummary, cpuRanking, cpuPairs, parallelT4, "scored on CPU time", "set ylabel 'CPU time (s)'",
                   "Rank by mean PAR-2 (s of CPU time, one decimal)"};
    Case cpuGiven = cpu;
    cpuGiven.clock = {"--clock", "cpu"};
    const Case wall{{"--clock=wall"},
                    summaryHeader +
                        "cms-t4,9,7,4,3,0,2,0,0,0,19.54,7.54,4,0,0\n"
                        "cms-t1-shared,9,3,2,1,0,6,0,0,0,37.05,1.05,0,0,0\n"
                        "VBS,9,7,4,3,0,2,0,0,0,18.1,6.1,4,0,0\n",
                    rankingHeader +
                        "1,cms-t4,7,,,2.171111,,,,,,0,,,,,,4,0.85,3,1.38\n"
                        "2,cms-t1-shared,3,,,4.116667,,,,,,1.945556,,,0.1755233508120549,0.125,,2,3.2475,1,4.02\n",
                    "a,b,both,only_a,only_b,a_faster,b_faster,wilcoxon_p\n"
                    "cms-t4,cms-t1-shared,3,4,0,0,2,0.1755233508120549\n",
                    "",
                    "scored on wall time",
                    "set ylabel 'wall time (s)'",
                    "Rank by mean PAR-2 (s of wall time, one decimal)"};
    TempDir dir;
    std::vector<std::string> cpuTimes;
    for (const Case& c : {cpu, cpuGiven, wall}) {
        std::vector<std::string> arguments = {"-q", "-t", "3", "--resamples", "0", "-o", dir / "out"};
        arguments.insert(arguments.end(), c.clock.begin(), c.clock.end());
        arguments.insert(arguments.end(), {clockLogs + "/cms-t4", clockLogs + "/cms-t1-shared"});
        const std::string name = c.clock.empty() ? "default" : c.clock.back();
        const RunResult outcome = runReport(arguments);
        EXPECT_EQ(outcome.status, 0) << name;
        EXPECT_EQ(outcome.out, "") << name;
        EXPECT_EQ(outcome.err, c.err) << name;
        EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"), c.summary) << name;
        EXPECT_EQ(readRankingCsv(dir / "out/ranking.csv"), c.ranking) << name;
        EXPECT_EQ(readFile(dir / "out/pairs.csv"), c.pairs) << name;
        // runs.csv has the same columns and times on either clock.
        const std::string runs = readRunsCsv(dir / "out/runs.csv");
        EXPECT_TRUE(runs.starts_with(runsHeader)) << name;
        if (cpuTimes.empty()) cpuTimes = timesOf(dir / "out/runs.csv");
        EXPECT_EQ(timesOf(dir / "out/runs.csv"), cpuTimes) << name;
        EXPECT_EQ(cpuTimes.size(), 18u);
        // The page, the paper tables and the plots name the clock.
        const std::string page = readFile(dir / "out/index.html");
        EXPECT_NE(page.find(c.scored), std::string::npos) << name;
        // Its charts and table draw the times its data holds, on the clock it names.
        const std::string clock = c.scored.substr(std::string("scored on ").size());
        EXPECT_NE(page.find("\"clock\":\"" + clock + "\""), std::string::npos) << name;
        EXPECT_NE(readFile(dir / "out/summary.md").find(c.paperNote), std::string::npos) << name;
        if (fileExists(dir / "out/cactus.gp")) {
            EXPECT_NE(readFile(dir / "out/cactus.gp").find(c.axis), std::string::npos) << name;
        }
        fs::remove_all(dir / "out");
    }
}

// A run is TIMEOUT over the limit on the clock scored only: php-8 of
// cms-t1-shared waited for its processor past 3 s of wall time in 1.27 s of
// CPU time; rand3-n250-s2 of cms-t4 used 9.98 s of CPU time in 2.93 s.
TEST(ReportClock, ARunOverTheLimitOnOneClockOnlyIsTimeoutOnThatClockOnly) {
    struct Case {
        std::string folder, log, clock, row;
    };
    const std::string php8 = "c,php-8,cryptominisat 5.11.4,";
    const std::string php8Facts = ",1.27,3.45,11.9,28471,33286,388000,result_php-8.txt,";
    const std::string n250 = "c,rand3-n250-s2,cryptominisat 5.11.4,";
    const std::string n250Facts = ",9.98,2.93,53.1,74859,87452,1038000,result_rand3-n250-s2.txt,";
    const std::vector<Case> cases = {
        {"cms-t1-shared", "result_php-8.txt", "cpu", php8 + "UNSAT" + php8Facts + ",,,\n"},
        {"cms-t1-shared", "result_php-8.txt", "wall", php8 + "TIMEOUT" + php8Facts + "over the 3 s limit,,,\n"},
        {"cms-t4", "result_rand3-n250-s2.txt", "cpu", n250 + "TIMEOUT" + n250Facts + "over the 3 s limit,,,\n"},
        {"cms-t4", "result_rand3-n250-s2.txt", "wall", n250 + "UNSAT" + n250Facts + ",,,\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directory(dir / "c");
        copyFiles(clockLogs + "/" + c.folder, {c.log}, dir / "c");
        const RunResult outcome = runReport({"-q", "-t", "3", "--clock", c.clock, "-o", dir / "out", dir / "c"});
        EXPECT_EQ(outcome.status, 0) << c.log << " " << c.clock << ": " << outcome.err;
        EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), runsHeader + c.row) << c.log << " " << c.clock;
    }
}

// A solved run that does not state the chosen clock's time is untimed: real
// minisat logs state a CPU time and no wall time, so on wall time their PAR-2
// and time solved are empty and said to be, never taken from the CPU time.
TEST(ReportClock, ARunWithoutTheChosenClocksTimeIsUntimedOnIt) {
    const std::string emptyLog =
        "quorvex-report: warning: campaign minisat: 1 run has an empty log, most likely output lost when the run was "
        "killed; to keep it, run the solver under a wrapper such as runlim or runsolver, or with line-buffered output "
        "(stdbuf -oL)\n";
    struct Case {
        std::string clock, summary, err;
    };
    const std::vector<Case> cases = {
        {"cpu",
         summaryHeader + "minisat,5,3,1,2,1,0,0,1,0,8.044203,0.044203,3,0,0\nVBS,5,3,1,2,1,0,0,1,0,8.044203,0.044203,3,0,0\n",
         emptyLog},
        {"wall", summaryHeader + "minisat,5,3,1,2,1,0,0,1,0,,,3,0,0\nVBS,5,3,1,2,1,0,0,1,0,,,3,0,0\n",
         "quorvex-report: warning: campaign minisat: 3 solved runs state no wall time; its PAR-2 and time solved are "
         "left empty\n" +
             emptyLog +
             "quorvex-report: warning: VBS: 3 instances are solved only by runs that state no wall time; its PAR-2 and "
             "time solved are left empty\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const RunResult outcome = runReport(
            {"-q", "-t", "2", "--resamples", "0", "--clock", c.clock, "-o", dir / "out", REPORT_FIXTURES_DIR "/minisat"});
        EXPECT_EQ(outcome.status, 0) << c.clock;
        EXPECT_EQ(outcome.err, c.err) << c.clock;
        EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"), c.summary) << c.clock;
    }
}

// The warning of a campaign that looks parallel, on campaigns made of real
// logs (each copied under a name of its own). The answered runs of 1 s CPU
// time or more and their CPU / wall ratio: t4-php-8 3.37, t4-n250-s2 3.41,
// t2-php-8 1.82, t2-n225 1.06, t1-php-8 0.37; t2-n200 has 1.55 in 0.79 s of
// CPU time, below the floor; t4-php-9 answered nothing (10.38 s in 3.08 s).
TEST(ReportClock, ACampaignIsWarnedOfAsParallelWhenMostAnsweredRunsAre) {
    struct Log {
        const char* name;
        const char* folder;
        const char* file;
    };
    const std::vector<Log> logs = {
        {"t4-php-8", "cms-t4", "result_php-8.txt"},          {"t4-n250-s2", "cms-t4", "result_rand3-n250-s2.txt"},
        {"t2-php-8", "cms-t2", "result_php-8.txt"},          {"t2-n225", "cms-t2", "result_rand3-n225-s1.txt"},
        {"t1-php-8", "cms-t1-shared", "result_php-8.txt"},   {"t2-n200", "cms-t2", "result_rand3-n200-s3.txt"},
        {"t4-php-9", "cms-t4", "result_php-9.txt"},
    };
    const auto warning = [](const std::string& counts) {
        return "quorvex-report: warning: campaign c looks parallel: " + counts +
               " of 1 s CPU time or more used more than 1.5x their wall time in CPU time; --clock wall scores wall time\n";
    };
    struct Case {
        const char* what;
        std::vector<std::string> logs;
        std::string clock, err;
    };
    const std::vector<Case> cases = {
        {"over 1.5x", {"t2-php-8"}, "cpu", warning("1 of 1 answered run")},
        {"under 1.5x", {"t2-n225"}, "cpu", ""},
        {"most: 2 of 3", {"t4-php-8", "t4-n250-s2", "t1-php-8"}, "cpu", warning("2 of 3 answered runs")},
        {"half is not most: 1 of 2", {"t4-php-8", "t1-php-8"}, "cpu", ""},
        {"half is not most: 2 of 4", {"t4-php-8", "t4-n250-s2", "t2-n225", "t1-php-8"}, "cpu", ""},
        {"most: 3 of 5", {"t4-php-8", "t4-n250-s2", "t2-php-8", "t2-n225", "t1-php-8"}, "cpu", warning("3 of 5 answered runs")},
        {"below the floor", {"t2-n200"}, "cpu", ""},
        {"below the floor, not counted", {"t2-n200", "t2-php-8", "t1-php-8"}, "cpu", ""},
        {"no answer, not counted", {"t4-php-9", "t1-php-8"}, "cpu", ""},
        {"no answer, not counted either way", {"t4-php-9", "t2-php-8"}, "cpu", warning("1 of 1 answered run")},
        {"on wall time", {"t4-php-8", "t4-n250-s2", "t1-php-8"}, "wall", ""},
        {"on wall time, all parallel", {"t4-php-8", "t4-n250-s2"}, "wall", ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directory(dir / "c");
        for (const std::string& name : c.logs)
            for (const Log& log : logs)
                if (name == log.name)
                    fs::copy_file(clockLogs + "/" + log.folder + "/" + log.file, dir / ("c/result_" + name + ".txt"));
        ASSERT_EQ(listDirectory(dir / "c").size(), c.logs.size()) << c.what;
        const RunResult outcome = runReport({"-q", "-t", "3", "--clock", c.clock, "-o", dir / "out", dir / "c"});
        EXPECT_EQ(outcome.status, 0) << c.what;
        EXPECT_EQ(outcome.err, c.err) << c.what;
    }
    // A whole campaign: its four-thread runs of rand3-n250-s2 and php-8 are the two of 1 s CPU time or more.
    TempDir dir;
    const RunResult whole = runReport({"-q", "-t", "3", "-o", dir / "out", clockLogs + "/cms-t4"});
    EXPECT_EQ(whole.err, parallelT4);
    const RunResult seconds = runReport({"-q", "-t", "3", "-o", dir / "out", clockLogs + "/cms-t2", clockLogs + "/cms-t1-shared"});
    EXPECT_EQ(seconds.err, "");
}

TEST(ReportClock, AClockOtherThanCpuOrWallIsAUsageError) {
    TempDir dir;
    fs::create_directory(dir / "c");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--clock", "bogus", dir / "c"}, "invalid clock 'bogus': cpu or wall is needed"},
        {{"--clock=WALL", dir / "c"}, "invalid clock 'WALL': cpu or wall is needed"},
        {{"--clock=", dir / "c"}, "invalid clock '': cpu or wall is needed"},
        {{"--clock", "cpu,wall", dir / "c"}, "invalid clock 'cpu,wall': cpu or wall is needed"},
        {{dir / "c", "--clock"}, "option '--clock' needs an argument"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), {"-o", dir / "out"});
        const RunResult outcome = runReport(arguments);
        EXPECT_EQ(outcome.err, "quorvex-report: " + c.message + "\n" + tryHelp) << c.message;
        EXPECT_EQ(outcome.out, "") << c.message;
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_FALSE(fs::exists(dir / "out")) << c.message;
    }
}

// A results table names no clock: its values are taken to be of the one
// scored, and stand in that clock's column of runs.csv.
TEST(ReportClock, AResultsTablesTimesAreOfTheClockScored) {
    TempDir dir;
    writeFile(dir / "wide.csv", "instance,a\np,1.5\nq,7\n");
    struct Case {
        std::string clock, runs;
    };
    const std::vector<Case> cases = {
        {"cpu", runsHeader + "a,p,a,SOLVED,1.5,,,,,,,,,,\na,q,a,TIMEOUT,,,,,,,,wide.csv: out of time,,,\n"},
        {"wall", runsHeader + "a,p,a,SOLVED,,1.5,,,,,,,,,\na,q,a,TIMEOUT,,,,,,,,wide.csv: out of time,,,\n"},
    };
    for (const Case& c : cases) {
        const RunResult outcome =
            runReport({"-q", "-t", "5", "--resamples", "0", "--clock", c.clock, "-o", dir / "out", dir / "wide.csv"});
        EXPECT_EQ(outcome.status, 0) << c.clock << ": " << outcome.err;
        EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), c.runs) << c.clock;
        EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"),
                  summaryHeader + "a,2,1,0,0,0,1,0,0,0,11.5,1.5,1,0,0\nVBS,2,1,0,0,0,1,0,0,0,11.5,1.5,1,0,0\n")
            << c.clock;
    }
}

// An earlier report's runs.csv, read again on the clock it was made on, gives
// the same report: its runs over the limit are over it again on that clock.
TEST(ReportClock, ARunsCsvReadAgainOnItsClockGivesTheSameReport) {
    TempDir dir;
    for (const char* clock : {"cpu", "wall"}) {
        const std::vector<std::string> common = {"-q", "-t", "3", "--resamples", "0", "--clock", clock};
        std::vector<std::string> first = common;
        first.insert(first.end(), {"-o", dir / "first", clockLogs + "/cms-t4", clockLogs + "/cms-t1-shared"});
        ASSERT_EQ(runReport(first).status, 0) << clock;
        std::vector<std::string> again = common;
        again.insert(again.end(), {"-o", dir / "again", dir / "first/runs.csv"});
        const RunResult outcome = runReport(again);
        EXPECT_EQ(outcome.status, 0) << clock << ": " << outcome.err;
        for (const char* file : {"runs.csv", "summary.csv", "ranking.csv", "pairs.csv"})
            EXPECT_EQ(readFile(dir / "again/" + file), readFile(dir / "first/" + file)) << clock << " " << file;
        fs::remove_all(dir / "first");
        fs::remove_all(dir / "again");
    }
}

// The field's parallel solvers (four threads each, under timeout 3), whose
// logs state a wall time of their own: every solved run is timed on either
// clock, and wall time costs them what their threads ran ahead.
TEST(ReportClock, TheFieldsParallelSolversAreScoredOnEitherClock) {
    const struct Case {
        const char* folder;
        const char* cpu;   // summary.csv's row of the campaign, --clock cpu
        const char* wall;  // and --clock wall
    } cases[] = {
        {"glucose-syrup-t4", "5,2,1,1,2,0,0,1,0,18.960173,0.960173,2,0,0", "5,2,1,1,2,0,0,1,0,19.21092,1.21092,2,0,0"},
        {"plingeling-t4", "4,2,1,1,0,1,0,1,0,12.9,0.9,2,0,0", "4,2,1,1,0,1,0,1,0,13.4,1.4,2,0,0"},
        {"treengeling-t4", "4,2,1,1,0,1,0,1,0,12.89,0.89,2,0,0", "4,2,1,1,0,1,0,1,0,13.07,1.07,2,0,0"},
        {"gimsatul-t4", "4,2,1,1,0,1,0,1,0,14.11,2.11,2,0,0", "4,2,1,1,0,1,0,1,0,14.67,2.67,2,0,0"},
        // painless states no wall time when it does not answer: on wall time such a run is at the limit.
        {"painless-t4", "5,3,2,1,2,0,0,0,0,12.996367,0.996367,3,0,0", "5,3,2,1,0,2,0,0,0,13.934002,1.934002,3,0,0"},
    };
    for (const Case& c : cases) {
        for (const char* clock : {"cpu", "wall"}) {
            TempDir dir;
            const RunResult outcome = runReport(
                {"-q", "-t", "3", "--clock", clock, "-o", dir / "out", REPORT_FIXTURES_DIR "/field/" + std::string(c.folder)});
            ASSERT_EQ(outcome.status, 0) << c.folder << " " << clock << ": " << outcome.err;
            const std::string row = std::string(c.folder) + "," + (clock == std::string("cpu") ? c.cpu : c.wall) + "\n";
            const std::string summary = readSummaryCsv(dir / "out/summary.csv");
            EXPECT_EQ(summary.substr(0, summary.find("\nVBS,") + 1), summaryHeader + row) << c.folder << " " << clock;
        }
    }
}
