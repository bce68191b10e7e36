// The report's folder: what is refused, what is replaced and how wholly, the
// output never read back as logs, stop signals, and the run's other limits
// (threads, a missing gnuplot). The real binary on folders made here.
#include "folder.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "run_report.hpp"

namespace fs = std::filesystem;

namespace {

// The tail of the refusal message, after the output's path. The tests put the path in front just
// as it was given on the command line.
const std::string refusal = ": not a quorvex-report folder (it is not empty; give a new or empty folder with -o)\n";

// The page links each campaign's logs relative to its own folder: reports of
// the same campaigns written into different folders differ only there.
// (A scan, not std::regex: GCC 12 warns falsely inside <regex> at -O2.)
std::string withoutLinkBases(const std::string& page) {
    // A null base and a quoted base both become the same placeholder, so a page without a link
    // base compares equal to one that has it.
    const std::string key = "\"base\":", replacement = "\"base\":\"(link base)\"";
    std::string out;
    std::size_t from = 0;
    // Each branch moves from past the key just found, so the scan goes forward and no key is
    // looked at twice.
    for (std::size_t at; (at = page.find(key, from)) != std::string::npos;) {
        std::size_t end = at + key.size();
        // At this point end is just after the colon, where the value begins. After the branches it
        // is just past the value.
        if (page.compare(end, 4, "null") == 0)
            end += 4;
        else if (end < page.size() && page[end] == '"') {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string: in "a\"b" the scan stops at the quote after b.
            for (++end; end < page.size() && page[end] != '"'; ++end)
                if (page[end] == '\\') ++end;
            ++end;
        } else {
            // The value is neither null nor a string, so the text is copied up to and including
            // the key and the value stays in the page as it was.
            out.append(page, from, end - from);
            from = end;
            continue;
        }
        // Only the text before the key is copied here. The placeholder holds the key itself, and
        // the old value is dropped by moving from to end.
        out.append(page, from, at - from);
        out += replacement;
        from = end;
    }
    // The rest after the last key, or the whole page when it has no key.
    out.append(page, from, std::string::npos);
    return out;
}

// Every entry under dir, hidden ones included: a file's content, or "<dir>" / "<link>".
std::map<std::string, std::string> tree(const std::string& dir) {
    // A map keeps the entries sorted by name, so two trees compare equal whatever order the file
    // system lists them in.
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
        // Names are relative to dir, so that reports in two different folders can be compared
        // directly.
        const std::string name = fs::relative(entry.path(), dir).string();
        // Links must be tested first: is_directory follows a link, so a link to a folder would
        // otherwise be taken for a folder. Of the files, only index.html is altered before it is
        // compared; the others count byte for byte.
        if (entry.is_symlink())
            entries[name] = "<link>";
        else if (entry.is_directory())
            entries[name] = "<dir>";
        else if (entry.path().filename() == "index.html")
            entries[name] = withoutLinkBases(readFile(entry.path().string()));
        else
            entries[name] = readFile(entry.path().string());
    }
    return entries;
}

// A minisat log, as small as one can be.
std::string minisatLog(int index) {
    // The index alone decides the log: the time runs from 1.5 to 100.5 s and every third log is
    // unsatisfiable. Index 0 gives 1.5 s and SATISFIABLE, index 2 gives 3.5 s and UNSATISFIABLE,
    // index 100 is back at 1.5 s.
    return "============================[ Problem Statistics ]=============================\nCPU time              : " +
           std::to_string(index % 100 + 1) + ".5 s\n\n" + (index % 3 == 2 ? "UNSATISFIABLE\n" : "SATISFIABLE\n");
}

// An instance's log depends on its place in the list, not on its name. Two campaigns made from the
// same list therefore hold identical logs.
void makeCampaign(const std::string& dir, const std::vector<std::string>& instances) {
    fs::create_directories(dir);
    for (std::size_t i = 0; i < instances.size(); ++i)
        writeFile(dir + "/result_" + instances[i] + ".txt", minisatLog(static_cast<int>(i)));
}

