// Reading in parallel must change nothing: random campaigns, failures part-way
// included (logs that cannot be opened and logs whose read fails), give the same
// output files, messages and status with one reading thread and with eight.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "run_quorvex.hpp"

namespace fs = std::filesystem;

namespace {

// Everything a run leaves: its status, both streams, and every table file.
std::string outcome(const TempDir& dir, const RunResult& result) {
    std::string all = "status " + std::to_string(result.status) + "\n--- out\n" + result.out + "--- err\n" + result.err;
    for (const std::string& name : listDirectory(dir.path()))
        if (name.find(".csv") != std::string::npos) {
            all += "--- " + name + "\n" + readFile(dir / name);
            fs::remove(dir / name);
        }
    return all;
}

std::string runWithThreads(const TempDir& dir, const std::vector<std::string>& arguments, const char* threads,
                           int openFileLimit = 0, long addressSpaceLimit = 0) {
    RunOptions options;
    options.environment = {std::string("QUORVEX_THREADS=") + threads};
    options.openFileLimit = openFileLimit;
    options.addressSpaceLimit = addressSpaceLimit;
    return outcome(dir, runQuorvex(arguments, options));
}

// A log made of the lines the modes read, real solver output, and noise.
std::string randomLog(std::mt19937& random) {
    static const std::vector<std::string> pieces = {
        "c Solver time: " + COLOUR + "1.5" + RESET + " s\n",
        "c Simplifier time: " + COLOUR + "0.25" + RESET + "\n",
        "c total process time since initialization: 0.31 seconds\n",
        "CPU time              : 0.039592 s\n",
        "s SATISFIABLE\n",
        "s UNSATISFIABLE\n",
        "c VERIFIED\n",
        "c Conflicts: " + COLOUR + "1200" + RESET + "\n",
        "c Propagations: 45000 (9.1 M/s)\n",
        "c Search decisions: 800\n",
        "c All decisions: 950\n",
        "c MDM calls: " + COLOUR + "12" + RESET + "\n",
        "0.412 1000 variables, 4000 clauses\n",
        "Runtime decision procedure: 2.25s\n",
        "VERIFICATION SUCCESSFUL\n",
        "VERIFICATION FAILED\n",
        "UNKNOWN\n",
        "TIMEOUT: 600\n",
        "c | Read " + COLOUR + "100" + RESET + " variables and 400 clauses\n",
        "c |-  100  400  3  0.50  12  150\n",
        "c |s  90  380  2  0.40  10  120\n",
        "c Tried redundancies      : 80\n",
        "c Learnt redundancies     : 12\n",
        "|       100 |     250     1043     4321 |      334       98     10.12 |  0.123 % |\n",
        "c [reduce-12] removed 4000 learned, kept 3000\n",
        "no newline at the end",
        std::string("n\0ul total 3\n", 13),
        "\r\n",
    };
    std::string log;
    const int lines = std::uniform_int_distribution<int>(0, 80)(random);
    for (int i = 0; i < lines; ++i) log += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    return log;
}

// Offset 0 of a process's memory is never mapped: a link to it opens as a log
// and its first read fails (EIO).
const char* const failingRead = "/proc/self/mem";

// A campaign of a few dozen logs, with some of: empty and huge logs, a FIFO, a
// subdirectory, other files, and, somewhere in the listing, a log that cannot be
// opened (a dangling symbolic link), one whose read fails, or both.
void makeCampaign(const TempDir& dir, std::mt19937& random, bool withUnreadable) {
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    const int logs = std::uniform_int_distribution<int>(0, 40)(random);
    const int unreadableAt = withUnreadable ? std::uniform_int_distribution<int>(0, logs)(random) : -1;
    const int kinds = withUnreadable ? std::uniform_int_distribution<int>(1, 3)(random) : 0;
    for (int i = 0; i <= logs; ++i) {
        if (i == unreadableAt && (kinds & 1)) {
            ASSERT_EQ(symlink("/nonexistent/log", (dir / "result_gone.txt").c_str()), 0);
        }
        if (i == unreadableAt && (kinds & 2)) {
            ASSERT_EQ(symlink(failingRead, (dir / "result_eio.txt").c_str()), 0);
        }
        if (i == logs) break;
        const std::string name = (chance(20) ? "simp_b" : "result_b") + std::to_string(i) + ".txt";
        std::string content = chance(10) ? "" : randomLog(random);
        if (chance(3)) {
            // Large enough to span many read blocks.
            const std::string filler = "c [walk-3] flipped 123456 literals, broken 42, effort 17 per mille\n";
            while (content.size() < (3 << 20)) content += filler;
            content += randomLog(random);
        }
        writeFile(dir / name, content);
    }
    if (chance(30)) {
        ASSERT_EQ(mkfifo((dir / "result_fifo.txt").c_str(), 0644), 0);
    }
    if (chance(30)) fs::create_directory(dir / "result_sub");
    if (chance(30)) writeFile(dir / "x.cnf", "p cnf 1 1\n1 0\n");
    if (chance(30)) writeFile(dir / "notes.md", "not a log\n");
}

std::vector<std::string> randomArguments(const TempDir& dir, std::mt19937& random) {
    static const std::vector<std::vector<std::string>> options = {
        {"-s", "all"}, {"-stats", "all"}, {"-bmc", "m"}, {"-p", "r"}, {"-cnf", "c"}, {"-s", "again"}, {"-v"}, {"-q"}};
    std::vector<std::string> arguments = {dir.path()};
    const int count = std::uniform_int_distribution<int>(1, 6)(random);
    for (int i = 0; i < count; ++i) {
        const auto& option = options[std::uniform_int_distribution<std::size_t>(0, options.size() - 1)(random)];
        arguments.insert(arguments.end(), option.begin(), option.end());
    }
    return arguments;
}

TEST(ParallelReading, RandomCampaignsGiveTheSequentialOutput) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 24; ++round) {
        TempDir dir;
        makeCampaign(dir, random, round % 3 == 2);
        const std::vector<std::string> arguments = randomArguments(dir, random);
        std::string shown;
        for (const std::string& a : arguments) shown += " " + a;
        const std::string sequential = runWithThreads(dir, arguments, "1");
        EXPECT_EQ(runWithThreads(dir, arguments, "8"), sequential) << "round " << round << ":" << shown;
    }
}

