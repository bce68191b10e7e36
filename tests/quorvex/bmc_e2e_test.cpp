// -bmc: the model-checker table.
#include <gtest/gtest.h>

#include <algorithm>

#include "run_quorvex.hpp"

namespace {

// The expected rows follow these thirteen columns. An empty cell shows as two commas in a row, as
// for a log without a Sat. Model.
const std::string header =
    "CNF,Variables,Clauses,Simplify time (s),Solve time (s),BMC time (s),BMC result,Sat.,Sat. Model,MDM Calls,MDs,"
    "MDs Assumed,Timeout\n";

// Puts a value between colour codes, to show that the program reads the number without them.
std::string coloured(const std::string& value) { return COLOUR + value + RESET; }

// gamma fills nearly every column; its 400 search decisions appear in none. delta has a solver
// time but no SAT answer, so its solve time stays 0. epsilon ends in a verification error and gets
// no row, and its second is not counted: 600 + 2.25 = 602.25.
TEST(BmcTable, WorkedExample) {
    TempDir dir;
    writeFile(dir / "result_gamma.txt",
              "0.412 1234 variables, 5678 clauses\nSimplifier time: " + coloured("0.5") + " s\nMDM calls: " +
                  coloured("12") + "\nMultiple Decisions: " + coloured("30") + "\nAssumed Decisions: " + coloured("7") +
                  "\nSearch Decisions: " + coloured("400") + "\nSolver time: " + coloured("1.75") +
                  " s\nSATISFIABLE\nNOT VERIFIED\nRuntime decision procedure: "
                  "2.25s\nVERIFICATION FAILED\n");
    writeFile(dir / "result_delta.txt", "2000 variables, 9000 clauses\nSolver time: " + coloured("599.9") +
                                            " s\nTIMEOUT: 600\nRuntime decision procedure: 600.0s\n");
    writeFile(dir / "result_epsilon.txt",
              "1500 variables, 7000 clauses\nVERIFICATION ERROR\nRuntime decision procedure: 1.0s\n");
    RunResult r = runQuorvex({dir.path(), "-bmc", "run1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir / "bmc_run1.csv"),
              header +
                  "delta,2000,9000,0.000000,0.000000,600.000000,NONE,I,,0,0,0,600.000000\n"
                  "gamma,1234,5678,0.500000,1.750000,2.250000,FAILED,S,NOT VERIFIED,12,30,7,0.000000\n"
                  "Total Verify time :,602.250000\n");
}

TEST(BmcTable, RulesVerdictsAndExtractions) {
    // The row, without its name, of a log in which nothing is recognised. substr(4) cuts off the
    // leading ",0,0", so that a case can put its own Variables and Clauses in front.
    const std::string defaults = ",0,0,0.000000,0.000000,0.000000,NONE,I,,0,0,0,0.000000";
    // Many cases come in contrasting pairs. A solver time counts only beside an answer:
    // solvernoanswer keeps 0, successwithanswer gets 2. An uncoloured MDM count after a blank
    // leaves the cell empty, while "MDM calls:12" gives 12. The first verdict stands in
    // failedstands, but the last model check wins in verifiedflips. In lastcolon the value after
    // the last colon, 0.3, is taken, and the runtime line without a colon gives 0.
    const std::vector<LogCase> cases = {
        {"empty", "", defaults},
        {"failedstands", "VERIFICATION FAILED\nVERIFICATION SUCCESSFUL\nRuntime decision procedure: 1\n",
         ",0,0,0.000000,0.000000,1.000000,FAILED,I,,0,0,0,0.000000"},
        {"successthenunknown", "VERIFICATION SUCCESSFUL\nRuntime decision procedure: 50\nresult UNKNOWN\n", ""},
        {"solvernoanswer", "Solver time: 3\n", defaults},
        {"verifiedflips", "SATISFIABLE\nNOT VERIFIED\nVERIFIED\nNOT VERIFIED\nVERIFIED\n",
         ",0,0,0.000000,0.000000,0.000000,NONE,S,VERIFIED,0,0,0,0.000000"},
        {"mdmblank", "MDM calls: 12\n", ",0,0,0.000000,0.000000,0.000000,NONE,I,,,0,0,0.000000"},
        {"mdmtight", "MDM calls:12\n", ",0,0,0.000000,0.000000,0.000000,NONE,I,,12,0,0,0.000000"},
        {"sizenondigit", "c 1234 variables, 5678 clauses\n", ",,1234" + defaults.substr(4)},
        {"sizetrailingdot", "1234 variables, 5678 clauses.\n", ",,5678" + defaults.substr(4)},
        {"sizeonly", "100 variables, 200 clauses UNKNOWN Solver time: 4\n", ",100,200" + defaults.substr(4)},
        {"decisions", "Search Decisions: 4\nAssumed Decisions:9\nDecisions:6\n",
         ",0,0,0.000000,0.000000,0.000000,NONE,I,,0,6,9,0.000000"},
        {"lastcolon", "c simplification time: phase 2: 0.3\nRuntime decision procedure 2.5\n",
         ",0,0,0.300000,0.000000,0.000000,NONE,I,,0,0,0,0.000000"},
        {"csimplify", "c 0.31 simplify\n", ",0,0,0.310000,0.000000,0.000000,NONE,I,,0,0,0,0.000000"},
        {"successwithanswer", "VERIFICATION SUCCESSFUL\nUNSATISFIABLE\nSolver time: " + coloured("2") + "\n",
         ",0,0,0.000000,2.000000,0.000000,SUCCESSFUL,U,,0,0,0,0.000000"},
        {"laterverdictgoeson", "VERIFICATION FAILED\nVERIFICATION SUCCESSFUL SATISFIABLE\n",
         ",0,0,0.000000,0.000000,0.000000,FAILED,S,,0,0,0,0.000000"},
        {"verifyerror", "VERIFICATION ERROR\n", ""},
        {"crlf", "10 variables, 20 clauses\r\nMDM calls:" + coloured("3") + "\r\nTIMEOUT: 5\r\n",
         ",10,20,0.000000,0.000000,0.000000,NONE,I,,3,0,0,5.000000"},
    };
    TempDir dir;
    writeLogs(dir, cases);
    // Verbose, because the progress lines are checked below as well as the table.
    RunResult r = runQuorvex({dir.path(), "-bmc", "t", "-v"});
    EXPECT_EQ(r.status, 0);
    // The dropped logs' 50 s are not in the total.
    const std::string table = expectedTable(header, cases, "Total Verify time :,1.000000\n");
    // Of the rows kept, failedstands alone has a BMC time, 1 s, which makes the whole total.
    EXPECT_EQ(readFile(dir / "bmc_t.csv"), table);
    // Dropped logs still close their progress line.
    EXPECT_NE(r.out.find(" parsing file verifyerror.. done\n"), std::string::npos);
}

// With no logs the table is still written, and its total is zero.
TEST(BmcTable, EmptyDirectoryGivesHeaderAndTrailer) {
    TempDir dir;
    RunResult r = runQuorvex({dir.path(), "-bmc", "t"});
    expectQuietSuccess(r);
    EXPECT_EQ(readFile(dir / "bmc_t.csv"), header + "Total Verify time :,0.000000\n");
}

}  // namespace
