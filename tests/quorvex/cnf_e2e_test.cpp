// -cnf: the list of CNF formula files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "run_quorvex.hpp"

namespace {

TEST(CnfList, NamesLoseCnfBz2AndXzOnceEach) {
    TempDir dir;
    for (const char* name :
         {"a.cnf", "a.cnf.bz2", "a.cnf.xz", "b.xz.cnf", "c.cnf.gz", "d.cnf.cnf", "e.cnfx", "f.cnf.bz2.xz", "g.bz2",
          "h.xz", "x.cnf.csv", "result_r.cnf.txt", "B.cnf", "a1.cnf", "q,\"1\".cnf"})
        writeFile(dir / name, "p cnf 1 1\n1 0\n");
    ASSERT_EQ(mkdir((dir / "set.cnf").c_str(), 0755), 0);
    RunResult r = runQuorvex({dir.path(), "-cnf", "all"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir / "cnf_all.csv"),
              "CNF\n\"q,\"\"1\"\"\"\nB\na\na\na\na1\nb\nc.gz\nd.cnf\nex\nf\nresult_r.txt\nset\nx.csv\n");
}

TEST(CnfList, VerboseNamesEachFoundFileBeforeRemoval) {
    TempDir dir;
    writeFile(dir / "k.cnf.xz", "");
    writeFile(dir / "result_k.txt", "");
    RunResult r = runQuorvex({dir.path(), "-v", "-cnf", "l"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "cnf mode is set\ncreating output file \"" + dir.path() + "/cnf_l.csv\".. done.\n" +
                         "reading directory \"" + dir.path() + "\" contents:\n found file k.cnf.xz\n");
    EXPECT_EQ(readFile(dir / "cnf_l.csv"), "CNF\nk\n");
}

// The table being written is one of the entries it lists when its own path holds
// ".cnf"; an earlier table of that name must change nothing.
TEST(CnfList, TheTableItselfIsListedOnceWithOrWithoutAnEarlierOne) {
    struct Case {
        const char* what;
        std::string directory;  // under the temporary folder
        std::vector<std::string> files;
        std::string output;
        std::string table;  // the file the rows land in
        std::string rows;
    };
    const std::vector<Case> cases = {
        {"output name with .cnf", "d", {"a.cnf"}, "x.cnf", "cnf_x.cnf.csv", "CNF\na\ncnf_x.csv\n"},
        {"directory named like a CNF file", "formulas.cnf", {"p.cnf.bz2", "readme"}, "all", "cnf_all.csv",
         "CNF\ncnf_all.csv\np\nreadme\n"},
        {"directory text ending in /", "formulas.cnf/", {"p.cnf"}, "all", "cnf_all.csv", "CNF\ncnf_all.csv\np\n"},
    };
    for (const Case& c : cases)
        for (bool earlier : {false, true}) {
            TempDir top;
            const std::string dir = top / c.directory;
            ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
            for (const std::string& name : c.files) writeFile(dir + "/" + name, "");
            if (earlier) writeFile(dir + "/" + c.table, "CNF\nstale\n");
            RunResult r = runQuorvex({dir, "-v", "-cnf", c.output});
            const std::string shown = std::string(c.what) + (earlier ? ", earlier table" : "");
            EXPECT_EQ(r.status, 0) << shown;
            EXPECT_EQ(r.err, "") << shown;
            EXPECT_EQ(readFile(dir + "/" + c.table), c.rows) << shown;
            // Found once, under its own name.
            const std::string found = " found file " + c.table + "\n";
            const std::size_t at = r.out.find(found);
            EXPECT_NE(at, std::string::npos) << shown << ": " << r.out;
            EXPECT_EQ(r.out.find(found, at + 1), std::string::npos) << shown << ": " << r.out;
            std::vector<std::string> left = c.files;
            left.push_back(c.table);
            std::sort(left.begin(), left.end());
            EXPECT_EQ(listDirectory(dir), left) << shown;
        }
}

// A table that is a link to a file beside it: the file is listed, once, as the
// table's rows land in it; the link holds no ".cnf" and is not.
TEST(CnfList, TableLinkedToAFileBesideIt) {
    for (bool earlier : {false, true}) {
        TempDir dir;
        writeFile(dir / "a.cnf", "");
        if (earlier) writeFile(dir / "t.cnf.csv", "CNF\nstale\n");
        ASSERT_EQ(symlink("t.cnf.csv", (dir / "cnf_m.csv").c_str()), 0);
        RunResult r = runQuorvex({dir.path(), "-cnf", "m"});
        expectQuietSuccess(r);
        EXPECT_EQ(readFile(dir / "t.cnf.csv"), "CNF\na\nt.csv\n") << earlier;
        EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"a.cnf", "cnf_m.csv", "t.cnf.csv"})) << earlier;
    }
}

TEST(CnfList, EmptyDirectoryGivesHeaderOnly) {
    TempDir dir;
    writeFile(dir / "notes.txt", "");
    RunResult r = runQuorvex({dir.path(), "-cnf", "none"});
    expectQuietSuccess(r);
    EXPECT_EQ(readFile(dir / "cnf_none.csv"), "CNF\n");
}

}  // namespace
