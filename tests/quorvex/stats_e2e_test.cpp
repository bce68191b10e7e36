// -stats: the search-statistics table.
#include <gtest/gtest.h>

#include <algorithm>

#include "run_quorvex.hpp"

namespace {

// Runs the program with -stats and compares the resulting stats_ table as a whole. The statistics
// cells carry text cut from the logs, while the last column is a number printed with six decimals.
// A log lacking a statistic leaves that cell empty, and a missing solve time becomes 0. Unlike the
// -s table, this one ends with its last row, without totals.
const std::string header =
    "CNF,C2V Ratio,Conflicts,Propagations,Single Decisions,Multiple Decisions,MDM Calls,Solve time (s)\n";

// Colour changes the cell: a plain "ratio: 0.25" keeps the blank after the colon and gives "
// 0.25", a coloured value gives "0.25".
std::string coloured(const std::string& value) { return COLOUR + value + RESET; }

TEST(StatsTable, WorkedExample) {
    TempDir dir;
    writeFile(dir / "result_beta.txt", "c Conflicts: " + coloured("1200") + "\nc Propagations: " + coloured("45000") +
                                           "\nc C2V ratio: 0.25\nc Search decisions: " + coloured("800") +
                                           "\nc All decisions: " + coloured("950") +
                                           "\nc MDM calls: " + coloured("12") + "\nc Solver time: " + coloured("3.5") +
                                           " s\ns SATISFIABLE\n");
    writeFile(dir / "result_alpha.txt",
              "c Conflicts: " + coloured("7") + "\nc Solver time: " + coloured("0.02") + " s\n");
    RunResult r = runQuorvex({dir.path(), "-stats", "run1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // Alpha has no verdict, yet its solve time is shown: verdicts play no part in this table.
    EXPECT_EQ(readFile(dir / "stats_run1.csv"), header +
                                                    "alpha,,7,,,,,0.020000\n"
                                                    "beta, 0.25,1200,45000,800,950,12,3.500000\n");
}

TEST(StatsTable, ValueTextsAndRuleOrder) {
    // The value starts after the colour code, else after the colon, else at the start of the line,
    // and runs to the line's end with only the first reset code removed. So a coloured 9 followed
    // by ": 3" gives "9: 3". A later line overwrites an earlier one, and Solver time takes a line
    // that also names Conflicts. Values holding a comma or carriage return are quoted.
    const std::vector<LogCase> cases = {
        {"empty", "", ",,,,,,,0.000000"},
        {"nokeyword", "s SATISFIABLE\nc Search Decisions: 5\n", ",,,,,,,0.000000"},
        {"plaincolon", "c C2V ratio: 0.25\n", ", 0.25,,,,,,0.000000"},
        {"colouredvalue", "c C2V ratio: " + coloured("0.25") + "\n", ",0.25,,,,,,0.000000"},
        {"trailingkept", "c Propagations: " + coloured("45000") + " (9.1/s)\n", ",,,45000 (9.1/s),,,,0.000000"},
        {"onlyfirstreset", "c MDM calls: " + coloured("1") + RESET + "x\n", ",,,,,,1" + RESET + "x,0.000000"},
        {"colourbeforecolon", "c Conflicts " + coloured("9") + ": 3\n", ",,9: 3,,,,,0.000000"},
        {"wholeline", "All decisions without value\nc Solver time without value\n",
         ",,,,,All decisions without value,,0.000000"},
        {"solverwholeline", "  42 Solver time\n", ",,,,,,,42.000000"},
        {"twokeywords", "c Solver time: 2 Conflicts: 5\n", ",,,,,,,2.000000"},
        {"laterwins", "c Conflicts: 1\nc Conflicts:2\n", ",,2,,,,,0.000000"},
        {"emptyvalue", "c Conflicts:\n", ",,,,,,,0.000000"},
        {"crlf", "c Conflicts: 5\r\nc Solver time: 1.5\r\n", ",,\" 5\r\",,,,,1.500000"},
        {"commainvalue", "c Propagations: 1,024\n", ",,,\" 1,024\",,,,0.000000"},
    };
    TempDir dir;
    writeLogs(dir, cases);
    RunResult r = runQuorvex({dir.path(), "-stats", "t"});
    expectQuietSuccess(r);
    const std::string table = expectedTable(header, cases);
    EXPECT_EQ(readFile(dir / "stats_t.csv"), table);
}

TEST(StatsTable, EmptyDirectoryGivesHeaderOnly) {
    TempDir dir;
    RunResult r = runQuorvex({dir.path(), "-stats", "t"});
    expectQuietSuccess(r);
    EXPECT_EQ(readFile(dir / "stats_t.csv"), header);
}

}  // namespace
