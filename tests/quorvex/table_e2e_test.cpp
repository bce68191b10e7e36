// The table-job skeleton: table files, input selection, benchmark names, sorting,
// quoting, progress messages and the ways a run fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "run_quorvex.hpp"

namespace {

const std::string statsHeader =
    "CNF,C2V Ratio,Conflicts,Propagations,Single Decisions,Multiple Decisions,MDM Calls,Solve time (s)\n";
const std::string solverHeader = "CNF,Simplify time (s),Solve time (s),Sat.\n";
// The solver table ends in this totals row even when no log was selected. A run that stops early
// leaves the header alone, so the row also tells a finished table from an interrupted one.
const std::string emptyTotals = "Total time:,0.000000,SAT:,0,UNSAT:,0\n";

// A stats row of a log whose only keyword line is "c Conflicts: <n>".
std::string statsRow(const std::string& name, const std::string& conflicts) {
    // The two commas leave the C2V Ratio cell empty, and the five after the conflicts skip four
    // empty cells to reach the solve time, giving eight cells in all. The arguments are inserted
    // as they are, so a text that needs quoting can't be built with this helper.
    return name + ",," + conflicts + ",,,,,0.000000\n";
}

// Eleven entries give seven rows. The row name is the file name without "result_" and ".txt",
// wherever they stand: x_result_y.txt.bak becomes x_y.bak, and result_.txt becomes an empty name.
// "simp_" goes only where there is no "result_", so simp_result_a.txt becomes simp_a, while
// simp_x.txt becomes a second x.
TEST(InputSelection, BenchmarkNamesAndSkippedEntries) {
    TempDir dir;
    // The colour starts right behind the colon, so the expected cell is a bare 7. In an uncoloured
    // line the blank after the colon stays part of the value.
    const std::string log = "c Conflicts:" + COLOUR + "7" + RESET + "\n";
    writeFile(dir / "result_x.txt", log);
    writeFile(dir / "simp_x.txt", log);
    writeFile(dir / "simp_result_a.txt", log);
    writeFile(dir / "result_a.log", log);
    writeFile(dir / "x_result_y.txt.bak", log);
    writeFile(dir / "result_.txt", log);
    writeFile(dir / "result_old.csv", log);  // tables are never read
    // The name ends in .txt, yet ".csv" anywhere in it is enough to leave the entry out.
    writeFile(dir / "result_csv.csv.txt", log);
    writeFile(dir / "notes.txt", log);                        // neither result_ nor simp_
    writeFile(dir / "RESULT_up.txt", log);                    // case matters
    ASSERT_EQ(mkdir((dir / "result_sub").c_str(), 0755), 0);  // opened, yields no line
    RunResult r = runQuorvex({dir.path(), "-stats", "t"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir / "stats_t.csv"), statsHeader + statsRow("", "7") + statsRow("a.log", "7") +
                                                 statsRow("simp_a", "7") + statsRow("sub", "") + statsRow("x", "7") +
                                                 statsRow("x", "7") + statsRow("x_y.bak", "7"));
}

TEST(InputSelection, DirectoryTextWithCsvSelectsNothing) {
    TempDir dir;
    const std::string runs = dir / "runs.csv";
    ASSERT_EQ(mkdir(runs.c_str(), 0755), 0);
    writeFile(runs + "/result_a.txt", "s SATISFIABLE\n");
    RunResult r = runQuorvex({runs, "-s", "all"});
    expectQuietSuccess(r);
    EXPECT_EQ(readFile(runs + "/all.csv"), solverHeader + emptyTotals);
}

TEST(TableFile, TrailingSlashGivesDoubleSlashInTablePathOnly) {
    TempDir dir;
    writeFile(dir / "result_a.txt", "c Conflicts: 3\n");
    // -v stands after the table option here and still applies to it, so options are read to the
    // end before the first table is begun.
    RunResult r = runQuorvex({dir.path() + "/", "-stats", "x", "-v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "solver statistics mode is set\ncreating output file \"" + dir.path() +
                         "//stats_x.csv\".. done.\nreading directory \"" + dir.path() +
                         "/\" contents:\n parsing file a.. done\n");
    EXPECT_EQ(readFile(dir / "stats_x.csv"), statsHeader + statsRow("a", " 3"));
}

// Both -s jobs write all.csv, and the second one starts from nothing: SAT is 1, not 2, and no
// stale text remains. The -stats job has the same output name but lands in stats_all.csv, so it
// doesn't touch the solver table.
TEST(TableFile, SameOutputNameRewritesAndModesUsePrefixes) {
    TempDir dir;
    writeFile(dir / "result_a.txt", "s SATISFIABLE\n");
    writeFile(dir / "all.csv", "stale content\n");
    RunResult r = runQuorvex({dir.path(), "-s", "all", "-stats", "all", "-s", "all"});
    expectQuietSuccess(r);
    EXPECT_EQ(readFile(dir / "all.csv"),
              solverHeader + "a,0.000000,0.000000,S,\nTotal time:,0.000000,SAT:,1,UNSAT:,0\n");
    EXPECT_EQ(readFile(dir / "stats_all.csv"), statsHeader + "a,,,,,,,0.000000\n");
}

// Tables are made in argument order and the first failure ends the run. The missing directory "no"
// isn't created for the table.
TEST(TableFile, OutputInMissingSubdirectoryCannotBeOpened) {
    TempDir dir;
    writeFile(dir / "a.cnf", "");
    RunResult r = runQuorvex({dir.path(), "-cnf", "first", "-s", "no/such", "-cnf", "later"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "cannot open output file\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir / "cnf_first.csv"), "CNF\na\n");  // earlier tables stay complete
    EXPECT_FALSE(fileExists(dir / "cnf_later.csv"));         // later entries never run

    r = runQuorvex({dir.path(), "-v", "-s", "no/such"});
    EXPECT_EQ(r.status, 1);
    // The progress line is printed before the open and gets its " done." only afterwards, so the
    // failure message follows the two dots directly.
    EXPECT_EQ(r.out,
              "solver mode is set\ncreating output file \"" + dir.path() + "/no/such.csv\"..cannot open output file\n");
}

// A log that cannot be read stops the run: an earlier table stays whole, a
// table the run made keeps its header line only.
TEST(TableFile, UnreadableLogStopsTheRunAndKeepsAnEarlierTable) {
    struct Case {
        const char* target;
        std::string verboseEnd;  // what verbose output ends with, after the reading-directory line
        bool earlier;            // an all.csv there before the run
    };
    const std::vector<Case> cases = {
        {"/nonexistent/target", "", true},  // the open fails: the log is never begun
        {"/nonexistent/target", "", false},
        // The open succeeds, the first read fails (offset 0 of a process's memory is never mapped).
        {"/proc/self/mem", " parsing file b..", true},
        {"/proc/self/mem", " parsing file b..", false},
    };
    const std::string earlierTable = "an earlier table\n";
    for (const Case& c : cases) {
        const std::string shown = std::string(c.target) + (c.earlier ? ", earlier table" : ", no earlier table");
        // With no earlier table the file holds the header alone: the row of the readable
        // result_a.txt and the totals are not written either.
        const std::string left = c.earlier ? earlierTable : solverHeader;
        TempDir dir;
        writeFile(dir / "result_a.txt", "s SATISFIABLE\n");
        if (c.earlier) writeFile(dir / "all.csv", earlierTable);
        ASSERT_EQ(symlink(c.target, (dir / "result_b.txt").c_str()), 0);
        RunResult r = runQuorvex({dir.path(), "-cnf", "early", "-s", "all", "-cnf", "late"});
        EXPECT_EQ(r.status, 1) << shown;
        EXPECT_EQ(r.out, "") << shown;
        // An unreadable input is reported on stderr, whereas a table that can't be opened or
        // written is reported on stdout.
        EXPECT_EQ(r.err, "Cannot read the input path: " + (dir / "result_b.txt") + "\n") << shown;
        EXPECT_EQ(readFile(dir / "all.csv"), left) << shown;
        EXPECT_EQ(readFile(dir / "cnf_early.csv"), "CNF\n") << shown;
        // No temporary stays behind, and the later table is never begun.
        EXPECT_EQ(listDirectory(dir.path()),
                  (std::vector<std::string>{"all.csv", "cnf_early.csv", "result_a.txt", "result_b.txt"}))
            << shown;

        // With result_a.txt gone, result_b.txt is the only log, so the verbose output doesn't
        // depend on the order in which logs are read. The second run finds the all.csv that the
        // first one left, which is why the same content is expected again, even if that is only a
        // header.
        ASSERT_EQ(unlink((dir / "result_a.txt").c_str()), 0);
        r = runQuorvex({dir.path(), "-v", "-s", "all"});
        EXPECT_EQ(r.status, 1) << shown;
        EXPECT_EQ(r.out, "solver mode is set\ncreating output file \"" + dir.path() + "/all.csv\".. done.\n" +
                             "reading directory \"" + dir.path() + "\" contents:\n" + c.verboseEnd)
            << shown;
        EXPECT_EQ(r.err, "Cannot read the input path: " + (dir / "result_b.txt") + "\n") << shown;
        EXPECT_EQ(readFile(dir / "all.csv"), left) << shown;
        EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"all.csv", "cnf_early.csv", "result_b.txt"}))
            << shown;
    }
}

// /dev/full can be opened, but every write to it fails with "no space left". This separates a
// failed write from a failed open.
TEST(TableFile, FailedWriteIsReportedAndStopsTheRun) {
    TempDir dir;
    writeFile(dir / "result_a.txt", "s SATISFIABLE\n");
    ASSERT_EQ(symlink("/dev/full", (dir / "full.csv").c_str()), 0);
    RunResult r = runQuorvex({dir.path(), "-cnf", "early", "-s", "full", "-cnf", "late"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "cannot write output file\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir / "cnf_early.csv"), "CNF\n");
    EXPECT_FALSE(fileExists(dir / "cnf_late.csv"));

    ASSERT_EQ(symlink("/dev/full", (dir / "cnf_dev.csv").c_str()), 0);
    r = runQuorvex({dir.path(), "-cnf", "dev", "-v"});
    EXPECT_EQ(r.status, 1);
    // The open has succeeded, so " done." is there, and the error shows up only after the
    // directory has been read.
    EXPECT_EQ(r.out, "cnf mode is set\ncreating output file \"" + dir.path() + "/cnf_dev.csv\".. done.\n" +
                         "reading directory \"" + dir.path() + "\" contents:\ncannot write output file\n");
}

TEST(TableFile, DirectoryWithoutReadPermissionIsReported) {
    TempDir dir;
    writeFile(dir / "result_a.txt", "s SATISFIABLE\n");
    ASSERT_EQ(chmod(dir.path().c_str(), 0333), 0);  // no listing; creating the table still works
    RunOptions asNobody;
    // Root may list a directory whatever its mode says, so the run has to give up that privilege
    // for 0333 to have an effect.
    asNobody.unprivileged = true;
    RunResult r = runQuorvex({dir.path(), "-s", "x"}, asNobody);
    // Read permission comes back before the checks, so the folder can be listed again whichever of
    // them fails.
    ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Cannot read the directory: " + dir.path() + "\n");
    EXPECT_EQ(readFile(dir / "x.csv"), solverHeader);
}

TEST(TableFile, ListingWithoutDescriptorIsReported) {
#ifdef QUORVEX_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own";
#endif
    TempDir dir;
    writeFile(dir / "result_a.txt", "s SATISFIABLE\n");
    // A working listing would add a row for each of these two files, so the bare headers below
    // show that none was read.
    writeFile(dir / "a.cnf", "");
    // Three standard descriptors plus the table file: nothing is left for the listing.
    RunOptions noDescriptorLeft;
    // A limit of 4 allows descriptors 0 to 3, and the table file takes number 3.
    noDescriptorLeft.openFileLimit = 4;
    for (const char* option : {"-s", "-cnf"}) {
        RunResult r = runQuorvex({dir.path(), option, "x"}, noDescriptorLeft);
        EXPECT_EQ(r.status, 1) << option;
        EXPECT_EQ(r.out, "") << option;
        EXPECT_EQ(r.err, "Cannot read the directory: " + dir.path() + "\n") << option;
    }
    EXPECT_EQ(readFile(dir / "x.csv"), solverHeader);
    EXPECT_EQ(readFile(dir / "cnf_x.csv"), "CNF\n");
}

// Whole rows are compared, including the comma after the name. "+" (0x2B), "," (0x2C) and "-"
// (0x2D) therefore put x+1 before x and x before x-1. For equal names the next cells decide as
// text, so 10 comes before 2. Bytes count as unsigned, which puts the name starting with 0xC3
// last.
TEST(RowList, SortedBytewiseOnWrittenTextWithDuplicatesKept) {
    TempDir dir;
    const std::string log = "c Conflicts:" + COLOUR + "1" + RESET + "\n";
    for (const char* name : {"result_x-1", "result_x", "result_x+1", "result_B", "result_a", "result_a1", "simp_dup",
                             "result_dup", "result_\xc3\xa9"})
        writeFile(dir / name, log);
    writeFile(dir / "result_same", "c Conflicts:" + COLOUR + "2" + RESET + "\n");
    writeFile(dir / "simp_same", "c Conflicts:" + COLOUR + "10" + RESET + "\n");
    RunResult r = runQuorvex({dir.path(), "-stats", "t"});
    expectQuietSuccess(r);
    EXPECT_EQ(readFile(dir / "stats_t.csv"), statsHeader + statsRow("B", "1") + statsRow("a", "1") +
                                                 statsRow("a1", "1") + statsRow("dup", "1") + statsRow("dup", "1") +
                                                 statsRow("same", "10") + statsRow("same", "2") + statsRow("x+1", "1") +
                                                 statsRow("x", "1") + statsRow("x-1", "1") + statsRow("\xc3\xa9", "1"));
}

// A comma, a quote, a line feed or a carriage return puts the cell in quotes, and inner quotes are
// doubled. The 3 keeps the \r of its line ending and is quoted for that, while " 9 (1/s)" needs no
// quotes.
TEST(RowList, TextCellsWithSeparatorsAreQuoted) {
    TempDir dir;
    writeFile(dir / "result_a,b.txt", "c Conflicts: 1,200\n");
    writeFile(dir / "result_say \"hi\".txt", "c C2V ratio: \"0.5\"\n");
    writeFile(dir / "result_line\nbreak.txt", "c MDM calls: 3\r\n");
    writeFile(dir / "result_plain.txt", "c Propagations: 9 (1/s)\n");
    RunResult r = runQuorvex({dir.path(), "-stats", "q"});
    expectQuietSuccess(r);
    // Sorting works on the quoted text: "say" comes before plain although s follows p, because its
    // row begins with a quote character (0x22).
    EXPECT_EQ(readFile(dir / "stats_q.csv"),
              statsHeader + "\"a,b\",,\" 1,200\",,,,,0.000000\n" + "\"line\nbreak\",,,,,,\" 3\r\",0.000000\n" +
                  "\"say \"\"hi\"\"\",\" \"\"0.5\"\"\",,,,,,0.000000\n" + "plain,,, 9 (1/s),,,,0.000000\n");
}

// The parsing line is printed for every selected log, whatever its content leads to in the table.
// other.txt has neither prefix, so it is never opened as a log and gets no line.
TEST(Verbose, EveryLogGetsItsParsingLineAndDroppedLogsToo) {
    TempDir dir;
    writeFile(dir / "result_a.txt", "VERIFICATION ERROR\n");
    writeFile(dir / "other.txt", "");
    RunResult r = runQuorvex({dir.path(), "-v", "-bmc", "b"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "bmc mode is set\ncreating output file \"" + dir.path() + "/bmc_b.csv\".. done.\n" +
                         "reading directory \"" + dir.path() + "\" contents:\n parsing file a.. done\n");
}

}  // namespace