// What a run leaves behind: the tree of its folder and its error output. Keeping err lets a test
// expect the same warnings without spelling them out.
struct Fresh {
    std::map<std::string, std::string> files;
    std::string err;
};

// The report a run into a folder of its own writes: what every other run must match.
Fresh freshReport(const TempDir& dir, const std::vector<std::string>& arguments,
                  const std::string& workingDirectory = "") {
    // The options come before the caller's arguments, which must not bring an -o of their own.
    std::vector<std::string> withOutput = {"-q", "-o", dir / "fresh"};
    withOutput.insert(withOutput.end(), arguments.begin(), arguments.end());
    // The output must not exist yet, or this run would itself be a replacement and no measure for
    // the others.
    fs::remove_all(dir / "fresh");
    const RunResult outcome = runReport(withOutput, inDirectory(workingDirectory));
    // EXPECT and not ASSERT: googletest's ASSERT macros return without a value and so do not
    // compile in a function that returns one.
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The tree is read into memory before the folder is deleted. Deleting it keeps it out of what
    // the caller later lists or compares in dir.
    Fresh fresh{tree(dir / "fresh"), outcome.err};
    fs::remove_all(dir / "fresh");
    return fresh;
}

// Names in dir that a run's temporary folder or a parked earlier report would have.
std::vector<std::string> leftovers(const std::string& dir) {
    // The names are searched for anywhere in the entry, because the output's own name can stand in
    // front, as in .out.quorvex-report.tmp-123. The marker .quorvex-report does not match, as it
    // lacks the .tmp- or .old- part.
    std::vector<std::string> names;
    for (const std::string& name : listDirectory(dir))
        if (name.find(".quorvex-report.tmp-") != std::string::npos ||
            name.find(".quorvex-report.old-") != std::string::npos)
            names.push_back(name);
    return names;
}

}  // namespace

// Calls isReportFolder directly, without running the binary. The refusal and replacement tests
// below see the same decision from outside.
TEST(ReportFolder, ReportsAreRecognisedByTheirMarkerOrAnEarlierVersionsFiles) {
    const std::string page =
        "<html><body>...<footer>Made by quorvex-report 0.2.0.</footer>\n</main>\n</body>\n</html>\n";
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        bool report;
    };
    // The marker counts by its content, not its name, and one naming another version still counts.
    // Without a marker it takes the signed page together with the tables: the cases drop the
    // signature and summary.csv in turn.
    const std::vector<Case> cases = {
        {"the marker", {{".quorvex-report", reportMarkerText()}}, true},
        {"the marker of another version",
         {{".quorvex-report", "This folder is a report written by quorvex-report 0.1.0.\n"}},
         true},
        {"a file of that name that is no marker", {{".quorvex-report", "theme = dark\n"}}, false},
        {"an earlier version's files", {{"index.html", page}, {"runs.csv", "x\n"}, {"summary.csv", "x\n"}}, true},
        {"a page signed by someone else",
         {{"index.html", "<footer>Made by hand.</footer>"}, {"runs.csv", "x\n"}, {"summary.csv", "x\n"}},
         false},
        {"no summary.csv beside the page", {{"index.html", page}, {"runs.csv", "x\n"}}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const auto& [name, content] : c.files) writeFile(dir / name, content);
        EXPECT_EQ(isReportFolder(dir.path()), c.report) << c.what;
    }
}

