// -p: the reductions table.
#include <gtest/gtest.h>

#include <algorithm>

#include "run_quorvex.hpp"

namespace {

// Runs -p on small made-up logs and compares the whole reductions table. The removed counts come
// from pairs of table lines: a "c |-" line gives the state before a step, the next "c |s" or "c
// |v" line the state after it, and the differences are summed over the log. The original sizes and
// the redundancy counts come from keyword lines, and the percentages are worked out from these
// figures.
const std::string header =
    "CNF,V (org),C(org),V (rem),C (rem),%V,%C,Tried reduns,Original reduns,Learnt Reduns,%original,%learnt\n";

TEST(ReductionsTable, WorkedExample) {
    TempDir dir;
    // Two pairs count here: 500 to 450 and 450 to 425 variables, 900 to 840 and 840 to 800
    // clauses. The dashed line is no "before" line, and the 99 stands inside the second pair,
    // where keyword lines are passed over.
    writeFile(dir / "result_bench1.txt", "c | Read " + COLOUR + "500" + RESET + " variables and " + COLOUR + "900" +
                                             RESET +
                                             " clauses\n"
                                             "c |------------------------------------\n"
                                             "c |-   500   900  3  0.50  12  150\n"
                                             "c |s   450   840  2  0.40  10  120\n"
                                             "c |-   450   840  2  0.40  10  120\n"
                                             "c Tried redundancies      : 99\n"
                                             "c |v   425   800  2  0.30   9  130\n"
                                             "c Tried redundancies      : 80\n"
                                             "c Original redundancies   : 30\n"
                                             "c Learnt redundancies     : 12\n");
    RunResult r = runQuorvex({dir.path(), "-p", "red"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // Variables removed are 50 + 25 = 75, and 75 of 500 is 15 %. Clauses removed are 60 + 40 =
    // 100. The 13 fits a sixth column that counts only where it falls: (100 + 30) of (900 + 150)
    // is 12.38, rounded up. Likewise 30 of 80 tried is 37.5, shown as 38.
    EXPECT_EQ(readFile(dir / "reductions_red.csv"),
              header + "bench1,500,900,75,100,15.000000,13.000000,80,30,12,38.000000,15.000000\n");
}

TEST(ReductionsTable, PairsPercentagesAndKeywordLines) {
    // Supplies the original sizes the percentages are taken from. In the cases without a size line
    // both original columns stay empty and %V is 0.
    const std::string read = "c | Read 1000 variables and 2000 clauses\n";
    // Each row leaves out the name, which is the case's first member. Percentages round up, so 10
    // of 12 gives 84 and -0.1 gives -0.000000. A "before" line without an "after" line adds
    // nothing, nor does the reverse, but a bare "c |-" counts as zeros, hence -100. A keyword line
    // without a colon leaves its field empty rather than 0. In "huge" the differences and sums
    // stop at 9223372036854775807 instead of wrapping round.
    const std::vector<LogCase> cases = {
        {"empty", "", ",,,0,0,0.000000,0.000000,0,0,0,0.000000,0.000000"},
        {"growth", read + "c |-  100  200 0 0 0 5\nc |s  150  260 0 0 0 5\n",
         ",1000,2000,-50,-60,-5.000000,-3.000000,0,0,0,0.000000,0.000000"},
        {"smallnegative", read + "c |-  100  200 0 0 0 5\nc |s  101  201 0 0 0 5\n",
         ",1000,2000,-1,-1,-0.000000,-0.000000,0,0,0,0.000000,0.000000"},
        {"prelinelast", read + "c |-  100  200 0 0 0 5\n", ",1000,2000,0,0,0.000000,0.000000,0,0,0,0.000000,0.000000"},
        {"droppedbetween",
         "c |-  100  200 0 0 0 5\nc Tried redundancies: 50\nc | Read 9 variables and 9 clauses\nc |-  1 1 0 0 0 0\n"
         "c |v   90  180 0 0 0 5\n",
         ",,,10,20,0.000000,0.000000,0,0,0,0.000000,0.000000"},
        {"postalone", "c |s  100  200 0 0 0 5\n", ",,,0,0,0.000000,0.000000,0,0,0,0.000000,0.000000"},
        {"fourchars", "c |-\nc |s  100  200 0 0 0 5\n", ",,,-100,-200,0.000000,0.000000,0,0,0,0.000000,0.000000"},
        {"sixthequal", read + "c |-  100  200 0 0 0 7\nc |s  90  190 0 0 0 7\n",
         ",1000,2000,10,10,1.000000,1.000000,0,0,0,0.000000,0.000000"},
        {"sixthfalls", read + "c |-  100  200 0 0 0 50\nc |s  90  190 0 0 0 10\n",
         ",1000,2000,10,10,1.000000,3.000000,0,0,0,0.000000,0.000000"},
        {"sixthonly", "c |-  0  0 0 0 0 50\nc |s  0  0 0 0 0 10\n",
         ",,,0,0,0.000000,80.000000,0,0,0,0.000000,0.000000"},
        {"notried", "c Original redundancies: 5\nc Learnt redundancies: 3\n",
         ",,,0,0,0.000000,0.000000,0,5,3,0.000000,0.000000"},
        {"nocolon", "c Tried redundancies 40\n", ",,,0,0,0.000000,0.000000,,0,0,0.000000,0.000000"},
        {"laterwins",
         read + "c | Read 10 variables and 20 clauses\nc Tried redundancies: 3\nc Tried redundancies: 8\n"
                "c Original redundancies: 3\nc Learnt redundancies: 1\n",
         ",10,20,0,0,0.000000,0.000000,8,3,1,38.000000,13.000000"},
        {"manycodes",
         "c | Read " + COLOUR + COLOUR + "1" + RESET + "2" + RESET + RESET + " variables and " + COLOUR + "34" + RESET +
             " clauses\n",
         ",12,34,0,0,0.000000,0.000000,0,0,0,0.000000,0.000000"},
        {"linecodes", "\x1b[38;5;78mc |-\x1b[0m  100  200 0 0 0 5\n\x1b[32mc |s\x1b[0m  60  100 0 0 0 5\n",
         ",,,40,100,0.000000,0.000000,0,0,0,0.000000,0.000000"},
        {"sizeline", "0.5 300 variables, 400 clauses\n", ",300,400,0,0,0.000000,0.000000,0,0,0,0.000000,0.000000"},
        {"separator", "c |--------\nc |s  100  200 0 0 0 5\n", ",,,0,0,0.000000,0.000000,0,0,0,0.000000,0.000000"},
        {"dotcounts", "c | Read 12.5 variables and 40 clauses\nc |-  12.9  20 0 0 0 0\nc |s  2.1  10 0 0 0 0\n",
         ",12.5,40,10,10,84.000000,25.000000,0,0,0,0.000000,0.000000"},
        {"huge",
         "c | Read 99999999999999999999 variables and 9223372036854775807 clauses\n"
         "c |-  9223372036854775807  9223372036854775807 0 0 0 99999999999999999999\n"
         "c |s  -5  0 0 0 0 0\n"
         "c |-  9223372036854775807  9223372036854775807 0 0 0 9223372036854775807\n"
         "c |s  0  0 0 0 0 1\n"
         "c Tried redundancies: 99999999999999999999\nc Original redundancies: 99999999999999999999\n",
         ",99999999999999999999,9223372036854775807,9223372036854775807,9223372036854775807,100.000000,"
         "100.000000,99999999999999999999,99999999999999999999,0,100.000000,0.000000"},
    };
    // All cases are logs of a single run, so a count carried over from one log to another would
    // show up in the table.
    TempDir dir;
    writeLogs(dir, cases);
    RunResult r = runQuorvex({dir.path(), "-p", "t"});
    expectQuietSuccess(r);
    const std::string table = expectedTable(header, cases);
    EXPECT_EQ(readFile(dir / "reductions_t.csv"), table);
}

}  // namespace