// Under an address-space limit (ulimit -v) that holds the run but not the
// stacks of the threads asked for, fewer are started, down to none beside the
// calling thread, and the run writes what one thread writes.
TEST(ParallelReading, AnAddressSpaceTooSmallForTheThreadsGivesTheSequentialOutput) {
#ifdef QUORVEX_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime reserves more address space than any limit here";
#endif
    std::mt19937 random(5);
    for (int round = 0; round < 6; ++round) {
        TempDir dir;
        makeCampaign(dir, random, round % 3 == 2);
        std::vector<std::string> arguments = randomArguments(dir, random);
        arguments.push_back("-v");
        const std::string sequential = runWithThreads(dir, arguments, "1");
        for (long mebibytes : {40L, 100L})
            for (const char* threads : {"15", "64"})
                EXPECT_EQ(runWithThreads(dir, arguments, threads, 0, mebibytes << 20), sequential)
                    << "round " << round << ", " << mebibytes << " MiB, " << threads << " threads";
    }
}

TEST(ParallelReading, UnreadableLogStopsAtTheSamePointWithEveryMessage) {
    TempDir dir;
    for (int i = 0; i < 30; ++i) writeFile(dir / ("result_" + std::to_string(i) + ".txt"), "s SATISFIABLE\n");
    ASSERT_EQ(symlink("/nonexistent/log", (dir / "result_gone.txt").c_str()), 0);
    const std::vector<std::string> arguments = {dir.path(), "-v", "-cnf", "c", "-s", "all", "-p", "never"};
    const std::string sequential = runWithThreads(dir, arguments, "1");
    EXPECT_NE(sequential.find("Cannot read the input path: " + dir.path() + "/result_gone.txt\n"), std::string::npos);
    EXPECT_EQ(sequential.find("reductions_never"), std::string::npos);
    EXPECT_EQ(runWithThreads(dir, arguments, "8"), sequential);
}

// The directory's entries in the order the walk meets them.
std::vector<std::string> walkOrder(const std::string& path) {
    std::vector<std::string> names;
    DIR* listing = opendir(path.c_str());
    while (const dirent* entry = listing ? readdir(listing) : nullptr) names.push_back(entry->d_name);
    if (listing) closedir(listing);
    return names;
}