// The output inside the campaign it reports on: a second run reads the same logs as the first.
TEST(ReportFolder, AReportInsideItsCampaignIsNeverReadBack) {
    // The output's arguments are kept apart from the campaigns, because freshReport takes the same
    // campaigns but supplies its own -o.
    struct Case {
        std::vector<std::string> output, campaigns;
        std::string workingDirectory, folder;
    };
    TempDir dir;
    makeCampaign(dir / "camp", {"a", "b", "c"});
    const std::vector<Case> cases = {
        {{"-o", dir / "camp/report"}, {dir / "camp"}, "", dir / "camp/report"},
        {{}, {"camp=."}, dir / "camp", dir / "camp/quorvex-report"},  // the default output
    };
    for (const Case& c : cases) {
        // The campaign holds no report at this moment, since the end of the loop removes the
        // previous case's folder. The expected result thus comes from the three logs alone.
        const Fresh expected = freshReport(dir, c.campaigns, c.workingDirectory);
        std::vector<std::string> arguments = c.output;
        arguments.insert(arguments.end(), c.campaigns.begin(), c.campaigns.end());
        // The first run creates the folder and the second finds a complete report inside the
        // campaign. Were its tables or page taken for logs, the second tree or its warnings would
        // differ.
        for (int run = 1; run <= 2; ++run) {
            const RunResult outcome = runReport(arguments, inDirectory(c.workingDirectory));
            EXPECT_EQ(outcome.err, expected.err) << c.folder << " run " << run;
            EXPECT_EQ(outcome.status, 0) << c.folder << " run " << run;
            EXPECT_EQ(tree(c.folder), expected.files) << c.folder << " run " << run;
        }
        // The temporary folder is made beside the output, which here means inside the campaign, so
        // that is where a leftover would be.
        EXPECT_EQ(leftovers(dir / "camp"), std::vector<std::string>{}) << c.folder;
        fs::remove_all(c.folder);
    }
}

TEST(ReportFolder, AFolderThatIsNoReportIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::string message;  // after the output's path
    };
    // The last case has a valid marker and is refused all the same: a folder such as logs is not
    // part of a report, and the message names it.
    const std::vector<Case> cases = {
        {"a user's file", {{"notes.txt", "mine\n"}}, refusal},
        {"tables beside a page not signed by quorvex-report",
         {{"index.html", "<p>mine</p>"}, {"runs.csv", "a\n"}, {"summary.csv", "b\n"}},
         refusal},
        {"a file named like the marker", {{".quorvex-report", "theme = dark\n"}, {"x.txt", "1\n"}}, refusal},
        {"a report holding a folder of the user's",
         {{".quorvex-report", reportMarkerText()}, {"runs.csv", "a\n"}, {"logs/result_x.txt", "s SATISFIABLE\n"}},
         ": holds the folder logs, which replacing the report would delete; move it out or give another folder "
         "with -o\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        makeCampaign(dir / "camp", {"x"});
        for (const auto& [name, content] : c.files) {
            // The slash operator binds before the plus, so name is appended to the path of out/.
            // Its parent is out itself, or out/logs for logs/result_x.txt.
            fs::create_directories(fs::path(dir / "out/" + name).parent_path());
            writeFile(dir / "out/" + name, content);
        }
        // The snapshot takes in the whole temporary directory, so it also catches a changed
        // campaign or a temporary folder left beside the output.
        const std::map<std::string, std::string> before = tree(dir.path());
        const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "camp"});
        EXPECT_EQ(outcome.err, "quorvex-report: " + dir / "out" + c.message) << c.what;
        EXPECT_EQ(outcome.out, "") << c.what;
        EXPECT_EQ(outcome.status, 2) << c.what;
        EXPECT_EQ(tree(dir.path()), before) << c.what;
    }
}

