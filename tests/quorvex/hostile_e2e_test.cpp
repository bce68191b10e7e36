// Hostile campaigns: odd bytes, giant lines, absurd numbers, odd names, many logs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "run_quorvex.hpp"

namespace {

// Fills a temporary directory with awkward input, runs the program on it and compares the tables
// it leaves with their full expected text, so row order, quoting and number format count as much
// as the values. A log is named result_, a name and .txt, and that name becomes the first field of
// its row. The word behind a mode flag names the table: with t, -s writes t.csv, while -stats,
// -bmc, -p and -cnf write stats_t.csv, bmc_t.csv, reductions_t.csv and cnf_t.csv.
const std::string solverHeader = "CNF,Simplify time (s),Solve time (s),Sat.\n";
const std::string statsHeader =
    "CNF,C2V Ratio,Conflicts,Propagations,Single Decisions,Multiple Decisions,MDM Calls,Solve time (s)\n";

TEST(HostileLogs, BinaryBytesCrLfAndNoFinalNewlineInEveryMode) {
    TempDir dir;
    // The explicit lengths 29 and 4 keep the NUL bytes and what follows them; without a length the
    // string would end at its first NUL.
    writeFile(dir / "result_bin.txt", std::string("\x80\xff\xfe garbage\0 Solver time: 9\r\n", 29) +
                                          "c Conflicts: \xff\xfe\r\n" + "c Solver time: 2.5\r\n" +
                                          std::string("\0\0\0\n", 4) + "12 variables, 34 clauses\r\n" +
                                          "s UNSATISFIABLE");
    RunResult r = runQuorvex({dir.path(), "-s", "t", "-stats", "t", "-bmc", "t", "-p", "t"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The time is the 2.5 of the later line, not the 9 behind the NUL, and the U comes from the
    // last line although no line feed ends it.
    EXPECT_EQ(readFile(dir / "t.csv"),
              solverHeader + "bin,0.000000,2.500000,U,\nTotal time:,2.500000,SAT:,0,UNSAT:,1\n");
    // The conflicts value is kept as text from behind the colon, blank and carriage return
    // included. The carriage return is what calls for the quotes; bytes that are not UTF-8 do not.
    EXPECT_EQ(readFile(dir / "stats_t.csv"), statsHeader + "bin,,\" \xff\xfe\r\",,,,,2.500000\n");
    EXPECT_EQ(readFile(dir / "bmc_t.csv"),
              "CNF,Variables,Clauses,Simplify time (s),Solve time (s),BMC time (s),BMC result,Sat.,Sat. Model,"
              "MDM Calls,MDs,MDs Assumed,Timeout\n"
              "bin,12,34,0.000000,2.500000,0.000000,NONE,U,,0,0,0,0.000000\nTotal Verify time :,0.000000\n");
    EXPECT_EQ(readFile(dir / "reductions_t.csv"),
              "CNF,V (org),C(org),V (rem),C (rem),%V,%C,Tried reduns,Original reduns,Learnt Reduns,%original,"
              "%learnt\nbin,12,34,0,0,0.000000,0.000000,0,0,0,0.000000,0.000000\n");
}

TEST(HostileLogs, FiftyMegabyteLineWithoutNewline) {
    TempDir dir;
    {
        // 50 << 20 is 52428800 bytes, under the 64 MiB the reader keeps of a line, so the keywords
        // at the far end must still be found.
        std::string line(50 << 20, 'x');
        line += " Conflicts: 5 Solver time";
        writeFile(dir / "result_giant.txt", line);
    }
    RunResult r = runQuorvex({dir.path(), "-stats", "t", "-s", "t"});
    expectQuietSuccess(r);
    // "Solver time" comes first in the rule order; the line has no colour code,
    // so the value starts behind its only colon.
    EXPECT_EQ(readFile(dir / "stats_t.csv"), statsHeader + "giant,,,,,,,5.000000\n");
    // The log holds no verdict, so its row shows -1 and I. The total stays at 0.000000: the -1 is
    // not summed, and the row counts neither as SAT nor as UNSAT.
    EXPECT_EQ(readFile(dir / "t.csv"),
              solverHeader + "giant,0.000000,-1.000000,I,\nTotal time:,0.000000,SAT:,0,UNSAT:,0\n");
}

// A log of 300 MB whose second line never ends (NUL bytes to its end, a
// sparse file): the reader keeps the line's first 64 MiB and reads over the
// rest, so the run fits in an address space a fifth of the log's size, on
// every thread asked for, and the rules still read what the kept part holds.
TEST(HostileLogs, ThreeHundredMegabyteLineInBoundedMemory) {
#ifdef QUORVEX_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime reserves more address space than any limit here";
#endif
    TempDir dir;
    {
        const std::string start = "c Solver time: 2.5 s\ns SATISFIABLE ";
        const int fd = open((dir / "result_long.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
        // Growing the file this way fills it with NUL bytes up to 300000000 without writing them,
        // so the test needs little disk space.
        ASSERT_EQ(ftruncate(fd, 300000000), 0);
        close(fd);
    }
    // An ordinary log beside the long one shows that reading goes on after it; the total must hold
    // both times, 2.5 + 1.0 = 3.5.
    writeFile(dir / "result_normal.txt", "s UNSATISFIABLE\nc Solver time: 1.0\n");
    for (const char* threads : {"1", "15"}) {
        RunOptions options;
        options.environment = {std::string("QUORVEX_THREADS=") + threads};
        // 200 << 20 is 209715200 bytes, less than the 300000000 of the log, so a run that held the
        // whole line in memory would fail.
        options.addressSpaceLimit = 200L << 20;
        RunResult r = runQuorvex({dir.path(), "-s", "t", "-stats", "t"}, options);
        expectQuietSuccess(r);
        EXPECT_EQ(readFile(dir / "t.csv"), solverHeader +
                                               "long,0.000000,2.500000,S,\n"
                                               "normal,0.000000,1.000000,U,\n"
                                               "Total time:,3.500000,SAT:,1,UNSAT:,1\n")
            << threads;
        EXPECT_EQ(readFile(dir / "stats_t.csv"), statsHeader + "long,,,,,,,2.500000\nnormal,,,,,,,1.000000\n") << threads;
    }
}

TEST(HostileLogs, NumbersBeyondEveryRange) {
    TempDir dir;
    writeFile(dir / "result_big.txt",
              "TIMEOUT: 1e999\nRuntime decision procedure: -nan\nSolver time: 99999999999999999999\nSATISFIABLE\n"
              "99999999999999999999 variables, 99999999999999999999 clauses\n");
    RunResult r = runQuorvex({dir.path(), "-bmc", "t"});
    expectQuietSuccess(r);
    // Counts are passed on as text, so all twenty digits survive though they exceed 64 bits. Times
    // go through floating point: the same digits become 100000000000000000000.000000, and 1e999
    // becomes inf. One NaN time makes the total NaN too.
    EXPECT_EQ(readFile(dir / "bmc_t.csv"),
              "CNF,Variables,Clauses,Simplify time (s),Solve time (s),BMC time (s),BMC result,Sat.,Sat. Model,"
              "MDM Calls,MDs,MDs Assumed,Timeout\n"
              "big,99999999999999999999,99999999999999999999,0.000000,100000000000000000000.000000,-nan,NONE,S,,0,0,"
              "0,inf\nTotal Verify time :,-nan\n");
}

TEST(HostileNames, SeparatorsBlanksLineFeedsAndNonUtf8AreQuotedOrKept) {
    TempDir dir;
    for (const std::string& name :
         {std::string("result_a,b.txt"), std::string("result_q\"q.txt"), std::string("result_sp ace.txt"),
          std::string("result_l\nf.txt"), std::string("result_\xff\xfe.txt"), std::string("c,1.cnf"),
          std::string("n\nl.cnf.xz"), std::string("\xff.cnf")})
        writeFile(dir / name, "s SATISFIABLE\n");
    RunResult r = runQuorvex({dir.path(), "-s", "t", "-cnf", "t"});
    expectQuietSuccess(r);
    // A comma, a line feed or a quote puts the name in quotes, with inner quotes doubled; a blank
    // or a byte outside UTF-8 does not. Rows follow byte order, so \xff comes last. Only the five
    // result_ files count, not the three CNF files.
    EXPECT_EQ(readFile(dir / "t.csv"), solverHeader +
                                           "\"a,b\",0.000000,0.000000,S,\n"
                                           "\"l\nf\",0.000000,0.000000,S,\n"
                                           "\"q\"\"q\",0.000000,0.000000,S,\n"
                                           "sp ace,0.000000,0.000000,S,\n"
                                           "\xff\xfe,0.000000,0.000000,S,\n"
                                           "Total time:,0.000000,SAT:,5,UNSAT:,0\n");
    // Names are quoted after .cnf or .cnf.xz has been taken off, so the quotes enclose just what
    // is left.
    EXPECT_EQ(readFile(dir / "cnf_t.csv"), "CNF\n\"c,1\"\n\"n\nl\"\n\xff\n");
}

TEST(HostileLayout, FifoNamedLikeALogDoesNotHang) {
    TempDir dir;
    // Opening a FIFO for reading normally blocks until a writer opens it, and here none ever does.
    ASSERT_EQ(mkfifo((dir / "result_pipe.txt").c_str(), 0644), 0);
    RunResult r = runQuorvex({dir.path(), "-s", "t"});
    expectQuietSuccess(r);
    // The FIFO still gets a row, the same one as a log without a verdict.
    EXPECT_EQ(readFile(dir / "t.csv"),
              solverHeader + "pipe,0.000000,-1.000000,I,\nTotal time:,0.000000,SAT:,0,UNSAT:,0\n");
}

TEST(HostileLayout, TwentyThousandLogs) {
    TempDir dir;
    std::string expected = solverHeader;
    for (int i = 0; i < 20000; ++i) {
        char name[32];
        // Zero padding makes byte order equal to number order, so the expected rows can be built
        // in the loop; unpadded, 10 would sort before 2.
        std::snprintf(name, sizeof name, "%05d", i);
        writeFile(dir / (std::string("result_") + name + ".txt"), i % 2 ? "s SATISFIABLE\n" : "s UNSATISFIABLE\n");
        expected += std::string(name) + (i % 2 ? ",0.000000,0.000000,S,\n" : ",0.000000,0.000000,U,\n");
    }
    expected += "Total time:,0.000000,SAT:,10000,UNSAT:,10000\n";
    RunResult r = runQuorvex({dir.path(), "-s", "t"});
    expectQuietSuccess(r);
    EXPECT_EQ(readFile(dir / "t.csv"), expected);
}

}  // namespace