// A read that fails is found on the main thread only when its log is folded,
// possibly after later logs were opened, failed to open or ran out of
// descriptors: the run still stops at the first unreadable log in walk order.
TEST(ParallelReading, FailedReadStopsAtTheSameLogAsOneThread) {
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        TempDir dir;
        const int logs = std::uniform_int_distribution<int>(5, 60)(random);
        for (int i = 0; i < logs; ++i)
            writeFile(dir / ("result_" + std::to_string(i) + ".txt"), i % 2 ? "s SATISFIABLE\n" : "c Conflicts: 3\n");
        ASSERT_EQ(symlink(failingRead, (dir / ("result_eio" + std::to_string(round) + ".txt")).c_str()), 0);
        if (round % 2) {
            ASSERT_EQ(symlink("/nonexistent/log", (dir / "result_gone.txt").c_str()), 0);
        }
        std::string first;
        for (const std::string& name : walkOrder(dir.path()))
            if (first.empty() && (name.starts_with("result_eio") || name == "result_gone.txt")) first = name;
        const std::vector<std::string> arguments = {dir.path(), "-v", "-cnf", "c", "-stats", "all", "-s", "never"};
        int openFileLimit = 0;
#ifndef QUORVEX_SANITIZED
        if (round % 4 >= 2) openFileLimit = 7;  // the walk also waits for descriptors
#endif
        const std::string sequential = runWithThreads(dir, arguments, "1", openFileLimit);
        EXPECT_NE(sequential.find("--- err\nCannot read the input path: " + (dir / first) + "\n"), std::string::npos)
            << "round " << round << ": " << sequential;
        EXPECT_EQ(sequential.find("never.csv"), std::string::npos) << "round " << round;
        EXPECT_EQ(runWithThreads(dir, arguments, "8", openFileLimit), sequential) << "round " << round;
    }
}

TEST(ParallelReading, FewDescriptorsStillReadEveryLog) {
#ifdef QUORVEX_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own";
#endif
    // Enough for one log at a time (standard three, table, listing, log), not for eight.
    TempDir dir;
    for (int i = 0; i < 50; ++i)
        writeFile(dir / ("result_" + std::to_string(i) + ".txt"), i % 2 ? "s SATISFIABLE\n" : "s UNSATISFIABLE\n");
    const std::vector<std::string> arguments = {dir.path(), "-v", "-s", "all", "-stats", "all"};
    const std::string sequential = runWithThreads(dir, arguments, "1", 7);
    EXPECT_EQ(sequential.substr(0, 9), "status 0\n");
    EXPECT_EQ(runWithThreads(dir, arguments, "8", 7), sequential);
}

// Logs go to the readers many at a time once the first are folded: a log that
// cannot be opened or read deep inside such a batch, or at its edges, still
// stops the run where one thread stops it, with the earlier logs' messages only.
TEST(ParallelReading, UnreadableLogInsideABatchStopsWhereOneThreadStops) {
    struct Case {
        const char* target;  // of the link that stands for the unreadable log
        int at;              // its place among the logs in walk order
    };
    const std::vector<Case> cases = {
        {"/nonexistent/log", 0}, {"/nonexistent/log", 1}, {"/nonexistent/log", 299}, {"/nonexistent/log", 599},
        {failingRead, 2},        {failingRead, 300},      {failingRead, 599},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (int i = 0; i < 600; ++i)
            writeFile(dir / ("result_" + std::to_string(i) + ".txt"), i % 3 ? "s SATISFIABLE\n" : "c Conflicts: 3\n");
        // The link replaces the log that stands at the place wanted.
        std::vector<std::string> logs;
        for (const std::string& name : walkOrder(dir.path()))
            if (name.starts_with("result_")) logs.push_back(name);
        const std::string unreadable = logs[static_cast<std::size_t>(c.at)];
        fs::remove(dir / unreadable);
        ASSERT_EQ(symlink(c.target, (dir / unreadable).c_str()), 0);
        const std::vector<std::string> arguments = {dir.path(), "-v", "-s", "all", "-stats", "never"};
        const std::string sequential = runWithThreads(dir, arguments, "1");
        EXPECT_NE(sequential.find("--- err\nCannot read the input path: " + (dir / unreadable) + "\n"), std::string::npos)
            << c.target << " at " << c.at << ": " << sequential;
        EXPECT_EQ(sequential.find("stats_never"), std::string::npos) << c.target << " at " << c.at;
        EXPECT_EQ(runWithThreads(dir, arguments, "8"), sequential) << c.target << " at " << c.at;
    }
}

// With descriptors for the listing but none for a log, the first log in walk
// order is the one that cannot be opened, however many readers try at once.
TEST(ParallelReading, NoDescriptorForALogStopsAtTheFirstLog) {
#ifdef QUORVEX_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own";
#endif
    TempDir dir;
    for (int i = 0; i < 40; ++i) writeFile(dir / ("result_" + std::to_string(i) + ".txt"), "s SATISFIABLE\n");
    std::string first;
    for (const std::string& name : walkOrder(dir.path()))
        if (first.empty() && name.starts_with("result_")) first = name;
    // Standard three, the table and the listing.
    const std::vector<std::string> arguments = {dir.path(), "-v", "-cnf", "c", "-s", "all"};
    const std::string sequential = runWithThreads(dir, arguments, "1", 5);
    EXPECT_NE(sequential.find("--- err\nCannot read the input path: " + (dir / first) + "\n"), std::string::npos)
        << sequential;
    EXPECT_EQ(runWithThreads(dir, arguments, "8", 5), sequential);
}

}  // namespace