// Replacing the report would delete what it holds: an input there stops the run before anything is read.
TEST(ReportFolder, AnInputInsideTheOutputIsRefusedAndLeftAsItWas) {
    const std::string deleted = ", which replacing the report would delete; move it out or give another folder with -o\n";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;  // after -q -o out, relative to the temporary folder
        std::string message;                 // after "quorvex-report: out"
    };
    // The message names the file that would be lost, not always the argument: --baseline out is
    // reported as its runs.csv, and link.csv as the meta.csv it points to. When the input is the
    // output folder itself, the wording is different.
    const std::vector<Case> cases = {
        {"a campaign archive", {"out/camp.tar"}, ": holds the file camp.tar" + deleted},
        {"--meta", {"--meta", "out/meta.csv", "camp"}, ": holds the file meta.csv" + deleted},
        {"--table", {"-t", "5", "--table", "out/table.csv"}, ": holds the file table.csv" + deleted},
        {"a runs.csv as a campaign", {"-t", "5", "out/runs.csv"}, ": holds the file runs.csv" + deleted},
        {"--baseline of the report itself", {"--baseline", "out", "camp"}, ": holds the file runs.csv" + deleted},
        {"a link to a file inside", {"--meta", "link.csv", "camp"}, ": holds the file meta.csv" + deleted},
        {"--cnf of the output folder", {"--cnf", "out", "camp"},
         ": is read by this run (out), and replacing the report would delete it; give another folder with -o\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        makeCampaign(dir / "camp", {"x"});
        // The output starts as a genuine report, so the run cannot be refused for being a foreign
        // folder. What is left to refuse is the input inside it.
        ASSERT_EQ(runReport({"-q", "-o", dir / "out", dir / "camp"}).status, 0) << c.what;
        // With -C the archive stores camp under its relative name, although it is written into the
        // report's folder.
        ASSERT_EQ(std::system(("tar cf " + dir / "out/camp.tar" + " -C " + dir.path() + " camp").c_str()), 0);
        writeFile(dir / "out/meta.csv", "instance,family\nx,f\n");
        writeFile(dir / "out/table.csv", "instance,kissat\nx,1.5\n");
        // The link lies outside the output and only its target is inside, so comparing the path as
        // given would not find it.
        fs::create_symlink(dir / "out/meta.csv", dir / "link.csv");
        const std::map<std::string, std::string> before = tree(dir.path());
        // The output is given as the relative path out, so the run has to start in the temporary
        // directory, and the message repeats out as typed.
        std::vector<std::string> arguments = {"-q", "-o", "out"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const RunResult outcome = runReport(arguments, inDirectory(dir.path()));
        EXPECT_EQ(outcome.err, "quorvex-report: out" + c.message) << c.what;
        EXPECT_EQ(outcome.out, "") << c.what;
        EXPECT_EQ(outcome.status, 2) << c.what;
        EXPECT_EQ(tree(dir.path()), before) << c.what;
    }
}

// The misuse that once read the report back as seven more logs.
TEST(ReportFolder, TheCampaignItselfAsOutputIsRefused) {
    TempDir dir;
    makeCampaign(dir / "camp", {"a", "b"});
    writeFile(dir / "camp/php6.cnf", "p cnf 1 1\n1 0\n");
    const std::map<std::string, std::string> before = tree(dir.path());
    // The output is the campaign in three spellings: the full path, a dot, and a trailing slash on
    // one side only. The first list names its type because that fixes the element type for the
    // other two. One directory serves all three, since a refused run must change nothing.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-o", dir / "camp", dir / "camp"}, {"-o", ".", "."}, {"-o", "camp/", "camp"}}) {
        // The dot only means the campaign when the run starts inside it. The other two start in
        // its parent.
        const RunResult outcome = runReport(arguments, inDirectory(arguments[1] == "." ? dir / "camp" : dir.path()));
        EXPECT_EQ(outcome.err, "quorvex-report: " + arguments[1] + refusal) << arguments[1];
        EXPECT_EQ(outcome.status, 2) << arguments[1];
        EXPECT_EQ(tree(dir.path()), before) << arguments[1];
    }
}

