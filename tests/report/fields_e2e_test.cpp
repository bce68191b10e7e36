// --field NAME=REGEX end to end: the real binary on real logs of a solver the
// report does not read (z3) and of one it does (CaDiCaL), whole tables,
// standard error and exit status; its usage errors; a pattern that would
// backtrack without end; and the same output on one thread as on eight.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "run_report.hpp"

namespace {

const std::string fixtures = REPORT_FIXTURES_DIR;
const std::string z3Logs = fixtures + "/field-z3/z3-dimacs-st";
const std::string runsHeader =
    "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,check,family";
const std::string summaryHeader =
    "campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s,unique,"
    "disagreements,wrong\n";
const std::string tryHelp = "Try 'quorvex-report --help' for more information.\n";
const std::string z3Time = "time_s=:total-time +([0-9.]+)", z3Restarts = "restarts=:sat-restarts +(\\d+)";

}  // namespace

// z3 is read by no format: without --field its solved runs state no time and
// it gets no PAR-2; its statistics' :total-time scores it.
TEST(FieldsEndToEnd, AnUnknownSolverIsScoredByItsFields) {
    TempDir dir;
    const RunResult outcome = runReport({"-q", "-o", dir / "out", "-t", "3", "--field", z3Time, "--field", z3Restarts, z3Logs});
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"),
              runsHeader + ",restarts\n"
                           "z3-dimacs-st,malformed,,SAT,0,,,,,,result_malformed.txt,,,,,\n"
                           "z3-dimacs-st,php-7,,UNSAT,0.02,,,,,,result_php-7.txt,,,,,37\n"
                           "z3-dimacs-st,php-9,,UNSAT,0.55,,,,,,result_php-9.txt,,,,,1795\n"
                           "z3-dimacs-st,rand3-n200-s1,,SAT,0.01,,,,,,result_rand3-n200-s1.txt,,,,,56\n"
                           "z3-dimacs-st,trivial-sat,,SAT,0,,,,,,result_trivial-sat.txt,,,,,\n");
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"), summaryHeader +
                                                     "z3-dimacs-st,5,5,3,2,0,0,0,0,0,0.58,0.58,5,0,0\n"
                                                     "VBS,5,5,3,2,0,0,0,0,0,0.58,0.58,5,0,0\n");
    // The page's instances table gets the column, its values given once.
    const std::string page = readFile(dir / "out/index.html");
    EXPECT_NE(page.find("\"fields\":[{\"name\":\"restarts\",\"runs\":[[0,1,1,1,2,1,3,1,0,1]],"
                        "\"values\":[\"\",\"37\",\"1795\",\"56\"]}]"),
              std::string::npos);

    const RunResult untimed = runReport({"-q", "-o", dir / "plain", "-t", "3", z3Logs});
    EXPECT_EQ(untimed.status, 0);
    EXPECT_EQ(readSummaryCsv(dir / "plain/summary.csv"), summaryHeader +
                                                       "z3-dimacs-st,5,5,3,2,0,0,0,0,0,,,5,0,0\n"
                                                       "VBS,5,5,3,2,0,0,0,0,0,,,5,0,0\n");
}

// A format's own time wins over a time_s field (here CaDiCaL's parse time),
// and a field reads a statistics line the format does not.
TEST(FieldsEndToEnd, AKnownSolverKeepsItsOwnTime) {
    TempDir dir;
    const RunResult outcome =
        runReport({"-q", "-o", dir / "out", "-t", "3", "--field", "time_s=parsed [0-9]+ clauses in ([0-9.]+) seconds",
                   "--field", "restarts=^c restarts: +([0-9]+)", fixtures + "/field/cadical-2.2.0"});
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"),
              runsHeader + ",restarts\n"
                           "cadical-2.2.0,malformed,cadical 2.2.0,ERROR,,,,,,,result_malformed.txt,parse error,,,,\n"
                           "cadical-2.2.0,php-10,cadical 2.2.0,TIMEOUT,1.88,3,12.77,263328,305026,3889622,"
                           "result_php-10.txt,stopped by signal 15 at the 3 s limit,,,,8429\n"
                           "cadical-2.2.0,php-8,cadical 2.2.0,UNSAT,0.27,0.73,5.31,50779,57818,595703,result_php-8.txt,,,,,"
                           "1234\n"
                           "cadical-2.2.0,rand3-n250-s1,cadical 2.2.0,SAT,0.62,1.25,7.93,45020,64845,1915137,"
                           "result_rand3-n250-s1.txt,,,,,1142\n");
}

