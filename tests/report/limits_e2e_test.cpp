// quorvex-report under memory limits: an address space (ulimit -v) that holds
// the run but not the threads asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "report_support.hpp"

namespace fs = std::filesystem;

namespace {

// Status, both streams and every file of the report folder, which is then removed.
std::string reportOutcome(const Outcome& outcome, const std::string& folder) {
    std::string all = "status " + std::to_string(outcome.status) + "\n--- out\n" + outcome.out + "--- err\n" + outcome.err;
    std::error_code missing;
    if (fs::is_directory(folder, missing))
        for (const std::string& name : entryNames(folder)) all += "--- " + name + "\n" + fileText(folder + "/" + name);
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
    ScratchDir dir;
    const std::vector<std::string> arguments = {"-o", dir / "out", "--cnf=" SAMPLE_CAMPAIGN_DIR, SAMPLE_CAMPAIGN_DIR};
    const std::string sequential = reportOutcome(runReportBinaryLimited(arguments, 0, "1"), dir / "out");
    ASSERT_NE(sequential.find("--- runs.csv"), std::string::npos) << sequential;
    for (long mebibytes : {200L, 600L})
        for (const char* threads : {"15", "64"})
            EXPECT_EQ(reportOutcome(runReportBinaryLimited(arguments, mebibytes << 20, threads), dir / "out"), sequential)
                << mebibytes << " MiB, " << threads << " threads";
}
