// -s: the solver-log table.
#include <gtest/gtest.h>

#include "run_quorvex.hpp"

namespace {

// Runs the program with -s on temporary folders of small logs and compares the whole CSV file it
// leaves. A table is this header, one row per selected log in sorted order, and a totals row. Each
// log's lines pass through an ordered set of keyword rules that fill in its times, verdict and
// verification result. The totals take in only logs that reached a verdict.
const std::string header = "CNF,Simplify time (s),Solve time (s),Sat.\n";

TEST(SolverTable, WorkedExample) {
    TempDir dir;
    writeFile(dir / "result_alpha.txt", "c Simplifier time: " + COLOUR + "0.250" + RESET +
                                            " s\nc Solver time: " + COLOUR + "1.750" + RESET +
                                            " s\ns SATISFIABLE\nc VERIFIED\nc NOT VERIFIED\n");
    // Repeated simplification and CPU lines add up: 0.5 + 0.25 gives 0.75, and 2 + 1.5 gives 3.5.
    writeFile(dir / "simp_beta.txt",
              "c Simplification time: 0.5\nc Simplification time: 0.25\nc CPU time: 2\nc CPU time: 1.5\n"
              "s UNSATISFIABLE\n");
    writeFile(dir / "result_gamma.txt", "c total process time since start: 4.0 seconds\n");
    // The numbers stand before their keywords here, and the last line has no newline yet its
    // verdict still counts.
    writeFile(dir / "result_delta.txt", "c 0.40 simplify\nc 2.60 total\ns UNSATISFIABLE");
    writeFile(dir / "notes.log", "s SATISFIABLE\n");
    RunResult r = runQuorvex({dir.path(), "-s", "all"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // The total is 2.0 for alpha, 4.25 for beta and 3.0 for delta, so 9.25. Gamma has no verdict,
    // so its process time is replaced by -1 and it adds nothing. Alpha keeps the first of its two
    // verification lines.
    EXPECT_EQ(readFile(dir / "all.csv"), header +
                                             "alpha,0.250000,1.750000,S,VERIFIED\n"
                                             "beta,0.750000,3.500000,U,\n"
                                             "delta,0.400000,2.600000,U,\n"
                                             "gamma,0.000000,-1.000000,I,\n"
                                             "Total time:,9.250000,SAT:,1,UNSAT:,2\n");
}

TEST(SolverTable, RuleOrderAndExtractions) {
    // A Solver time line replaces the solve time while a CPU time line adds to it: CPU 2 then
    // Solver 1 gives 1, but Solver 1 then CPU 2 gives 3. A total process time line also replaces,
    // even with 0 when its number cannot be read. A colour code is skipped for Solver time but
    // makes a CPU time read as 0.
    const std::vector<LogCase> cases = {
        {"empty", "", ",0.000000,-1.000000,I,"},
        {"verdictonly", "s SATISFIABLE\n", ",0.000000,0.000000,S,"},
        {"lastverdict", "s UNSATISFIABLE\ns SATISFIABLE\n", ",0.000000,0.000000,S,"},
        {"firstverification", "s SATISFIABLE\nc VERIFIED\nc NOT VERIFIED\n", ",0.000000,0.000000,S,VERIFIED"},
        {"notverified", "s UNSATISFIABLE\nc NOT VERIFIED\n", ",0.000000,0.000000,U,NOT VERIFIED"},
        {"cputhensolver", "c CPU time: 2\nc Solver time: 1\ns SATISFIABLE\n", ",0.000000,1.000000,S,"},
        {"solverthencpu", "c Solver time: 1\nc CPU time: 2\ns SATISFIABLE\n", ",0.000000,3.000000,S,"},
        {"colouredcpu", "c CPU time: " + COLOUR + "2.0" + RESET + "\ns SATISFIABLE\n", ",0.000000,0.000000,S,"},
        {"colouredsolver", "c Solver time: " + COLOUR + "2.0" + RESET + "\ns SATISFIABLE\n", ",0.000000,2.000000,S,"},
        {"simplifyafternumber", "c 12.5 simplify\ns SATISFIABLE\n", ",12.500000,0.000000,S,"},
        {"simplifybeforenumber", "c 3 simplify\nc simplify 12.5\ns SATISFIABLE\n", ",0.000000,0.000000,S,"},
        {"simplifynoc", "x 12.5 simplify\ns SATISFIABLE\n", ",0.000000,0.000000,S,"},
        {"twoblanksprocess", "c CPU time: 9\nc  total process time: 4.0\ns SATISFIABLE\n", ",0.000000,0.000000,S,"},
        {"processnocolon", "c CPU time: 9\nc total process time 4.0\ns SATISFIABLE\n", ",0.000000,0.000000,S,"},
        {"processcolon", "c total process time: 4.5\ns SATISFIABLE\n", ",0.000000,4.500000,S,"},
        {"verdictwithtotal", "s SATISFIABLE total\n", ",0.000000,-1.000000,I,"},
        {"solverandverdict", "c Solver time: 5 UNSATISFIABLE\n", ",0.000000,-1.000000,I,"},
        {"noverdictkeepssimplify", "c Simplifier time: 2\nc Solver time: 3\n", ",2.000000,-1.000000,I,"},
        {"solvernocolon", "   7.5 Solver time\ns SATISFIABLE\n", ",0.000000,7.500000,S,"},
        {"crlf", "c Solver time: 1.5\r\ns UNSATISFIABLE\r\nc VERIFIED\r\n", ",0.000000,1.500000,U,VERIFIED"},
        {"nulhideskeyword", std::string("c x\0 Solver time: 4\ns SATISFIABLE\n", 34), ",0.000000,0.000000,S,"},
        {"hugenumbers", "c Solver time: 1e999\nc Simplifier time: -nan\ns SATISFIABLE\n", ",-nan,inf,S,"},
    };
    TempDir dir;
    writeLogs(dir, cases);
    RunResult r = runQuorvex({dir.path(), "-s", "t"});
    expectQuietSuccess(r);
    const std::string table = expectedTable(header, cases, "Total time:,-nan,SAT:,16,UNSAT:,2\n");
    EXPECT_EQ(readFile(dir / "t.csv"), table);
}

TEST(SolverTable, TotalsCountOnlyLogsWithAVerdict) {
    TempDir dir;
    writeFile(dir / "result_a.txt", "c Simplifier time: 1.5\nc Solver time: 2\ns SATISFIABLE\n");
    writeFile(dir / "result_b.txt", "c Simplifier time: 100\n");  // no verdict: neither counted nor timed
    writeFile(dir / "result_c.txt", "c Solver time: 0.25\ns UNSATISFIABLE\n");
    RunResult r = runQuorvex({dir.path(), "-s", "t", "-s", "u"});
    expectQuietSuccess(r);
    // The row of b still shows its 100 seconds of simplification, but the total is only 1.5 + 2 +
    // 0.25 = 3.75.
    const std::string table = header +
                              "a,1.500000,2.000000,S,\nb,100.000000,-1.000000,I,\nc,0.000000,0.250000,U,\n"
                              "Total time:,3.750000,SAT:,1,UNSAT:,1\n";
    EXPECT_EQ(readFile(dir / "t.csv"), table);
    EXPECT_EQ(readFile(dir / "u.csv"), table);  // a second job starts its totals afresh
}

TEST(SolverTable, EmptyDirectoryGivesHeaderAndZeroTotals) {
    TempDir dir;
    RunResult r = runQuorvex({dir.path(), "-s", "t"});
    expectQuietSuccess(r);
    // The totals row is written even when no log was selected.
    EXPECT_EQ(readFile(dir / "t.csv"), header + "Total time:,0.000000,SAT:,0,UNSAT:,0\n");
}

}  // namespace