// Whatever stood there, the folder ends up exactly as a fresh report.
TEST(ReportFolder, AnEmptyFolderOrAnEarlierReportIsReplacedWhole) {
    const std::string oldPage =
        "<!DOCTYPE html>\n<html><body><main>\n<footer>Made by quorvex-report 0.2.0.</footer>\n</main>\n</body>\n"
        "</html>\n";
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;  // "name/" makes a folder
    };
    // An empty map leaves out missing altogether, while a single empty name creates out and
    // nothing in it. The last case holds a folder, but one with the name of a run's temporary
    // folder, so it is not refused as a user's folder would be.
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"an empty folder", {{"", ""}}},
        {"a report of this version, with plots of another campaign",
         {{".quorvex-report", reportMarkerText()},
          {"runs.csv", "old\n"},
          {"scatter-camp-gone.svg", "<svg/>"},
          {"scatter-camp-gone.gp", "plot x\n"}}},
        {"a report made before the marker, with a temporary folder it left inside",
         {{"index.html", oldPage},
          {"runs.csv", "old\n"},
          {"summary.csv", "old\n"},
          {"cactus.svg", "<svg/>"},
          {".quorvex-report.tmp-999999999/", ""},
          {".quorvex-report.tmp-999999999/runs.csv", "half\n"}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        makeCampaign(dir / "camp", {"a", "b"});
        const Fresh expected = freshReport(dir, {dir / "camp"});
        for (const auto& [name, content] : c.files) {
            // For an empty name the path ends in out/, whose parent is out. For a name ending in a
            // slash the parent is that folder itself, so this one call makes every folder needed.
            fs::create_directories(fs::path(dir / "out/" + name).parent_path());
            if (!name.empty() && !name.ends_with("/")) writeFile(dir / "out/" + name, content);
        }
        // Set after the files are written. A newly made folder would not normally have mode 0750,
        // so finding it afterwards shows that it was carried over.
        if (!c.files.empty()) fs::permissions(dir / "out", fs::perms(0750));
        const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "camp"});
        EXPECT_EQ(outcome.err, expected.err) << c.what;
        EXPECT_EQ(outcome.status, 0) << c.what;
        // Equality of the whole trees also proves that the old scatter files and the half-written
        // inner folder are gone.
        EXPECT_EQ(tree(dir / "out"), expected.files) << c.what;
        // Looks beside the output, where both the new report in the making and the parked earlier
        // one would stand.
        EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{}) << c.what;
        // The folder keeps its permissions.
        if (!c.files.empty()) {
            // Checked only where out existed before the run; in the first case there was no mode
            // to keep.
            EXPECT_EQ(fs::status(dir / "out").permissions(), fs::perms(0750)) << c.what;
        }
    }
}

TEST(ReportFolder, AReusedFolderKeepsNoFileOfAnEarlierReport) {
    TempDir dir;
    for (const char* campaign : {"a", "b", "c"}) makeCampaign(dir / campaign, {"x", "y"});
    const RunResult first = runReport({"-q", "-o", dir / "out", dir / "a", dir / "b", dir / "c"});
    ASSERT_EQ(first.status, 0) << first.err;
    // Makes sure there is a file that only three campaigns produce. Without it the second run
    // would have nothing stale to remove and the test would prove little.
    ASSERT_TRUE(fs::exists(dir / "out/scatter-a-c.svg"));
    const Fresh expected = freshReport(dir, {dir / "a", dir / "b"});
    const RunResult second = runReport({"-q", "-o", dir / "out", dir / "a", dir / "b"});
    EXPECT_EQ(second.err, expected.err);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(tree(dir / "out"), expected.files);
    // The comparison with a fresh report would not notice if both runs changed alike, so the names
    // are also pinned here. Only the pair a and b may have scatter files.
    EXPECT_EQ(
        listDirectory(dir / "out"),
        (std::vector<std::string>{".quorvex-report", "cactus.dat", "cactus.gp", "cactus.svg", "disagreements.csv",
                                  "index.html", "pairs.csv", "ranking.csv", "runs.csv", "scatter-a-b.dat", "scatter-a-b.gp", "scatter-a-b.svg",
                                  "summary.csv", "summary.md", "summary.tex"}));
}

