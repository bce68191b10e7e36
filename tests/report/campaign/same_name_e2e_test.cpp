// Layouts where every log has the same name, end to end: <instance>/stdout.txt,
// <instance>/run1/runsolver.solver with runsolver's files beside it, SLURM's
// slurm-<job>_<task>.out in family and instance folders, and a tar of them.
// Each is made here from real logs of the fixtures and gives the runs of the
// flat campaign of the same logs, only the log paths told otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_report.hpp"

namespace fs = std::filesystem;

namespace {

const std::string fixtures = REPORT_FIXTURES_DIR;

// The instances of a flat fixture campaign: its logs "result_<instance>.txt", side files aside.
std::vector<std::string> instancesOf(const std::string& folder) {
    std::vector<std::string> instances;
    for (const std::string& name : listDirectory(folder))
        if (name.starts_with("result_") && name.ends_with(".txt") && !name.ends_with(".var.txt") &&
            !name.ends_with(".watcher.txt"))
            instances.push_back(name.substr(7, name.size() - 11));
    return instances;
}

// Runs the report on one campaign; its runs.csv, and its summary.csv with the campaign's label.
struct Made {
    std::string runs, summary, err;
    int status = -1;
};

Made report(const std::string& out, const std::string& campaign) {
    const RunResult outcome = runReport({"-q", "-t", "5", "-o", out, campaign});
    return {readRunsCsv(out + "/runs.csv"), readSummaryCsv(out + "/summary.csv"), outcome.err, outcome.status};
}

}  // namespace

// minisat's real logs as <instance>/stdout.txt, and the same in a tar.
TEST(ReportSameNames, InstanceFoldersOfStdoutTxt) {
    TempDir dir;
    const std::string flat = fixtures + "/minisat";
    const std::vector<std::string> instances = instancesOf(flat);
    ASSERT_EQ(instances.size(), 5u);
    for (const std::string& instance : instances)
        copyTo(flat + "/result_" + instance + ".txt", dir / ("minisat/" + instance + "/stdout.txt"));
    const Made expected = report(dir / "flat", flat);
    ASSERT_EQ(expected.status, 0) << expected.err;
    const Made made = report(dir / "out", dir / "minisat");
    EXPECT_EQ(made.status, 0);
    EXPECT_EQ(made.err, expected.err);
    std::string runs = expected.runs;
    for (const std::string& instance : instances)
        runs = replacedAll(runs, ",result_" + instance + ".txt,", "," + instance + "/stdout.txt,");
    EXPECT_EQ(made.runs, runs);
    EXPECT_EQ(made.summary, expected.summary);

    // An archive of the folder: its one top folder is the campaign's own.
    ASSERT_EQ(std::system(("tar -cf " + dir / "minisat.tar" + " -C " + dir.path() + " minisat").c_str()), 0);
    const Made archived = report(dir / "tar", dir / "minisat.tar");
    EXPECT_EQ(archived.status, 0) << archived.err;
    std::string inTar = runs;
    for (const std::string& instance : instances)
        inTar = replacedAll(inTar, "," + instance + "/stdout.txt,", ",minisat.tar:minisat/" + instance + "/stdout.txt,");
    EXPECT_EQ(archived.runs, inTar);
    EXPECT_EQ(archived.summary, expected.summary);
}

// cadical under runsolver as <instance>/run1/runsolver.solver, its watcher
// and var files beside it (-o runsolver.solver -w runsolver.watcher -v runsolver.var):
// the wrapper's verdicts join the run as they do in the flat campaign.
TEST(ReportSameNames, RunFoldersOfRunsolverFiles) {
    TempDir dir;
    const std::string flat = fixtures + "/wrapped/runsolver-cadical";
    const std::vector<std::string> instances = instancesOf(flat);
    ASSERT_GE(instances.size(), 5u);
    const std::string camp = dir / "runsolver-cadical";
    for (const std::string& instance : instances) {
        const std::string run = camp + "/" + instance + "/run1/";
        copyTo(flat + "/result_" + instance + ".txt", run + "runsolver.solver");
        copyTo(flat + "/result_" + instance + ".watcher.txt", run + "runsolver.watcher");
        copyTo(flat + "/result_" + instance + ".var.txt", run + "runsolver.var");
    }
    const Made expected = report(dir / "flat", flat);
    ASSERT_EQ(expected.status, 0) << expected.err;
    const Made made = report(dir / "out", camp);
    EXPECT_EQ(made.status, 0);
    EXPECT_EQ(made.err, expected.err);
    std::string runs = expected.runs;
    for (const std::string& instance : instances)
        runs = replacedAll(runs, ",result_" + instance + ".txt,", "," + instance + "/run1/runsolver.solver,");
    EXPECT_EQ(made.runs, runs);
    EXPECT_EQ(made.summary, expected.summary);
    EXPECT_NE(made.runs.find("runsolver: out of time"), std::string::npos) << "the watcher's verdict is read";
}

// SLURM's outputs, each in its instance's folder under a family folder: the
// same runs as the flat campaign of family folders.
TEST(ReportSameNames, SlurmOutputsInFamilyAndInstanceFolders) {
    TempDir dir;
    const std::string flat = fixtures + "/minisat";
    const std::vector<std::string> instances = instancesOf(flat);
    int task = 0;
    for (const std::string& instance : instances) {
        const std::string family = instance.starts_with("php") ? "crafted" : "random";
        copyTo(flat + "/result_" + instance + ".txt", dir / ("families/" + family + "/result_" + instance + ".txt"));
        copyTo(flat + "/result_" + instance + ".txt",
               dir / ("slurm/" + family + "/" + instance + "/slurm-81234_" + std::to_string(++task) + ".out"));
    }
    const Made expected = report(dir / "flat", "minisat=" + dir / "families");
    ASSERT_EQ(expected.status, 0) << expected.err;
    const Made made = report(dir / "out", "minisat=" + dir / "slurm");
    EXPECT_EQ(made.status, 0);
    EXPECT_EQ(made.err, expected.err);
    std::string runs = expected.runs;
    task = 0;
    for (const std::string& instance : instances) {
        const std::string family = instance.starts_with("php") ? "crafted" : "random";
        runs = replacedAll(runs, "," + family + "/result_" + instance + ".txt,",
                           "," + family + "/" + instance + "/slurm-81234_" + std::to_string(++task) + ".out,");
    }
    EXPECT_EQ(made.runs, runs);
    EXPECT_EQ(made.summary, expected.summary);
    EXPECT_EQ(readFile(dir / "out/families.csv"), readFile(dir / "flat/families.csv"));
}