TEST(FieldsEndToEnd, UsageErrors) {
    TempDir dir;
    std::filesystem::create_directories(dir / "c");
    struct Case {
        std::vector<std::string> fields;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"restarts"}, "invalid field 'restarts': NAME=REGEX is needed"},
        {{"=x(1)"}, "invalid field name '': a plain identifier is needed (letters, digits, '_', not a digit first)"},
        {{"1st=x(1)"}, "invalid field name '1st': a plain identifier is needed (letters, digits, '_', not a digit first)"},
        {{"my-field=x(1)"},
         "invalid field name 'my-field': a plain identifier is needed (letters, digits, '_', not a digit first)"},
        {{"status=x(1)"}, "invalid field name 'status': runs.csv has a column of that name"},
        {{"family=x(1)"}, "invalid field name 'family': runs.csv has a column of that name"},
        {{"a=x(1)", "a=y(2)"}, "the field 'a' is given twice"},
        {{"time_s=x(1)", "time_s=y(2)"}, "the field 'time_s' is given twice"},
        {{"a=x(1"}, "invalid pattern 'x(1' of field 'a': missing closing parenthesis at offset 3"},
        {{"a=[0-9"}, "invalid pattern '[0-9' of field 'a': missing terminating ] for character class at offset 4"},
        {{"a=time: [0-9.]+"}, "invalid pattern 'time: [0-9.]+' of field 'a': exactly one capture group is needed, it has 0"},
        {{"a=(\\d+) of (\\d+)"},
         "invalid pattern '(\\d+) of (\\d+)' of field 'a': exactly one capture group is needed, it has 2"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"-o", dir / "out"};
        for (const std::string& field : c.fields) arguments.insert(arguments.end(), {"--field", field});
        arguments.push_back(dir / "c");
        const RunResult outcome = runReport(arguments);
        EXPECT_EQ(outcome.err, "quorvex-report: " + c.message + "\n" + tryHelp) << c.message;
        EXPECT_EQ(outcome.out, "") << c.message;
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_FALSE(std::filesystem::exists(dir / "out")) << c.message;
    }
}

// A pattern that backtracks without end on a long line stops at its limit:
// the line counts as no match, one warning counts such lines, and the run
// takes no time to speak of. (A made log: the line is the point, not a solver.)
TEST(FieldsEndToEnd, APatternThatBacktracksStopsAtItsLimit) {
    TempDir dir;
    std::filesystem::create_directories(dir / "c");
    const std::string line = std::string(200000, 'a') + "!\n";
    writeFile(dir / "c/result_x.txt", line + "c aaa\n" + line + "s SATISFIABLE\n");
    const auto start = std::chrono::steady_clock::now();
    const RunResult outcome = runReport({"-q", "-o", dir / "out", "--field", "run=(a+)+$", "--field", "time_s=c (a+)$", dir / "c"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err,
              "quorvex-report: warning: the pattern of field 'run' hit its match limit on 2 lines, read as no match\n"
              "quorvex-report: warning: campaign c: 1 solved run states no time; its PAR-2 and time solved are left empty\n"
              "quorvex-report: warning: VBS: 1 instance is solved only by runs that state no time; its PAR-2 and time "
              "solved are left empty\n");
    // "c aaa" matches both: the first field's value, and a time that is no number stays empty.
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), runsHeader + ",run\nc,x,,SAT,,,,,,,result_x.txt,,,,,aaa\n");
}

// Many logs read on eight threads give what one thread gives, limit counts and all.
TEST(FieldsEndToEnd, EightThreadsGiveWhatOneGives) {
    TempDir dir;
    std::vector<std::string> campaigns;
    for (const auto& entry : std::filesystem::directory_iterator(fixtures + "/field"))
        if (entry.is_directory()) campaigns.push_back(entry.path().string());
    std::sort(campaigns.begin(), campaigns.end());
    campaigns.push_back(z3Logs);
    const std::vector<std::string> fields = {"--field", "mb=([0-9.]+) MB",         "--field", z3Time,
                                             "--field", "wall_s=real time : ([0-9.]+)", "--field", "any=(a+)+$",
                                             "--field", "last=^(.*)$"};
    std::string first;
    for (const char* jobs : {"1", "8"}) {
        std::vector<std::string> arguments = {"-q", "-j", jobs, "-t", "3", "-o", dir / (std::string("out") + jobs)};
        arguments.insert(arguments.end(), fields.begin(), fields.end());
        arguments.insert(arguments.end(), campaigns.begin(), campaigns.end());
        const RunResult outcome = runReport(arguments);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        const std::string out = dir / (std::string("out") + jobs);
        const std::string all = outcome.err + readRunsCsv(out + "/runs.csv") + readSummaryCsv(out + "/summary.csv");
        if (first.empty())
            first = all;
        else
            EXPECT_EQ(all, first);
    }
    EXPECT_NE(first.find(runsHeader + ",mb,any,last\n"), std::string::npos);
}