TEST(ReportFolder, TemporaryFoldersOfKilledRunsBesideTheOutputAreRemoved) {
    TempDir dir;
    makeCampaign(dir / "camp", {"x"});
    // No process has id 999999999 (pid_max is at most 2^22); this test's own process is alive.
    const std::string alive = std::to_string(getpid());
    // A folder is removed only if its name carries this output's name and the number of a process
    // that is gone. A live process, another output's name, or a suffix that is no number such as
    // 12x each keep it.
    const std::vector<std::pair<std::string, bool>> entries = {
        {".out.quorvex-report.tmp-999999999", false},  // removed
        {".out.quorvex-report.old-999999999", false},  // removed
        {".out.quorvex-report.tmp-" + alive, true},
        {".other.quorvex-report.tmp-999999999", true},  // another output's
        {".out.quorvex-report.tmp-12x", true},
    };
    for (const auto& [name, kept] : entries) {
        fs::create_directories(dir / name);
        // The folders are not empty, so removing them has to take their contents too.
        writeFile(dir / name + "/runs.csv", "half\n");
    }
    const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "camp"});
    // Clearing up is silent: no warning tells of the folders removed.
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    for (const auto& [name, kept] : entries) EXPECT_EQ(fs::exists(dir / name), kept) << name;
}

// A campaign directory that is the output folder, or holds a report, contributes no logs.
TEST(ReportFolder, ACampaignThatIsAReportHasNoLogs) {
    TempDir dir;
    makeCampaign(dir / "camp", {"x", "y"});
    fs::create_directories(dir / "none");
    const RunResult earlier = runReport({"-q", "-o", dir / "earlier", dir / "camp"});
    ASSERT_EQ(earlier.status, 0) << earlier.err;
    // As if the report were an empty campaign of the same label.
    const Fresh expected = freshReport(dir, {"camp=" + dir / "camp", "earlier=" + dir / "none"});
    const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "camp", dir / "earlier"});
    // The skipped folder's warning comes first, then whatever the run with an empty campaign
    // printed.
    EXPECT_EQ(outcome.err, "quorvex-report: warning: " + dir / "earlier" +
                               ": a report of quorvex-report, not read as a campaign\n" + expected.err);
    EXPECT_EQ(outcome.status, 0);
    // The report has a runs.csv and a summary.csv of its own. Had they been read as input, these
    // tables would have more in them than those made with the empty folder.
    EXPECT_EQ(readFile(dir / "out/runs.csv"), expected.files.at("runs.csv"));
    EXPECT_EQ(readFile(dir / "out/summary.csv"), expected.files.at("summary.csv"));

    // An empty folder given as both output and campaign.
    fs::create_directories(dir / "both");
    // Has to be taken while the folder is still empty, because the runs below fill it.
    const Fresh alone = freshReport(dir, {dir / "both"});
    // In the first run the folder is empty and in the second it holds the first run's report. The
    // warning and the result must be the same both times.
    for (int run = 1; run <= 2; ++run) {
        const RunResult same = runReport({"-q", "-o", dir / "both", dir / "both"});
        EXPECT_EQ(same.err, "quorvex-report: warning: " + dir / "both" +
                                ": the output folder, not read as a campaign\n" + alone.err)
            << run;
        EXPECT_EQ(same.status, 0) << run;
        EXPECT_EQ(tree(dir / "both"), alone.files) << run;
    }
}

