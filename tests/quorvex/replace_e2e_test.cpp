// Table files are replaced whole: a run interrupted by a signal or failing at
// its last write leaves the earlier table as it was and no temporary behind,
// and what cannot be replaced faithfully is rewritten in place as before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "run_quorvex.hpp"

namespace {

const std::string solverHeader = "CNF,Simplify time (s),Solve time (s),Sat.\n";
const std::string earlierTable = "an earlier table, whole\n";

// Entries named like a table's temporary.
std::vector<std::string> temporariesIn(const std::string& dir) {
    std::vector<std::string> found;
    for (const std::string& name : listDirectory(dir))
        if (name.find(".tmp-") != std::string::npos) found.push_back(name);
    return found;
}

TEST(TableReplacement, SignalPartWayLeavesTheEarlierTableAndNoTemporary) {
    // About 170 MB of lines the solver table parses: over a second of reading
    // on one thread, long enough on eight to be stopped well before the end.
    TempDir dir;
    std::string log;
    for (int i = 0; i < 4000; ++i) log += "c total process time 1.5\nc Solver time: 2\n";
    log += "s SATISFIABLE\n";
    for (int i = 0; i < 1000; ++i) writeFile(dir / ("result_" + std::to_string(10000 + i) + ".txt"), log);

    struct Case {
        int signal;
        const char* threads;
        bool earlier;  // an earlier all.csv; else the run creates it
    };
    for (const Case& c : {Case{SIGINT, "1", true}, Case{SIGTERM, "8", true}, Case{SIGHUP, "8", true},
                          Case{SIGINT, "8", true}, Case{SIGTERM, "8", false}}) {
        const std::string shown =
            std::string(strsignal(c.signal)) + ", threads " + c.threads + (c.earlier ? "" : ", no earlier table");
        if (c.earlier)
            writeFile(dir / "all.csv", earlierTable);
        else
            std::remove((dir / "all.csv").c_str());
        RunOptions options;
        options.environment = {std::string("QUORVEX_THREADS=") + c.threads};
        QuorvexProcess run({dir.path(), "-v", "-cnf", "early", "-s", "all"}, options);
        // A new table is written under its own name, an earlier one's successor beside it.
        const std::string written = c.earlier ? dir / ("all.csv.tmp-" + std::to_string(run.pid())) : dir / "all.csv";
        // Part-way: the new table is being written and logs have been read.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(fileExists(written) && run.outputSoFar().find(" parsing file ") != std::string::npos) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(kill(run.pid(), c.signal), 0) << shown;
        RunResult r = run.wait();
        EXPECT_EQ(r.signal, c.signal) << shown << ": status " << r.status;
        EXPECT_EQ(r.err, "") << shown;
        // The earlier table whole, or none where there was none.
        if (c.earlier) {
            EXPECT_EQ(readFile(dir / "all.csv"), earlierTable) << shown;
        } else {
            EXPECT_FALSE(fileExists(dir / "all.csv")) << shown;
        }
        EXPECT_EQ(readFile(dir / "cnf_early.csv"), "CNF\n") << shown;  // complete before the signal
        EXPECT_EQ(temporariesIn(dir.path()), std::vector<std::string>{}) << shown;
    }
}

TEST(TableReplacement, FailedLastWriteLeavesTheEarlierTable) {
    TempDir dir;
    for (int i = 0; i < 100; ++i) writeFile(dir / ("result_" + std::to_string(i) + ".txt"), "s SATISFIABLE\n");
    writeFile(dir / "all.csv", earlierTable);
    RunOptions limited;
    limited.fileSizeLimit = 1000;  // the header fits, the rows do not
    RunResult r = runQuorvex({dir.path(), "-cnf", "early", "-s", "all", "-cnf", "late"}, limited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "cannot write output file\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir / "all.csv"), earlierTable);
    EXPECT_EQ(readFile(dir / "cnf_early.csv"), "CNF\n");
    EXPECT_FALSE(fileExists(dir / "cnf_late.csv"));
    EXPECT_EQ(temporariesIn(dir.path()), std::vector<std::string>{});
}

TEST(TableReplacement, LinkedTableStaysALinkToTheNewTable) {
    struct Case {
        const char* what;
        std::string link;    // where all.csv points, relative to the campaign
        std::string target;  // the file that then holds the table, relative to the folder
    };
    const std::vector<Case> cases = {
        {"relative, another directory", "../elsewhere/kept.csv", "elsewhere/kept.csv"},
        {"beside the link", "real.csv", "logs/real.csv"},
        {"through a second link", "hop.csv", "elsewhere/kept.csv"},
    };
    for (const Case& c : cases) {
        TempDir top;
        ASSERT_EQ(mkdir((top / "logs").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((top / "elsewhere").c_str(), 0755), 0);
        writeFile(top / "logs/result_a.txt", "s SATISFIABLE\n");
        ASSERT_EQ(symlink("../elsewhere/kept.csv", (top / "logs/hop.csv").c_str()), 0);
        writeFile(top / c.target, earlierTable);
        ASSERT_EQ(symlink(c.link.c_str(), (top / "logs/all.csv").c_str()), 0);
        RunResult r = runQuorvex({top / "logs", "-s", "all"});
        expectQuietSuccess(r);
        char pointsTo[256] = {};
        ASSERT_GT(readlink((top / "logs/all.csv").c_str(), pointsTo, sizeof pointsTo - 1), 0) << c.what;
        EXPECT_EQ(std::string(pointsTo), c.link) << c.what;
        EXPECT_EQ(readFile(top / c.target),
                  solverHeader + "a,0.000000,0.000000,S,\nTotal time:,0.000000,SAT:,1,UNSAT:,0\n")
            << c.what;
        EXPECT_EQ(temporariesIn(top / "logs"), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(temporariesIn(top / "elsewhere"), std::vector<std::string>{}) << c.what;
    }
}

TEST(TableReplacement, ReplacedTableKeepsItsPermissions) {
    TempDir dir;
    writeFile(dir / "result_a.txt", "s SATISFIABLE\n");
    writeFile(dir / "all.csv", earlierTable);
    ASSERT_EQ(chmod((dir / "all.csv").c_str(), 0604), 0);
    expectQuietSuccess(runQuorvex({dir.path(), "-s", "all"}));
    struct stat info;
    ASSERT_EQ(stat((dir / "all.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(readFile(dir / "all.csv"),
              solverHeader + "a,0.000000,0.000000,S,\nTotal time:,0.000000,SAT:,1,UNSAT:,0\n");
}

// Where replacing would do what rewriting does not, the table is rewritten in
// place, with the outcome that has.
TEST(TableReplacement, TablesThatCannotBeReplacedAreRewrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as nobody among root's files";
    const std::string table = solverHeader + "a,0.000000,0.000000,S,\nTotal time:,0.000000,SAT:,1,UNSAT:,0\n";
    struct Case {
        const char* what;
        mode_t directoryMode, tableMode;
        bool unprivileged, hardLink;
        int status;
        std::string out;
        std::string tableAfter;
    };
    const std::vector<Case> cases = {
        // No temporary can be made beside it; the table itself may be written.
        {"directory not writable", 0755, 0666, true, false, 0, "", table},
        // The directory would allow replacing it, the file forbids writing it.
        {"table not writable", 0777, 0444, true, false, 1, "cannot open output file\n", earlierTable},
        // Its other name shows the new table, as it did.
        {"second name", 0755, 0644, false, true, 0, "", table},
    };
    for (const Case& c : cases) {
        TempDir top;
        const std::string dir = top / "logs";
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        writeFile(dir + "/result_a.txt", "s SATISFIABLE\n");
        writeFile(dir + "/all.csv", earlierTable);
        ASSERT_EQ(chmod((dir + "/all.csv").c_str(), c.tableMode), 0);
        if (c.hardLink) {
            ASSERT_EQ(link((dir + "/all.csv").c_str(), (dir + "/same.csv").c_str()), 0);
        }
        ASSERT_EQ(chmod(dir.c_str(), c.directoryMode), 0);
        RunOptions options;
        options.unprivileged = c.unprivileged;
        RunResult r = runQuorvex({dir, "-s", "all"}, options);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
        EXPECT_EQ(readFile(dir + "/all.csv"), c.tableAfter) << c.what;
        if (c.hardLink) {
            EXPECT_EQ(readFile(dir + "/same.csv"), c.tableAfter) << c.what;
        }
        EXPECT_EQ(temporariesIn(dir), std::vector<std::string>{}) << c.what;
    }
}

}  // namespace
