// Tables of logs that real minisat and cadical runs printed.
#include <gtest/gtest.h>

#include "run_quorvex.hpp"

namespace {

TEST(RealSolverLogs, SolverAndStatsTables) {
    TempDir dir;
    copyFixtureDir("solvers", dir.path());
    RunResult r = runQuorvex({dir.path(), "-s", "t", "-stats", "t"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // minisat: "CPU time" adds behind the colon. cadical: its last line holding
    // "total" is "c total real time ...", read from the second byte: 0.
    EXPECT_EQ(readFile(dir / "t.csv"),
              "CNF,Simplify time (s),Solve time (s),Sat.\n"
              "cadical_php7,0.000000,0.000000,U,\n"
              "cadical_rand60,0.000000,0.000000,S,\n"
              "minisat_php6,0.000000,0.002946,U,\n"
              "minisat_rand100,0.000000,0.002156,S,\n"
              "Total time:,0.005102,SAT:,2,UNSAT:,2\n");
    // minisat's progress-table heading holds "Conflicts" without colon: the whole line is the value.
    const std::string heading = "| Conflicts |          ORIGINAL         |          LEARNT          | Progress |";
    EXPECT_EQ(readFile(dir / "stats_t.csv"),
              "CNF,C2V Ratio,Conflicts,Propagations,Single Decisions,Multiple Decisions,MDM Calls,Solve time (s)\n"
              "cadical_php7,,,,,,,0.000000\n"
              "cadical_rand60,,,,,,,0.000000\n"
              "minisat_php6,," +
                  heading + ",,,,,0.000000\n" + "minisat_rand100,," + heading + ",,,,,0.000000\n");
}

}  // namespace
