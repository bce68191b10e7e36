// The command line: argument checks, option validation, help text and exit statuses.
#include <gtest/gtest.h>

#include "run_quorvex.hpp"

namespace {

// Compared byte for byte, tabs and column blanks included, so any change to the program's help has
// to be made here too.
const std::string helpText =
    "quorvex: data collector for SAT applications\n"
    "\n"
    "Usage: quorvex <directory> [options]\n"
    "\n"
    " -h               print help messages for all options\n"
    " -v               be verbose\n"
    " -q               be quiet\n"
    " -s     <output>    produce a <output>.csv table for SAT solver logs\n"
    "\t\t  supported: minisat, glucose, cadical, krelvo, zendrel\n"
    " -p     <output>    produce a <output>.csv table for SAT solver/simplifier reductions\n"
    " -cnf   <output>    produce a <output>.csv table for CNF formulas\n"
    " -bmc   <output>    produce a <output>.csv table for model checker logs\n"
    "\t\t  supported: CBMC\n"
    " -stats <output>    produce a <output>.csv table for SAT solver search statistics\n";

// Ends the error text of each refused command line below; the notice "nothing to be done" comes
// without it, as that run succeeds.
const std::string hint = "use -h for help\n";

// The label also becomes the test's name, so it must be unique and made of letters and digits.
struct CliCase {
    const char* label;
    std::vector<std::string> arguments;  // "DIR" stands for an existing empty directory
    int status;
    std::string out;
    std::string err;
};

// GoogleTest finds this through the type of its argument, so it must stay in the namespace of
// CliCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.label; }

class CommandLine : public ::testing::TestWithParam<CliCase> {};

TEST_P(CommandLine, PrintsExactlyAndExits) {
    const CliCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> arguments;
    // The folder's name is known only once the test runs, while the cases are built before; hence
    // the placeholder.
    for (const std::string& a : c.arguments) arguments.push_back(a == "DIR" ? dir.path() : a);
    RunResult r = runQuorvex(arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // Nothing on the command line creates a table file.
    EXPECT_TRUE(listDirectory(dir.path()).empty());
}

// The first argument is the directory unless it is a help option standing alone: "-h" prints help,
// "-h x" looks for a directory called -h. Spelling is looser there, as "-hq" passes while "-help"
// after a directory is unknown. All options are checked before any acts, so "-zz" fails even
// behind "-h". Beginnings of option names, such as "-st" or "-bm", are accepted without effect and
// without the "nothing to be done" notice.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        CliCase{"NoArgument", {}, 1, "", "directory path not specified\n" + hint},
        CliCase{"HelpAlone", {"-h"}, 0, helpText, ""}, CliCase{"HelpLongForm", {"-help"}, 0, helpText, ""},
        CliCase{"HelpWithTrailingLetters", {"-hq"}, 0, helpText, ""},
        CliCase{"HelpTakenAsDirectory", {"-h", "x"}, 1, "", "cannot find directory: -h\n" + hint},
        CliCase{"DirectoryForgotten", {"-s", "out"}, 1, "", "cannot find directory: -s\n" + hint},
        CliCase{
            "SingleNonHelpArgument", {"/nonexistent/dir"}, 1, "", "cannot find directory: /nonexistent/dir\n" + hint},
        CliCase{
            "FileIsNoDirectory", {"/etc/hostname", "-s", "x"}, 1, "", "cannot find directory: /etc/hostname\n" + hint},
        CliCase{"DirectoryOnly", {"DIR"}, 0, "", "nothing to be done\n"},
        CliCase{"OnlyValues", {"DIR", "a", "b"}, 0, "", "nothing to be done\n"},
        CliCase{"VerboseAlone", {"DIR", "-v"}, 0, "", ""},
        CliCase{"VerboseNeverTakesValue", {"DIR", "-v", "out"}, 0, "", ""},
        CliCase{"ValueNeverStartsWithDash", {"DIR", "-s", "-x"}, 1, "", "unknown option: -x\n" + hint},
        CliCase{"CaseSensitive", {"DIR", "-S", "x"}, 1, "", "unknown option: -S\n" + hint},
        CliCase{"HelpSpelledOutInScan", {"DIR", "-help"}, 1, "", "unknown option: -help\n" + hint},
        CliCase{"InvalidBeforeHelp", {"DIR", "-h", "-zz"}, 1, "", "unknown option: -zz\n" + hint},
        CliCase{"HelpEntryWins", {"DIR", "-s", "a", "-h"}, 0, helpText, ""},
        CliCase{"HelpStopsFlagPass", {"DIR", "-v", "-h", "-s", "a"}, 0, helpText, ""},
        CliCase{"IncompleteNamesDoNothing", {"DIR", "-st", "out", "-c", "out", "-", "out", "-sta", "-bm"}, 0, "", ""},
        CliCase{"QuietWins", {"DIR", "-v", "-q", "-st", "x"}, 0, "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// Unlike the errors in the table of cases, this message goes to standard output, and standard
// error stays empty.
TEST(CommandLineRun, OptionWithoutValueReportsMissingOutputName) {
    TempDir dir;
    RunResult r = runQuorvex({dir.path(), "-s"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "output file name is not specified\n");
    EXPECT_EQ(r.err, "");

    // Followed by a flag, "-s" takes no value either; verbose is already on.
    r = runQuorvex({dir.path(), "-s", "-v"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "solver mode is set\noutput file name is not specified\n");
    EXPECT_TRUE(listDirectory(dir.path()).empty());
}

// The empty string is consumed as the value of -cnf, so the mode is set and announced, and only
// then is the name found missing.
TEST(CommandLineRun, EmptyArgumentIsAValueButNoOutputName) {
    TempDir dir;
    RunResult r = runQuorvex({dir.path(), "-cnf", "", "-v"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "cnf mode is set\noutput file name is not specified\n");
}

TEST(CommandLineRun, VerbosePositionDoesNotMatterLastFlagWins) {
    TempDir dir;
    // The new table lies in the very directory being read, yet no "found file" line is expected
    // for it, not even in the later runs that start with it already there.
    const std::string created = "cnf mode is set\ncreating output file \"" + dir.path() + "/cnf_a.csv\".. done.\n" +
                                "reading directory \"" + dir.path() + "\" contents:\n";
    RunResult r = runQuorvex({dir.path(), "-cnf", "a", "-v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created);
    r = runQuorvex({dir.path(), "-q", "-v", "-cnf", "a"});
    // Here -v comes after -q and wins; in the next run -q comes last and silences everything.
    EXPECT_EQ(r.out, created);
    r = runQuorvex({dir.path(), "-v", "-cnf", "a", "-q"});
    EXPECT_EQ(r.out, "");
    // The quiet run still writes its table, which has only the header as the directory holds no
    // formula.
    EXPECT_EQ(readFile(dir / "cnf_a.csv"), "CNF\n");
}

// Blank, tab and blank in front are dropped. The blank at the end stays, and so stands before
// ".csv" in the file name.
TEST(CommandLineRun, ValueWithLeadingBlanksLosesThemInnerBlanksStay) {
    TempDir dir;
    RunResult r = runQuorvex({dir.path(), "-cnf", " \t my set "});
    expectQuietSuccess(r);
    EXPECT_EQ(listDirectory(dir.path()), std::vector<std::string>{"cnf_my set .csv"});
}

// Option and value arrive as one argument here. The name ends at the first blank, the other blanks
// are skipped, and the rest, "<out", is used as it is, bracket included.
TEST(CommandLineRun, OptionWithPartOfItsHelpLineSplitsAtTheFirstBlank) {
    TempDir dir;
    RunResult r = runQuorvex({dir.path(), "-cnf   <out"});
    expectQuietSuccess(r);
    EXPECT_EQ(listDirectory(dir.path()), std::vector<std::string>{"cnf_<out.csv"});
}

// Each option makes a full pass over the directory, in the order given, and -v at the end holds
// for all three. The formula is found by the two cnf passes and not by the solver pass between
// them.
TEST(CommandLineRun, EntriesRunInOrderAndRepeat) {
    TempDir dir;
    writeFile(dir / "a.cnf", "");
    RunResult r = runQuorvex({dir.path(), "-cnf", "b", "-s", "a", "-cnf", "c", "-v"});
    EXPECT_EQ(r.status, 0);
    const std::string d = dir.path();
    EXPECT_EQ(r.out, "cnf mode is set\ncreating output file \"" + d + "/cnf_b.csv\".. done.\nreading directory \"" + d +
                         "\" contents:\n found file a.cnf\n"
                         "solver mode is set\ncreating output file \"" +
                         d + "/a.csv\".. done.\nreading directory \"" + d +
                         "\" contents:\n"
                         "cnf mode is set\ncreating output file \"" +
                         d + "/cnf_c.csv\".. done.\nreading directory \"" + d + "\" contents:\n found file a.cnf\n");
    EXPECT_EQ(readFile(dir / "cnf_b.csv"), "CNF\na\n");
    EXPECT_EQ(readFile(dir / "cnf_c.csv"), "CNF\na\n");
    // The solver table takes its name without a prefix, unlike cnf_b.csv. Without any solver log
    // it holds the header and a line of zero totals.
    EXPECT_EQ(readFile(dir / "a.csv"),
              "CNF,Simplify time (s),Solve time (s),Sat.\nTotal time:,0.000000,SAT:,0,UNSAT:,0\n");
}

}  // namespace
