// Names end to end: a name is its bytes. Logs whose names are not UTF-8 are
// instances of their own, shown escaped ("a\xFE") in every table and read
// back to the same bytes from runs.csv; names holding control characters
// reach standard error escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_report.hpp"

namespace {

namespace fs = std::filesystem;

const std::string runsHeader =
    "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,check,family\n";
const std::string instancesHeader = "instance,hash,variables,clauses,family,expected,formula,problem\n";
const std::string summaryHeader =
    "campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s,unique,"
    "disagreements,wrong\n";
// Logs that state their time, so that no warning is about untimed runs.
const std::string timedSat = "c Solver time: \x1b[38;5;106m0.5\x1b[0m s\ns SATISFIABLE\nv 1 0\n";
const std::string timedUnsat = "c Solver time: \x1b[38;5;106m1.5\x1b[0m s\ns UNSATISFIABLE\n";

}  // namespace

// Two logs whose names differ in a byte that is no UTF-8 are two instances,
// each matched to its own formula, shown by its bytes; a backslash in a name
// that would read as such an escape is shown escaped itself.
TEST(ReportNames, LogsNamedByBytesThatAreNotUtf8AreInstancesOfTheirOwn) {
    TempDir dir;
    fs::create_directories(dir / "d/fam\xe9");
    fs::create_directories(dir / "f");
    writeFile(dir / "d/result_a\xfe.txt", timedSat);
    writeFile(dir / "d/result_a\xff.txt", timedUnsat);
    writeFile(dir / "d/fam\xe9/result_b\\x41.txt", timedUnsat);
    writeFile(dir / "f/a\xfe.cnf", "p cnf 1 1\n1 0\n");
    writeFile(dir / "f/a\xff.cnf", "p cnf 1 2\n1 0\n-1 0\n");
    const RunResult outcome = runReport({"-q", "-o", dir / "out", "--cnf", dir / "f", "c\xfe=" + dir / "d"});
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    const std::string runs = runsHeader +
                             "c\\xFE,b\\x5Cx41,Solver,UNSAT,1.5,,,,,,fam\\xE9/result_b\\x5Cx41.txt,,,,fam\\xE9\n"
                             "c\\xFE,a\\xFE,Solver,SAT,0.5,,,,,,result_a\\xFE.txt,,VERIFIED,ok,\n"
                             "c\\xFE,a\\xFF,Solver,UNSAT,1.5,,,,,,result_a\\xFF.txt,,,,\n";
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), runs);
    EXPECT_EQ(readInstancesCsv(dir / "out/instances.csv"),
              instancesHeader + "a\\xFE,a451306aa6a2be8fd7cd44dc5f9511ae,1,1,,SAT," + dir / "f/a\\xFE.cnf,\n" +
                  "a\\xFF,673c3d2399f86574afca269499120ad5,1,2,,," + dir / "f/a\\xFF.cnf,\n" +
                  "b\\x5Cx41,,,,fam\\xE9,,,no formula found\n");
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"),
              summaryHeader + "c\\xFE,3,3,1,2,0,0,0,0,0,,3.5,3,0,0\nVBS,3,3,1,2,0,0,0,0,0,,3.5,3,0,0\n");
    for (const std::string& name : listDirectory(dir / "out"))
        EXPECT_TRUE(wellFormedUtf8(readFile(dir / "out/" + name))) << name;

    // Read back, runs.csv gives the same bytes: the same table again.
    const RunResult again = runReport({"-q", "-o", dir / "again", dir / "out/runs.csv"});
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(readRunsCsv(dir / "again/runs.csv"), runs);
    EXPECT_EQ(readSummaryCsv(dir / "again/summary.csv"), readSummaryCsv(dir / "out/summary.csv"));
}

