// quorvex-report under memory limits: an address space (ulimit -v) that holds
// the run but not the threads asked for, or less than a log's longest line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_report.hpp"

namespace fs = std::filesystem;

namespace {

// addressSpace bytes of address space (as `ulimit -v` allows; 0: unchanged)
// and QUORVEX_THREADS=threads (empty: as the test runs).
RunOptions limited(long addressSpace, const std::string& threads) {
    RunOptions options;
    options.addressSpaceLimit = addressSpace;
    if (!threads.empty()) options.environment.push_back("QUORVEX_THREADS=" + threads);
    return options;
}

// Status, both streams and every file of the report folder, which is then removed.
std::string reportOutcome(const RunResult& outcome, const std::string& folder) {
    std::string all = "status " + std::to_string(outcome.status) + "\n--- out\n" + outcome.out + "--- err\n" + outcome.err;
    std::error_code missing;
    if (fs::is_directory(folder, missing))
        for (const std::string& name : listDirectory(folder)) all += "--- " + name + "\n" + readFile(folder + "/" + name);
    fs::remove_all(folder, missing);
    return all;
}

}  // namespace

// Logs read on the pipeline, formulas checked through their three stages each,
// plots and page data beside the tables: every thread the system refuses is
// done without, and the report is the one a single thread writes.
TEST(ReportLimits, AnAddressSpaceTooSmallForTheThreadsGivesTheOneThreadReport) {
#ifdef QUORVEX_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime reserves more address space than any limit here";
#endif
    TempDir dir;
    const std::vector<std::string> arguments = {"-o", dir / "out", "--cnf=" SAMPLE_CAMPAIGN_DIR, SAMPLE_CAMPAIGN_DIR};
    const std::string sequential = reportOutcome(runReport(arguments, limited(0, "1")), dir / "out");
    ASSERT_NE(sequential.find("--- runs.csv"), std::string::npos) << sequential;
    for (long mebibytes : {200L, 600L})
        for (const char* threads : {"15", "64"})
            EXPECT_EQ(reportOutcome(runReport(arguments, limited(mebibytes << 20, threads)), dir / "out"), sequential)
                << mebibytes << " MiB, " << threads << " threads";
}

// Logs of 300 MB whose second line never ends (NUL bytes to the end: a
// sparse file, and the same packed by zstd, which the line reader takes in
// lent blocks): each run is read in the line limit's memory, not the line's,
// judged on what its kept part holds, and its reason says the line was cut.
TEST(ReportLimits, AThreeHundredMegabyteLineIsReadInBoundedMemory) {
#ifdef QUORVEX_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime reserves more address space than any limit here";
#endif
    TempDir dir;
    fs::create_directory(dir / "c");
    {
        const std::string start = "c Solver time: 2.5 s\ns SATISFIABLE ";
        const int fd = open((dir / "c/result_plain.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
        ASSERT_EQ(ftruncate(fd, 300000000), 0);
        close(fd);
    }
    std::string expectedRuns =
        "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,check,family\n"
        "c,normal,,UNSAT,,,,,,,result_normal.txt,,,,\n";
    if (std::system("command -v zstd >/dev/null 2>&1") == 0) {
        const std::string command = "zstd -q -1 -c " + (dir / "c/result_plain.txt") + " > " + (dir / "c/result_packed.txt.zst");
        ASSERT_EQ(std::system(command.c_str()), 0);
        expectedRuns += "c,packed,,UNKNOWN,,,,,,,result_packed.txt.zst,no answer; a line was cut at 64 MiB,,,\n";
    }
    expectedRuns += "c,plain,,UNKNOWN,,,,,,,result_plain.txt,no answer; a line was cut at 64 MiB,,,\n";
    writeFile(dir / "c/result_normal.txt", "s UNSATISFIABLE\nc Solver time: 1.0\n");
    for (const char* threads : {"1", "15"}) {
        const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "c"}, limited(600L << 20, threads));
        EXPECT_EQ(outcome.status, 0) << threads << " threads: " << outcome.err;
        EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), expectedRuns) << threads << " threads";
        fs::remove_all(dir / "out");
    }
}

// Memory that runs out while a log is read (here a line near the line limit
// in an address space too small for it): a message naming the log, exit 1,
// no temporary folder left and the earlier report as it was, on one thread
// and on fifteen.
TEST(ReportLimits, OutOfMemoryNamesTheLogAndKeepsTheEarlierReport) {
#ifdef QUORVEX_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime reserves more address space than any limit here";
#endif
    TempDir dir;
    fs::create_directory(dir / "c");
    writeFile(dir / "c/result_big.txt",
            "c CaDiCaL Version 1.5\ns SATISFIABLE\nc " + std::string(60u << 20, 'x') + "\n");
    writeFile(dir / "c/result_small.txt", "s UNSATISFIABLE\n");
    ASSERT_EQ(runReport({"-q", "-o", dir / "out", dir / "c"}).status, 0);
    const std::string earlier = reportOutcome(RunResult{}, dir / "out");
    ASSERT_EQ(runReport({"-q", "-o", dir / "out", dir / "c"}).status, 0);
    for (const char* threads : {"1", "15"}) {
        const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "c"}, limited(100L << 20, threads));
        EXPECT_EQ(outcome.status, 1) << threads;
        EXPECT_EQ(outcome.err, "quorvex-report: out of memory while reading " + dir / "c/result_big.txt" + "\n") << threads;
        EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"c", "out"})) << threads;
        EXPECT_EQ(reportOutcome(RunResult{}, dir / "out"), earlier) << threads;
        ASSERT_EQ(runReport({"-q", "-o", dir / "out", dir / "c"}).status, 0);
    }
}
