// quorvex-report end to end on campaigns with subdirectories (families), on
// many disagreements, and on the scatter plots asked for with --scatter: the
// real binary on folders made here, whole files, standard error, exit status.
#include <gtest/gtest.h>

#include <filesystem>

#include "campaign.hpp"
#include "folder.hpp"
#include "run_report.hpp"

namespace fs = std::filesystem;

namespace {

// Expected rows are compared as whole text, so a comma out of place fails the test. In
// "A,c2,krelvo,UNSAT,2,,,,,,crypto/deep/result_c2.txt,,,,crypto" the six commas after the time
// skip wall_s to propagations, and the four after the path skip reason, model and check.
const std::string runsHeader =
    "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,check,family\n";
// par2_s stays empty in the runs below made without -t, since an unsolved instance then has no
// limit to be charged by; solved_time_s is filled either way.
const std::string familiesHeader =
    "family,campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s\n";
// Closes the message of each usage error tested here, together with exit status 2.
const std::string tryHelp = "Try 'quorvex-report --help' for more information.\n";

// A krelvo log: its time and its answer ("SATISFIABLE", "UNSATISFIABLE", "UNKNOWN").
std::string krelvoLog(const std::string& seconds, const std::string& answer) {
    // The seconds stand between terminal colour codes, so a time such as 2 in runs.csv is right
    // only if the reader drops the codes around the number.
    return "c krelvo SAT solver\nc Solver time: \x1b[38;5;106m" + seconds + "\x1b[0m s\ns " + answer + "\n";
}

// Puts a log anywhere under a test's folder. The path decides what is tested: the file name gives
// the instance (result_c1.txt is c1), the directories above it the campaign and the family.
void putLog(const std::string& path, const std::string& seconds, const std::string& answer) {
    // Parents that already exist are no error, so calls can fill one folder log by log in any
    // order.
    fs::create_directories(fs::path(path).parent_path());
    writeFile(path, krelvoLog(seconds, answer));
}

// Names keep the order of listDirectory. The tests compare them as vectors, so that order matters
// as much as the names.
std::vector<std::string> scatterFiles(const std::string& dir) {
    std::vector<std::string> names;
    for (const std::string& name : listDirectory(dir))
        if (name.starts_with("scatter-")) names.push_back(name);
    return names;
}

}  // namespace