// A runs.csv cell that is not UTF-8 keeps its bytes (and is shown escaped);
// a cell shown escaped by the report is those bytes; only the escapes the
// report writes are read back, so ASCII written "\x41" stays as it is.
TEST(ReportNames, RunsCsvCellsKeepTheirBytes) {
    TempDir dir;
    writeFile(dir / "runs.csv", runsHeader +
                                    "c\xfe,x\xfe,s\xff,SAT,1,,,,,,x\xfe.txt,,,,f\xfe\n"
                                    "c\\xFE,x\\xFE,s\\xFF,SAT,2,,,,,,x\\xFE.txt,,,,f\\xFE\n"
                                    "c\\xFE,y\\x5Cx41,,UNSAT,1,,,,,,,,,,\n"
                                    "c\\xFE,z\\x41,,UNSAT,1,,,,,,,,,,\n");
    const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "runs.csv"});
    // The first two rows are one instance of one campaign: their bytes are the same.
    EXPECT_EQ(outcome.err,
              "quorvex-report: warning: campaign c\\xFE has two logs of instance x\\xFE: x\\xFE.txt and x\\xFE.txt\n"
              "quorvex-report: warning: the better of an instance's logs counts; --replicates takes them as repeated "
              "runs (seeds) and scores their mean\n");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), runsHeader +
                                                  "c\\xFE,x\\xFE,s\\xFF,SAT,1,,,,,,x\\xFE.txt,,,,f\\xFE\n"
                                                  "c\\xFE,x\\xFE,s\\xFF,SAT,2,,,,,,x\\xFE.txt,,,,f\\xFE\n"
                                                  "c\\xFE,y\\x5Cx41,,UNSAT,1,,,,,,,,,,\n"
                                                  "c\\xFE,z\\x5Cx41,,UNSAT,1,,,,,,,,,,\n");
}

// Labels, instance names and paths holding escape sequences, line breaks and
// other control bytes are printed escaped wherever standard error names
// them, so that none moves the cursor, colours the terminal or starts a line.
TEST(ReportNames, StandardErrorEscapesControlCharacters) {
    TempDir dir;
    const std::string one = dir / "one\tdir", two = dir / "two";
    fs::create_directories(one);
    fs::create_directories(two);
    const std::string instance = "\x1b]0;title\x07";
    writeFile(one + "/result_" + instance + ".txt", timedSat);
    writeFile(two + "/result_" + instance + ".txt", timedUnsat);
    fs::create_symlink(dir / "nowhere", one + "/result_gone\r.txt");
    const RunResult outcome = runReport({"-q", "-o", dir / "out", "red\x1b[31m\nline\\n=" + one, "plain\x7f=" + two});
    EXPECT_EQ(outcome.err, "quorvex-report: cannot read " + dir / "one\\tdir/result_gone\\r.txt" +
                               ": No such file or directory\n"
                               "quorvex-report: warning: campaign plain\\x7F has no log of 1 instance of the 2; they "
                               "count as unsolved\n"
                               "quorvex-report: disagreement on \\x1B]0;title\\x07: SAT by red\\x1B[31m\\nline\\x5Cn, "
                               "UNSAT by plain\\x7F\n"
                               "quorvex-report: 1 log could not be read\n");
    EXPECT_EQ(outcome.status, 1);

    // A table's cells alike.
    writeFile(dir / "runs.csv", runsHeader + "c,x,,SAT,1\x1b[2J,,,,,,,,,,\n");
    const RunResult table = runReport({"-q", "-o", dir / "table", dir / "runs.csv"});
    EXPECT_EQ(table.err, "quorvex-report: warning: " + dir / "runs.csv" +
                             ":2: '1\\x1B[2J' is not a number; left empty\n"
                             "quorvex-report: warning: campaign c: 1 solved run states no time; its PAR-2 and time "
                             "solved are left empty\n"
                             "quorvex-report: warning: VBS: 1 instance is solved only by runs that state no time; its "
                             "PAR-2 and time solved are left empty\n");
    EXPECT_EQ(table.status, 0);

    // The command line's own errors alike.
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"-t", "1\x1b[2J", one},
         "quorvex-report: invalid time limit '1\\x1B[2J': a positive number of seconds is needed\n"
         "Try 'quorvex-report --help' for more information.\n"},
        {{"-o", dir / "out2", "x=" + dir / "no\nwhere"},
         "quorvex-report: campaign '" + dir / "no\\nwhere" + "' is not a directory\n"
         "Try 'quorvex-report --help' for more information.\n"},
    };
    for (const Case& c : cases) {
        const RunResult usage = runReport(c.arguments);
        EXPECT_EQ(usage.err, c.err);
        EXPECT_EQ(usage.status, 2);
    }
}
