// Memory running out ends a run with a message naming the log being read and
// status 1, not an abort; the earlier table stays as it was, and a table the
// run created is removed with its temporary.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_quorvex.hpp"

namespace {

const std::string statsHeader =
    "CNF,C2V Ratio,Conflicts,Propagations,Single Decisions,Multiple Decisions,MDM Calls,Solve time (s)\n";
const std::string earlierTable = "an earlier table, whole\n";

// The least address space, to 256 KiB, in which the run succeeds; 0 when it
// does not even with 4 GiB.
long leastAddressSpace(const std::vector<std::string>& arguments, RunOptions options) {
    long fails = 1 << 20, succeeds = 1L << 32;
    options.addressSpaceLimit = succeeds;
    if (runQuorvex(arguments, options).status != 0) return 0;
    while (succeeds - fails > (256 << 10)) {
        const long middle = fails + (succeeds - fails) / 2;
        options.addressSpaceLimit = middle;
        (runQuorvex(arguments, options).status == 0 ? succeeds : fails) = middle;
    }
    return succeeds;
}

// Everything in dir but its logs goes.
void keepOnlyLogs(const std::string& dir) {
    for (const std::string& name : listDirectory(dir))
        if (name.rfind("result_", 0) != 0) std::filesystem::remove(dir + "/" + name);
}

TEST(OutOfMemory, ReadingALogEndsTheRunWithAMessageAndKeepsTheEarlierTable) {
#ifdef QUORVEX_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory takes far more address space than any limit here";
#endif
    struct Case {
        const char* what;
        const char* threads;
        bool earlier;  // a stats table there before the run
        bool verbose;
    };
    const std::vector<Case> cases = {
        {"one thread, earlier table", "1", true, false},
        {"one thread, no earlier table", "1", false, false},
        {"one thread, verbose", "1", true, true},
        {"four threads, earlier table", "4", true, false},
    };
    const std::string value(32 << 20, '7');
    for (const Case& c : cases) {
        TempDir dir;
        const std::string log = dir / "result_big.txt";
        std::vector<std::string> arguments = {dir.path()};
        if (c.verbose) arguments.push_back("-v");
        for (const char* word : {"-cnf", "early", "-stats", "t", "-cnf", "late"}) arguments.push_back(word);
        RunOptions options;
        options.environment = {std::string("QUORVEX_THREADS=") + c.threads};
        // What the run needs when its one log is small; the large log's value
        // alone takes 32 MB, held as it is read and again as its row.
        writeFile(log, "Conflicts: 12\n");
        const long least = leastAddressSpace(arguments, options);
        ASSERT_GT(least, 0) << c.what;
        keepOnlyLogs(dir.path());
        writeFile(log, "Conflicts: " + value + "\n");
        if (c.earlier) writeFile(dir / "stats_t.csv", earlierTable);

        options.addressSpaceLimit = least + (16 << 20);
        RunResult r = runQuorvex(arguments, options);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err, "quorvex: out of memory while reading " + log + "\n") << c.what;
        // The parsing line stays open where reading stopped.
        EXPECT_EQ(r.out, c.verbose ? "cnf mode is set\ncreating output file \"" + dir.path() +
                                         "/cnf_early.csv\".. done.\nreading directory \"" + dir.path() +
                                         "\" contents:\nsolver statistics mode is set\ncreating output file \"" +
                                         dir.path() + "/stats_t.csv\".. done.\nreading directory \"" + dir.path() +
                                         "\" contents:\n parsing file big.."
                                   : "")
            << c.what;
        EXPECT_EQ(readFile(dir / "cnf_early.csv"), "CNF\n") << c.what;
        // No temporary, no later table.
        std::vector<std::string> left = {"cnf_early.csv", "result_big.txt"};
        if (c.earlier) {
            EXPECT_EQ(readFile(dir / "stats_t.csv"), earlierTable) << c.what;
            left.push_back("stats_t.csv");
        }
        EXPECT_EQ(listDirectory(dir.path()), left) << c.what;

        // With room enough the same run completes (once: it is the slow part).
        if (&c != &cases.front()) continue;
        options.addressSpaceLimit = 0;
        RunResult enough = runQuorvex(arguments, options);
        EXPECT_EQ(enough.status, 0) << c.what;
        // Compared as a whole, but not shown whole.
        const std::string table = readFile(dir / "stats_t.csv");
        EXPECT_TRUE(table == statsHeader + "big,, " + value + ",,,,,0.000000\n")
            << c.what << ": " << table.size() << " bytes, beginning " << table.substr(0, 200);
    }
}

}  // namespace