// The two campaigns share the instances c1 and p1 but file them under different families, and each
// lacks an instance the other has. This separates a log's own family (runs.csv) from the family
// its instance is counted in (families.csv).
TEST(ReportFamilies, SubdirectoriesAreFamiliesAndTheirOwnTable) {
    TempDir dir;
    // Lies directly in the campaign's folder, so its family is the empty string, sorted first in
    // families.csv.
    putLog(dir / "A/result_top.txt", "0.5", "SATISFIABLE");
    putLog(dir / "A/crypto/result_c1.txt", "1", "SATISFIABLE");
    putLog(dir / "A/crypto/deep/result_c2.txt", "2", "UNSATISFIABLE");  // deeper: still the family crypto
    putLog(dir / "A/php/result_p1.txt", "3", "UNKNOWN");
    // Never read: hidden directories, and a report standing in a family.
    putLog(dir / "A/.hidden/result_h.txt", "1", "SATISFIABLE");
    // Answers the opposite of crypto/result_c1.txt for the same instance, so reading it would
    // contradict A's SAT row for c1.
    putLog(dir / "A/crypto/.cache/result_c1.txt", "1", "UNSATISFIABLE");
    fs::create_directories(dir / "A/php/earlier");
    // This file is what marks the directory as a report. Were p9 beside it read, the campaigns
    // would have six instances and not five, and the warnings would change too.
    writeFile(dir / "A/php/earlier/.quorvex-report", reportMarkerText());
    putLog(dir / "A/php/earlier/result_p9.txt", "1", "SATISFIABLE");
    // c1 lies in another family here: the first campaign's family counts.
    putLog(dir / "B/php/result_c1.txt", "3", "SATISFIABLE");
    // p1 is at the top here but in php in A. Its row in runs.csv has an empty family, yet its 4 s
    // are counted in the line "php,B".
    putLog(dir / "B/result_p1.txt", "4", "UNSATISFIABLE");
    // A has no p2, so the family comes from B, the first campaign that has a log of it.
    putLog(dir / "B/newfam/result_p2.txt", "5", "UNKNOWN");
    const RunResult outcome = runReport({"-q", "-t", "10", "-o", dir / "out", dir / "A", dir / "B"});
    // The 5 is the union over both campaigns: c1, c2, p1, p2 and top. A lacks p2; B lacks c2 and
    // top.
    EXPECT_EQ(outcome.err,
              "quorvex-report: warning: campaign A has no log of 1 instance of the 5; they count as unsolved\n"
              "quorvex-report: warning: campaign B has no log of 2 instances of the 5; they count as unsolved\n");
    EXPECT_EQ(outcome.status, 0);
    // Within a campaign the rows follow the log's path, not the instance: c2 comes before c1
    // because "crypto/deep/" sorts before "crypto/result_".
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"),
              runsHeader +
                  "A,c2,krelvo,UNSAT,2,,,,,,crypto/deep/result_c2.txt,,,,crypto\n"
                  "A,c1,krelvo,SAT,1,,,,,,crypto/result_c1.txt,,,,crypto\n"
                  "A,p1,krelvo,UNKNOWN,3,,,,,,php/result_p1.txt,the solver answered UNKNOWN at 3 s,,,php\n"
                  "A,top,krelvo,SAT,0.5,,,,,,result_top.txt,,,,\n"
                  "B,p2,krelvo,UNKNOWN,5,,,,,,newfam/result_p2.txt,the solver answered UNKNOWN at 5 s,,,newfam\n"
                  "B,c1,krelvo,SAT,3,,,,,,php/result_c1.txt,,,,php\n"
                  "B,p1,krelvo,UNSAT,4,,,,,,result_p1.txt,,,,\n");
    // "" is the campaigns' top; PAR-2 counts 2 x 10 s for each unsolved or missing instance.
    EXPECT_EQ(readFile(dir / "out/families.csv"), familiesHeader +
                                                      ",A,1,1,1,0,0,0,0,0,0,0.5,0.5\n"
                                                      ",B,1,0,0,0,0,0,0,0,1,20,0\n"
                                                      ",VBS,1,1,1,0,0,0,0,0,0,0.5,0.5\n"
                                                      "crypto,A,2,2,1,1,0,0,0,0,0,3,3\n"
                                                      "crypto,B,2,1,1,0,0,0,0,0,1,23,3\n"
                                                      "crypto,VBS,2,2,1,1,0,0,0,0,0,3,3\n"
                                                      "newfam,A,1,0,0,0,0,0,0,0,1,20,0\n"
                                                      "newfam,B,1,0,0,0,1,0,0,0,0,20,0\n"
                                                      "newfam,VBS,1,0,0,0,1,0,0,0,0,20,0\n"
                                                      "php,A,1,0,0,0,1,0,0,0,0,20,0\n"
                                                      "php,B,1,1,0,1,0,0,0,0,0,4,4\n"
                                                      "php,VBS,1,1,0,1,0,0,0,0,0,4,4\n");
}

TEST(ReportFamilies, AFlatCampaignHasNoFamiliesTable) {
    TempDir dir;
    putLog(dir / "c/result_x.txt", "1", "SATISFIABLE");
    fs::create_directories(dir / "c/empty");  // a folder without logs makes no family
    const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "c"});
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), runsHeader + "c,x,krelvo,SAT,1,,,,,,result_x.txt,,,,\n");
    // The one log is at the top, so the empty family is the sole one and a table by family would
    // add nothing to the campaign's totals.
    EXPECT_FALSE(fs::exists(dir / "out/families.csv"));
}

// Links are followed, but a directory reached twice is read once: a cycle ends.
TEST(ReportFamilies, LinkedDirectoriesAreReadOnceAndCyclesEnd) {
    TempDir dir;
    putLog(dir / "c/result_x.txt", "1", "SATISFIABLE");
    putLog(dir / "c/sub/result_y.txt", "2", "SATISFIABLE");
    putLog(dir / "elsewhere/result_z.txt", "3", "SATISFIABLE");
    // Leads from inside the campaign back to its root. Without a record of the directories already
    // visited, the walk would go round through c/sub/back/sub/back.
    fs::create_directory_symlink(dir / "c", dir / "c/sub/back");
    // A relative target is resolved from the directory holding the link, so this one names c
    // itself.
    fs::create_directory_symlink(".", dir / "c/self");
    // The family takes the link's name, alias, not the target's, and the log's path in runs.csv
    // goes through the link too.
    fs::create_directory_symlink(dir / "elsewhere", dir / "c/alias");
    fs::create_directory_symlink("../elsewhere", dir / "c/zalias");  // the same directory again: not read
    const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "c"});
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    // x, y and z have one row each: no path goes through back, self or zalias, though each of
    // these links leads to a directory with logs.
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), runsHeader +
                                                  "c,z,krelvo,SAT,3,,,,,,alias/result_z.txt,,,,alias\n"
                                                  "c,x,krelvo,SAT,1,,,,,,result_x.txt,,,,\n"
                                                  "c,y,krelvo,SAT,2,,,,,,sub/result_y.txt,,,,sub\n");
    EXPECT_EQ(readFile(dir / "out/families.csv"), familiesHeader +
                                                      ",c,1,1,1,0,0,0,0,0,0,,1\n"
                                                      ",VBS,1,1,1,0,0,0,0,0,0,,1\n"
                                                      "alias,c,1,1,1,0,0,0,0,0,0,,3\n"
                                                      "alias,VBS,1,1,1,0,0,0,0,0,0,,3\n"
                                                      "sub,c,1,1,1,0,0,0,0,0,0,,2\n"
                                                      "sub,VBS,1,1,1,0,0,0,0,0,0,,2\n");
}

