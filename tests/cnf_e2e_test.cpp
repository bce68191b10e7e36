// -cnf: the list of CNF formula files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e_support.hpp"

namespace {

TEST(CnfList, NamesLoseCnfBz2AndXzOnceEach) {
    TempDir dir;
    for (const char* name :
         {"a.cnf", "a.cnf.bz2", "a.cnf.xz", "b.xz.cnf", "c.cnf.gz", "d.cnf.cnf", "e.cnfx", "f.cnf.bz2.xz", "g.bz2",
          "h.xz", "x.cnf.csv", "result_r.cnf.txt", "B.cnf", "a1.cnf", "q,\"1\".cnf"})
        writeFile(dir / name, "p cnf 1 1\n1 0\n");
    // A directory is listed like a file, as set.
    ASSERT_EQ(mkdir((dir / "set.cnf").c_str(), 0755), 0);
    RunResult r = runQuorvex({dir.path(), "-cnf", "all"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // Equal names are kept, hence three rows of a. Byte order puts the quoted cell first and B
    // before a.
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

// The test for .cnf sees the full path, so even readme passes; the table file exists before the
// walk and is listed too.
TEST(CnfList, DirectoryTextWithCnfListsEveryEntryTheTableToo) {
    TempDir dir;
    const std::string formulas = dir / "formulas.cnf";
    ASSERT_EQ(mkdir(formulas.c_str(), 0755), 0);
    writeFile(formulas + "/p.cnf.bz2", "");
    writeFile(formulas + "/readme", "");
    RunResult r = runQuorvex({formulas, "-cnf", "all"});
    expectQuietSuccess(r);
    EXPECT_EQ(readFile(formulas + "/cnf_all.csv"), "CNF\ncnf_all.csv\np\nreadme\n");
}

// The table cnf_x.cnf.csv is created before the walk, matches by its own name and loses .cnf in
// its row.
TEST(CnfList, OutputNameWithCnfListsTheTableItself) {
    TempDir dir;
    RunResult r = runQuorvex({dir.path(), "-cnf", "x.cnf"});
    expectQuietSuccess(r);
    EXPECT_EQ(readFile(dir / "cnf_x.cnf.csv"), "CNF\ncnf_x.csv\n");
}

// notes.txt lacks .cnf, and so does the table's own path.
TEST(CnfList, EmptyDirectoryGivesHeaderOnly) {
    TempDir dir;
    writeFile(dir / "notes.txt", "");
    RunResult r = runQuorvex({dir.path(), "-cnf", "none"});
    expectQuietSuccess(r);
    EXPECT_EQ(readFile(dir / "cnf_none.csv"), "CNF\n");
}

}  // namespace