// A stop removes the temporary folder: the earlier report stays byte for byte.
TEST(ReportFolder, AStopLeavesTheEarlierReportAsItWas) {
    TempDir dir;
    makeCampaign(dir / "small", {"x", "y"});
    // Enough logs that reading them with one thread takes a second or more.
    fs::create_directories(dir / "large");
    for (int i = 0; i < 60000; ++i) std::ofstream(dir / "large/result_i" + std::to_string(i) + ".txt") << minisatLog(i);
    const RunResult earlier = runReport({"-q", "-o", dir / "out", dir / "small"});
    ASSERT_EQ(earlier.status, 0) << earlier.err;
    const std::map<std::string, std::string> before = tree(dir.path() + "/out");
    // Names are enough beside the output: a leftover temporary folder would add one, and the 60000
    // logs need not be read again.
    const std::vector<std::string> listing = listDirectory(dir.path());
    struct Case {
        int signal;
        const char* name;
        const char* waitFor;  // in the temporary folder: its marker while logs are read, runs.csv once writing
        int status;
    };
    // The statuses follow the shell's convention of 128 plus the signal's number: 2 for SIGINT
    // gives 130, 15 for SIGTERM gives 143, 1 for SIGHUP gives 129. Between them the cases stop a
    // run both while it reads and while it writes.
    for (const Case& c : {Case{SIGINT, "SIGINT", ".quorvex-report", 130}, Case{SIGTERM, "SIGTERM", "runs.csv", 143},
                          Case{SIGHUP, "SIGHUP", ".quorvex-report", 129}}) {
        bool sent = false;
        const RunResult outcome = runReportStopped(
            {"-q", "-j", "1", "-o", dir / "out", dir / "large"},
            [&](int pid) {
                // The temporary folder's name ends in the run's own process id, so the wait cannot
                // be satisfied by a folder of another run.
                return fs::exists(dir / ".out.quorvex-report.tmp-" + std::to_string(pid) + "/" + c.waitFor);
            },
            c.signal, sent);
        // If the run ended before the awaited file was seen, no signal was sent and the case says
        // nothing about stopping.
        EXPECT_TRUE(sent) << c.name;
        EXPECT_EQ(outcome.err,
                  "quorvex-report: stopped by " + std::string(c.name) + "; " + dir / "out" + " is left as it was\n");
        EXPECT_EQ(outcome.out, "") << c.name;
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_EQ(tree(dir / "out"), before) << c.name;
        EXPECT_EQ(listDirectory(dir.path()), listing) << c.name;
    }
}

TEST(ReportRun, MoreJobsThanProcessorsAreCapped) {
    TempDir dir;
    makeCampaign(dir / "camp", {"a", "b", "c", "d", "e"});
    const RunResult one = runReport({"-q", "-j", "1", "-o", dir / "one", dir / "camp"});
    ASSERT_EQ(one.status, 0) << one.err;
    // The last value is 2^32 - 1, the largest a 32-bit unsigned number can hold. From the second
    // value on, the run also replaces the report of the one before.
    for (const char* jobs : {"257", "40000", "4294967295"}) {
        const RunResult many = runReport({"-q", "-j", jobs, "-o", dir / "many", dir / "camp"});
        EXPECT_EQ(many.err, "") << jobs;
        EXPECT_EQ(many.status, 0) << jobs;
        // The number of threads must not show in the result: the order of rows and all figures
        // match the run with one thread.
        EXPECT_EQ(tree(dir / "many"), tree(dir / "one")) << jobs;
    }
}

TEST(ReportRun, WithoutGnuplotThePageSaysHowToInstallIt) {
    TempDir dir;
    makeCampaign(dir / "camp", {"a", "b"});
    fs::create_directories(dir / "bin");
    const char* path = std::getenv("PATH");
    // Copied into a string at once, because the pointer from getenv may no longer be valid after
    // setenv.
    const std::string saved = path ? path : "";
    // The search path becomes one empty folder, so gnuplot cannot be found even on a machine that
    // has it.
    setenv("PATH", (dir / "bin").c_str(), 1);
    const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "camp"});
    // Put back before any check, as the tests share one process and later ones need the real path.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(outcome.err,
              "quorvex-report: warning: no plots: gnuplot not found on PATH (install gnuplot, e.g. Debian's "
              "gnuplot-nox)\n");
    // Missing plots are a warning, not a failure: the tables and the page are still written.
    EXPECT_EQ(outcome.status, 0);
    // The cactus's script and data stay, to draw once gnuplot is there.
    EXPECT_EQ(listDirectory(dir / "out"), (std::vector<std::string>{".quorvex-report", "cactus.dat", "cactus.gp",
                                                                 "disagreements.csv", "index.html", "pairs.csv", "ranking.csv", "runs.csv",
                                                                 "summary.csv", "summary.md", "summary.tex"}));
    EXPECT_NE(readFile(dir / "out/index.html")
                  .find("<p class=\"note\">The static plots were not drawn: gnuplot, which draws them, was not found on PATH. "
                        "Install it (on Debian or Ubuntu: <code>apt install gnuplot-nox</code>) and run "
                        "quorvex-report again.</p>"),
              std::string::npos);
}