// A subdirectory that cannot be listed is named, and the rest still read
// (the run then exits 1, as for an unreadable log). The listing fails here
// on purpose: as root, no permission would stop it.
TEST(ReportFamilies, ASubdirectoryThatCannotBeListedIsNamedAndTheRestRead) {
    TempDir dir;
    putLog(dir / "c/result_x.txt", "1", "SATISFIABLE");
    putLog(dir / "c/locked/result_y.txt", "1", "SATISFIABLE");
    putLog(dir / "c/half/result_a.txt", "1", "SATISFIABLE");
    putLog(dir / "c/half/result_b.txt", "1", "SATISFIABLE");
    // Stands in for walkEntries and keeps its contract: false means the listing failed, with the
    // reason in errno. Entries visited before the failure have already been handed over.
    const Lister failing = [&](const std::string& directory, const auto& visit) {
        if (directory == dir / "c/locked") {
            errno = EACCES;
            return false;
        }
        if (directory == dir / "c/half") {
            // Fails after the first entry it gives.
            bool given = false;
            // The real walk runs to its end, but just the first log it meets is passed on. Which
            // of the two that is depends on the file system's order.
            walkEntries(directory, [&](const std::string& path, const std::string& name) {
                if (!given && name.starts_with("result_")) visit(path, name);
                given = given || name.starts_with("result_");
            });
            // Set after the walk, as the calls within walkEntries may change errno themselves.
            errno = EIO;
            return false;
        }
        return walkEntries(directory, visit);
    };
    const NotLogs notLogs("");
    std::vector<LogEntry> entries;
    std::vector<std::string> unlisted;
    // The return value speaks for the campaign's own directory alone. A subdirectory that fails
    // adds a line to unlisted and leaves the result at 0.
    EXPECT_EQ(listLogs(dir / "c", notLogs, entries, unlisted, failing), 0);
    // The messages come in order of path, half before locked, each ending in the system's text for
    // its errno.
    EXPECT_EQ(unlisted, (std::vector<std::string>{"cannot read the directory " + dir / "c/half" + ": Input/output error",
                                                  "cannot read the directory " + dir / "c/locked" +
                                                      ": Permission denied"}));
    // An assertion that ends the test, since the lines below index both entries. The two are the
    // log that half gave before failing and result_x.txt; locked gave none.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].relative == "half/result_a.txt" || entries[0].relative == "half/result_b.txt")
        << entries[0].relative;
    EXPECT_EQ(entries[1].relative, "result_x.txt");
    EXPECT_EQ(entries[1].path, dir / "c/result_x.txt");
    EXPECT_EQ(entries[1].name, "result_x.txt");
    // The campaign directory itself: its errno, as the run reports it.
    EXPECT_EQ(listLogs(dir / "c/locked", notLogs, entries, unlisted, failing), EACCES);
}

