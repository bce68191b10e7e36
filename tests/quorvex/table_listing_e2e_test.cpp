// The verbose listing of a table job names the folder's entries as a run that
// rewrites each table in place finds them: the table being written under its
// own name, where the folder lists that name, and never a temporary. What
// such a run prints, and leaves, is worked out on a twin folder in which each
// table is simply created at its job's start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "run_quorvex.hpp"

namespace {

const std::string solverHeader = "CNF,Simplify time (s),Solve time (s),Sat.\n";

struct Job {
    std::string option;  // "-cnf" or "-s"
    std::string name;
};

std::string tableName(const Job& job) { return (job.option == "-cnf" ? "cnf_" : "") + job.name + ".csv"; }

// The run's full path of an entry: the directory text, one "/" unless it ends in one, the name.
std::string fullPath(const std::string& directoryText, const std::string& name) {
    return directoryText + (directoryText.back() == '/' ? "" : "/") + name;
}

void eraseFirst(std::string& text, const std::string& piece) {
    const std::size_t at = text.find(piece);
    if (at != std::string::npos) text.erase(at, piece.size());
}

// One job of the plain run on the twin: the table created when missing, the
// twin walked in its own listing order, the table written. Returns what -v prints.
std::string plainJob(const std::string& twin, const std::string& directoryText, const Job& job) {
    const std::string table = twin + "/" + tableName(job);
    if (!fileExists(table)) writeFile(table, "");
    std::string out = job.option == "-cnf" ? "cnf mode is set\n" : "solver mode is set\n";
    out += "creating output file \"" + directoryText + "/" + tableName(job) + "\".. done.\n";
    out += "reading directory \"" + directoryText + "\" contents:\n";
    std::vector<std::string> rows;
    for (const std::string& name : listingOrder(twin)) {
        const std::string path = fullPath(directoryText, name);
        if (job.option == "-cnf") {
            if (path.find(".cnf") == std::string::npos) continue;
            out += " found file " + name + "\n";
            std::string row = name;
            for (const char* piece : {".cnf", ".bz2", ".xz"}) eraseFirst(row, piece);
            rows.push_back(row);
        } else {
            // The logs of these cases are empty: each gives the defaults' row.
            const bool marked = name.find("result_") != std::string::npos || name.find("simp_") != std::string::npos;
            if (!marked || path.find(".csv") != std::string::npos) continue;
            std::string bench = name;
            eraseFirst(bench, name.find("result_") != std::string::npos ? "result_" : "simp_");
            eraseFirst(bench, ".txt");
            out += " parsing file " + bench + ".. done\n";
            rows.push_back(bench + ",0.000000,-1.000000,I,");
        }
    }
    std::sort(rows.begin(), rows.end());
    std::string content = job.option == "-cnf" ? "CNF\n" : solverHeader;
    for (const std::string& row : rows) content += row + "\n";
    if (job.option == "-s") content += "Total time:,0.000000,SAT:,0,UNSAT:,0\n";
    writeFile(table, content);
    return out;
}

// The folder holds the twin's entries, each with the twin's bytes.
void expectSameFolder(const std::string& dir, const std::string& twin, const std::string& shown) {
    EXPECT_EQ(listDirectory(dir), listDirectory(twin)) << shown;
    for (const std::string& name : listDirectory(twin))
        EXPECT_EQ(readFile(dir + "/" + name), readFile(twin + "/" + name)) << shown << ": " << name;
}

TEST(TableListing, VerboseRunListsEachTableUnderItsOwnNameAsRewritingInPlaceDid) {
    struct Case {
        const char* what;
        std::string directory;             // as given, under the temporary folder
        std::vector<std::string> earlier;  // tables there before the run
        std::vector<Job> jobs;
    };
    const std::vector<Case> cases = {
        {"folder named like a CNF file, new table", "f.cnf", {}, {{"-cnf", "all"}}},
        {"folder named like a CNF file, earlier table", "f.cnf", {"cnf_all.csv"}, {{"-cnf", "all"}}},
        {"the same table twice", "f.cnf", {}, {{"-cnf", "all"}, {"-cnf", "all"}}},
        {"tables of earlier entries, new", "f.cnf", {}, {{"-s", "all"}, {"-cnf", "all"}, {"-cnf", "b"}}},
        {"tables of earlier entries, earlier ones",
         "f.cnf",
         {"all.csv", "cnf_all.csv"},
         {{"-cnf", "all"}, {"-s", "all"}, {"-cnf", "b"}}},
        {"directory text ending in /", "runs.cnf/", {"cnf_b.csv"}, {{"-cnf", "all"}, {"-cnf", "b"}}},
        {"plain folder, table named like a CNF file",
         "plain",
         {"cnf_x.cnf.csv"},
         {{"-cnf", "x.cnf"}, {"-s", "x.cnf"}, {"-cnf", "y.cnf"}, {"-cnf", "x.cnf"}}},
        {"table names holding result_",
         "f.cnf",
         {"result_q.csv"},
         {{"-cnf", "result_q"}, {"-s", "result_q"}, {"-cnf", "result_q"}}},
    };
    const std::vector<std::string> files = {"a.cnf", "b.cnf.xz", "notes", "result_a.txt", "simp_b.txt", "z.cnf.bz2"};
    for (const Case& c : cases)
        for (int many : {0, 300}) {
            // Enough entries to spread the folder over several blocks of its listing.
            std::vector<std::string> names = files;
            for (int i = 0; i < many; ++i) names.push_back("formula-with-a-long-name-" + std::to_string(i) + ".cnf");
            TempDir top, twinTop;
            const std::string dir = top / c.directory, twin = twinTop / c.directory;
            ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
            ASSERT_EQ(mkdir(twin.c_str(), 0755), 0);
            for (const std::string& folder : {dir, twin}) {
                for (const std::string& name : names) writeFile(folder + "/" + name, "");
                for (const std::string& name : c.earlier) writeFile(folder + "/" + name, "an earlier table\n");
            }
            std::vector<std::string> arguments = {dir, "-v"};
            std::string expected;
            for (const Job& job : c.jobs) {
                arguments.push_back(job.option);
                arguments.push_back(job.name);
                expected += plainJob(twin, dir, job);
            }
            const std::string shown = std::string(c.what) + ", " + std::to_string(names.size()) + " files";
            RunResult r = runQuorvex(arguments);
            EXPECT_EQ(r.status, 0) << shown;
            EXPECT_EQ(r.err, "") << shown;
            EXPECT_EQ(r.out, expected) << shown;
            expectSameFolder(dir, twin, shown);
        }
}

// A process id that no process holds: a child's, once waited for.
pid_t goneProcessId() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// Temporaries that killed runs left are no entries the listing shows, and are
// gone once the first table job has walked the folder; nothing else goes: not
// a running process's, not a file of someone else's named alike.
TEST(TableListing, AbandonedTemporariesAreRemovedBeforeTheWalk) {
    const std::string gone = std::to_string(goneProcessId());
    const std::string alive = std::to_string(getpid());
    struct Planted {
        std::string name;
        std::string content;
        bool removed;
    };
    const std::vector<Planted> planted = {
        {"cnf_all.csv.tmp-" + gone, "CNF\nhal", true},
        {"all.csv.tmp-" + gone, "", true},  // killed before its header
        {"stats_s.csv.tmp-" + gone,
         "CNF,C2V Ratio,Conflicts,Propagations,Single Decisions,Multiple Decisions,MDM Calls,Solve time (s)\n", true},
        {"cnf_all.csv.tmp-" + alive, "CNF\n", false},  // its run goes on
        {"data.csv.tmp-" + gone, "user data\n", false},
        {"cnf_all.csv.tmp-" + gone + ".bak", "CNF\n", false},
        {"cnf_all.csv.tmp-0" + gone, "CNF\n", false},
        {"cnf_all.csv.tmp-" + gone + "x", "CNF\n", false},
        {"cnf_all.csv.tmp-", "CNF\n", false},
        {"notes.txt.tmp-" + gone, "CNF\n", false},
        {"z.csv.tmp-" + gone, "CNF,Simplify time (s),Solve time (s),Sat.,x\n", false},
    };
    struct Case {
        const char* what;
        std::string directory;
        std::vector<Job> jobs;
    };
    const std::vector<Case> cases = {
        {"every entry listed", "f.cnf", {{"-cnf", "all"}}},
        {"log table first", "f.cnf", {{"-s", "all"}, {"-cnf", "all"}}},
    };
    for (const Case& c : cases) {
        TempDir top, twinTop;
        const std::string dir = top / c.directory, twin = twinTop / c.directory;
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(twin.c_str(), 0755), 0);
        for (const std::string& folder : {dir, twin}) writeFile(folder + "/a.cnf", "");
        for (const Planted& p : planted) {
            writeFile(dir + "/" + p.name, p.content);
            if (!p.removed) writeFile(twin + "/" + p.name, p.content);
        }
        // Nor a link or a folder named so.
        for (const std::string& folder : {dir, twin}) {
            ASSERT_EQ(symlink(("all.csv.tmp-" + alive).c_str(), (folder + "/link.csv.tmp-" + gone).c_str()), 0);
            writeFile(folder + "/all.csv.tmp-" + alive, "");
            ASSERT_EQ(mkdir((folder + "/set.csv.tmp-" + gone).c_str(), 0755), 0);
        }
        // A run without a table job leaves the folder alone.
        const std::vector<std::string> before = listDirectory(dir);
        RunResult idle = runQuorvex({dir, "-v"});
        expectQuietSuccess(idle);
        EXPECT_EQ(listDirectory(dir), before) << c.what;

        std::vector<std::string> arguments = {dir, "-v"};
        std::string expected;
        for (const Job& job : c.jobs) {
            arguments.push_back(job.option);
            arguments.push_back(job.name);
            expected += plainJob(twin, dir, job);
        }
        RunResult r = runQuorvex(arguments);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
        EXPECT_EQ(r.out, expected) << c.what;
        expectSameFolder(dir, twin, c.what);
    }
}

}  // namespace