// Standard error names at most ten instances and sums up the rest in one line, while the CSV lists
// them all. The counts 10, 11 and 12 test the limit, the singular and the plural.
TEST(ReportDisagreements, AllInTheirTableAFewOnStandardError) {
    struct Case {
        int instances;
        std::string more;  // the last line of standard error
    };
    const std::vector<Case> cases = {
        {0, ""},
        {1, ""},
        {10, ""},
        {11, "quorvex-report: \xE2\x80\xA6 and 1 more instance (disagreements.csv)\n"},
        {12, "quorvex-report: \xE2\x80\xA6 and 2 more instances (disagreements.csv)\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Starts with the header, so the case of no disagreement expects a file with that line
        // alone, not a missing file.
        std::string table = "instance,sat,unsat\n", err;
        for (int i = 1; i <= c.instances; ++i) {
            // The padding makes the order of names that of the numbers: d02 comes before d10,
            // where d2 would come after it.
            const std::string instance = std::string(i < 10 ? "d0" : "d") + std::to_string(i);
            putLog(dir / "a/result_" + instance + ".txt", "1", "SATISFIABLE");
            putLog(dir / "b/result_" + instance + ".txt", "1", "SATISFIABLE");
            putLog(dir / "c/result_" + instance + ".txt", "1", "UNSATISFIABLE");
            // The table joins labels with a space and quotes the cell because the label "x,y"
            // holds a comma; standard error joins them with a comma and a space.
            table += instance + ",\"A x,y\",C\n";
            if (i <= 10) err += "quorvex-report: disagreement on " + instance + ": SAT by A, x,y, UNSAT by C\n";
        }
        // Solved alike by the three campaigns, so it belongs in neither output. It also gives the
        // case of 0 instances some logs to read.
        putLog(dir / "a/result_agreed.txt", "1", "SATISFIABLE");
        putLog(dir / "b/result_agreed.txt", "1", "SATISFIABLE");
        putLog(dir / "c/result_agreed.txt", "1", "SATISFIABLE");
        const RunResult outcome =
            runReport({"-q", "-o", dir / "out", "A=" + dir / "a", "x,y=" + dir / "b", "C=" + dir / "c"});
        EXPECT_EQ(outcome.err, err + c.more) << c.instances;
        // Disagreements are reported but do not make the run fail.
        EXPECT_EQ(outcome.status, 0) << c.instances;
        EXPECT_EQ(readFile(dir / "out/disagreements.csv"), table) << c.instances;
    }
}

TEST(ReportScatter, PairsAskedForAndBadLabels) {
    TempDir dir;
    putLog(dir / "a/result_x.txt", "1", "SATISFIABLE");
    putLog(dir / "a/result_y.txt", "1", "UNKNOWN");
    putLog(dir / "b/result_x.txt", "1", "UNKNOWN");
    putLog(dir / "b/result_y.txt", "1", "UNKNOWN");
    putLog(dir / "b/result_z.txt", "2", "SATISFIABLE");
    // The label "a,b" holds a comma itself, so a pair has to be split by trying each comma against
    // the known labels: "a,b,c" works only as "a,b" against "c".
    const std::vector<std::string> campaigns = {"a,b=" + dir / "a", "c=" + dir / "b"};
    struct Bad {
        std::string asked, message;
    };
    // Labels match by exact case, so "vbs" is unknown. "a,x,c" can be cut into "a" and "x,c" or
    // into "a,x" and "c", and neither cut gives two known labels.
    const std::vector<Bad> bad = {
        {"c,nope", "invalid scatter pair 'c,nope': 'nope' is not the label of a campaign, nor VBS"},
        {"vbs,c", "invalid scatter pair 'vbs,c': 'vbs' is not the label of a campaign, nor VBS"},
        {"c", "invalid scatter pair 'c': two labels joined by a comma are needed (A,B)"},
        {"c,c", "invalid scatter pair 'c,c': a campaign against itself"},
        {"VBS,VBS", "invalid scatter pair 'VBS,VBS': a campaign against itself"},
        {"a,x,c", "invalid scatter pair 'a,x,c': no comma in it splits it into two labels of campaigns or VBS"},
    };
    for (const Bad& b : bad) {
        // A valid pair comes first, so the run must refuse the bad one even when another could be
        // drawn.
        std::vector<std::string> arguments = {"-o", dir / "out", "--scatter", "a,b,c", "--scatter", b.asked};
        arguments.insert(arguments.end(), campaigns.begin(), campaigns.end());
        const RunResult outcome = runReport(arguments);
        EXPECT_EQ(outcome.err, "quorvex-report: " + b.message + "\n" + tryHelp) << b.asked;
        EXPECT_EQ(outcome.out, "") << b.asked;
        EXPECT_EQ(outcome.status, 2) << b.asked;
        // The pairs are checked before the output folder is made, so a refused run leaves nothing
        // behind.
        EXPECT_FALSE(fs::exists(dir / "out")) << b.asked;
    }
    // Labels "a", "b,c", "a,b", "c": two ways to split.
    const RunResult ambiguous = runReport({"-o", dir / "out", "--scatter=a,b,c", "a=" + dir / "a",
                                               "b,c=" + dir / "b", "a,b=" + dir / "a", "c=" + dir / "b"});
    EXPECT_EQ(ambiguous.err, "quorvex-report: invalid scatter pair 'a,b,c': it splits into two labels in more than one "
                             "way ('a' against 'b,c', or 'a,b' against 'c'); relabel a campaign with LABEL=DIR\n" +
                                 tryHelp);
    EXPECT_EQ(ambiguous.status, 2);
    EXPECT_FALSE(fs::exists(dir / "out"));

    // Two campaigns: their pair is drawn anyway (asked again, in the other order, it is not
    // drawn twice), and the one against the virtual best solver is added.
    std::vector<std::string> arguments = {"-q", "-t", "10", "-o", dir / "out", "--scatter", "c,a,b",
                                          "--scatter", "a,b,VBS"};
    arguments.insert(arguments.end(), campaigns.begin(), campaigns.end());
    const RunResult outcome = runReport(arguments);
    EXPECT_EQ(outcome.err,
              "quorvex-report: warning: campaign a,b has no log of 1 instance of the 3; they count as unsolved\n");
    EXPECT_EQ(outcome.status, 0);
    // A comma in a label becomes "_" in the file name. The pair asked for as "c,a,b" keeps the
    // command line's order, a,b before c, so no scatter-c-a_b files appear.
    EXPECT_EQ(scatterFiles(dir / "out"),
              (std::vector<std::string>{"scatter-a_b-VBS.dat", "scatter-a_b-VBS.gp", "scatter-a_b-VBS.svg",
                                        "scatter-a_b-c.dat", "scatter-a_b-c.gp", "scatter-a_b-c.svg"}));
    // The VBS's run of each instance: x is a,b's; nobody solves y, so it sits at the border;
    // z has no log in a,b and is left out.
    EXPECT_EQ(readFile(dir / "out/scatter-a_b-VBS.dat"),
              "# a,b (x) against VBS (y): CPU time (s) of each, their statuses, the instance.\n"
              "# Unsolved runs sit at 10 s; times below 0.1 s at 0.1 s.\n"
              "# SAT\n1 1 SAT SAT \"x\"\n\n\n"
              "# unsolved (at the border)\n10 10 UNKNOWN UNKNOWN \"y\"\n");
}

TEST(ReportScatter, MoreThanFourCampaignsDrawOnlyThePairsAskedFor) {
    TempDir dir;
    std::vector<std::string> campaigns;
    for (const char* label : {"c1", "c2", "c3", "c4", "c5"}) {
        putLog(dir / label + "/result_x.txt", "1", "SATISFIABLE");
        campaigns.push_back(dir / label);
    }
    std::vector<std::string> plain = {"-q", "-o", dir / "plain"};
    plain.insert(plain.end(), campaigns.begin(), campaigns.end());
    const RunResult none = runReport(plain);
    EXPECT_EQ(none.err, "");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(scatterFiles(dir / "plain"), std::vector<std::string>{});
    // Shows that the plots were drawn at all, so the empty list above means that no pair was
    // chosen.
    EXPECT_TRUE(fs::exists(dir / "plain/cactus.svg"));

    std::vector<std::string> asked = {"-q", "-o", dir / "asked", "--scatter", "c5,c3"};
    asked.insert(asked.end(), campaigns.begin(), campaigns.end());
    const RunResult one = runReport(asked);
    EXPECT_EQ(one.err, "");
    EXPECT_EQ(one.status, 0);
    // A pair drawn just because it was asked for keeps the order asked: c5 comes first, though c3
    // stands earlier on the command line.
    EXPECT_EQ(scatterFiles(dir / "asked"),
              (std::vector<std::string>{"scatter-c5-c3.dat", "scatter-c5-c3.gp", "scatter-c5-c3.svg"}));

    // Four campaigns: every pair.
    std::vector<std::string> four = {"-q", "-o", dir / "four"};
    // Leaves out c5, which brings the count down to the largest that still draws pairs unasked: 4
    // x 3 / 2 = 6 plots.
    four.insert(four.end(), campaigns.begin(), campaigns.begin() + 4);
    ASSERT_EQ(runReport(four).status, 0);
    std::vector<std::string> svgs;
    // Each plot has a .dat, a .gp and an .svg file; counting the .svg alone gives one name for
    // each pair.
    for (const std::string& name : scatterFiles(dir / "four"))
        if (name.ends_with(".svg")) svgs.push_back(name);
    EXPECT_EQ(svgs, (std::vector<std::string>{"scatter-c1-c2.svg", "scatter-c1-c3.svg", "scatter-c1-c4.svg",
                                              "scatter-c2-c3.svg", "scatter-c2-c4.svg", "scatter-c3-c4.svg"}));
}
