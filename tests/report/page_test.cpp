// Tests of quorvex-report's index.html: escaping of outside text, that it
// needs nothing but itself, the tables' marks, and the page in Chromium.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "page.hpp"
#include "plots.hpp"
#include "sample_report.hpp"
#include "summary.hpp"

namespace fs = std::filesystem;

namespace {

// Walks the string one sequence at a time: the lead byte gives the length, and the bytes after it
// must be continuation bytes. It judges byte patterns, not the code points they encode. An empty
// string passes.
bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits choose the length: 0xE2 >> 4 is 14, so three bytes. A stray
        // continuation byte or 0xFF matches no pattern and gives 0.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length test comes before the loop, which would otherwise read past the end when a
        // sequence is cut short.
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The <tr> of an instance in the per-instance table.
std::string rowOf(const std::string& html, const std::string& instance) {
    // Rows of the disagreements table open with the same cell, so the search starts at the
    // per-instance table. The name is compared with the page's HTML and must be given as it is
    // escaped there. The result stops before the closing tag and is empty if the table or row is
    // not found.
    const std::size_t table = html.find("<table class=\"instances\">");
    const std::size_t at = html.find("<tr><td class=\"text\">" + instance + "</td>", table);
    if (table == std::string::npos || at == std::string::npos) return {};
    return html.substr(at, html.find("</tr>", at) - at);
}

// The class attribute of each campaign's cell in a row.
std::vector<std::string> cellClasses(const std::string& row) {
    std::vector<std::string> classes;
    // The literal needs its own delimiter, as the pattern contains a parenthesis followed by a
    // quote, which would end a plain raw string.
    static const std::regex cell(R"re(<td class="run ([^"]*)")re");
    for (auto it = std::sregex_iterator(row.begin(), row.end(), cell); it != std::sregex_iterator(); ++it)
        classes.push_back((*it)[1]);
    return classes;
}

SampleCell cell(Status status, std::optional<double> time) { return {status, time}; }

TEST(PageTest, EscapesEveryTextFromOutside) {
    // Holds a tag, both kinds of quote, an attribute, something that already looks like an entity,
    // a control character and two bytes that are not UTF-8.
    const std::string hostile = "<script>alert(1)</script>\"' onmouseover=x &amp; \x01\xff\xfe";
    Report report;
    // SAT against UNSAT also brings the hostile label and name into the disagreements list.
    buildReport(report, {hostile, "B"}, {{hostile, {cell(Status::Sat, 1.0), cell(Status::Unsat, 2.0)}}}, 10.0);
    // Set after buildReport, which fills these fields with its own text. The instance rows point
    // at these same runs, so they see the change.
    report.campaigns[0].directory = hostile;
    report.campaigns[0].runs[0].solver = hostile;
    report.campaigns[0].runs[0].log = hostile;
    const std::string html = renderPage(report, {}, "/nonexistent");

    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("\"' onmouseover"), std::string::npos) << "quotes left raw could end an attribute";
    EXPECT_TRUE(validUtf8(html));
    // The ampersand of the existing entity is escaped again, so a reader sees the original
    // characters. The control character and the two bad bytes become one replacement character
    // each.
    const std::string escaped = "&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39; onmouseover=x &amp;amp; "
                                "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
    // Label in summary, campaign list, instance-table head, disagreement; name; directory; solver and log in a tooltip.
    std::size_t count = 0;
    for (std::size_t at = html.find(escaped); at != std::string::npos; at = html.find(escaped, at + 1)) ++count;
    EXPECT_GE(count, 7u) << html;
}

TEST(PageTest, NeedsNothingButItself) {
    Report report;
    realisticReport(report);
    const fs::path dir = freshDir("quorvex-page");
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(writePlots(report, dir.string(), svgs, error)) << error;
    const std::string html = renderPage(report, svgs, dir.string());
    // The plots must be on disk while the page is rendered; from here on the checks use the string
    // alone.
    fs::remove_all(dir);

    for (const char* outside : {"<script", "<link", "<img", "<iframe", "src=", "@import", "://\"", "url(http"})
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    // Links only to the page's own parts and to the plots' files beside it.
    static const std::regex href(R"(href=["']([^"']*)["'])");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), href); it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[1];
        // An empty target reads as a null character here and then fails the pattern. The pattern
        // must match the whole target and allows no slash or colon, so neither another directory
        // nor a web address passes.
        EXPECT_TRUE(target[0] == '#' || std::regex_match(target, std::regex(R"([A-Za-z0-9._-]+\.(svg|gp|dat))"))) << target;
    }
    // Every plot inlined, and ids unique over the page although gnuplot names its shapes alike in each.
    EXPECT_EQ(std::count(svgs.begin(), svgs.end(), "cactus.svg"), 1);
    std::size_t inlined = 0;
    // Counts opening tags, so a plot that is missing or inlined twice breaks the match with the
    // list from writePlots.
    for (std::size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1)) ++inlined;
    EXPECT_EQ(inlined, svgs.size());
    // Must be filled before the reference check below, which looks targets up in it.
    std::set<std::string> ids;
    static const std::regex id(R"(\sid=["']([^"']*)["'])");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), id); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(ids.insert((*it)[1]).second) << "duplicate id " << (*it)[1];
    static const std::regex ref(R"(href=["']#([^"']*)["'])");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), ref); it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[1];
        // These four are the page's section anchors and are not looked up. Other targets, such as
        // a plot's reference to its own shapes, must be among the ids collected above, so renaming
        // an id without its references shows here.
        if (target != "summary" && target != "plots" && target != "disagreements" && target != "instances") {
            EXPECT_TRUE(ids.count(target)) << "dangling #" << target;
        }
    }
}

TEST(PageTest, MarksTheFastestRunAndShowsGaps) {
    struct Case {
        const char* instance;
        std::vector<std::optional<SampleCell>> cells;
        std::vector<std::string> classes;  // per campaign cell present
        const char* fastest;
    };
    // In the tie, buildReport keeps A alone as the row's best run, yet the page must mark both A
    // and C, so it has to compare times. The unsolved row has a memout at 4 s, the lowest time
    // there, which must not win. The gap row shows that a campaign without a log still gets a
    // cell, of class none.
    const std::vector<Case> cases = {
        {"one-best", {cell(Status::Sat, 3.0), cell(Status::Sat, 1.0), cell(Status::Sat, 2.0)},
         {"st-sat", "st-sat best", "st-sat"}, "B"},
        {"tie", {cell(Status::Unsat, 1.5), cell(Status::Timeout, 10.0), cell(Status::Unsat, 1.5)},
         {"st-unsat best", "st-timeout", "st-unsat best"}, "A, C"},
        {"unsolved", {cell(Status::Timeout, 10.0), cell(Status::Error, std::nullopt), cell(Status::Memout, 4.0)},
         {"st-timeout", "st-error", "st-memout"}, "&mdash;"},
        {"gap", {std::nullopt, cell(Status::Sat, 9.0), cell(Status::Unknown, std::nullopt)},
         {"none", "st-sat best", "st-unknown"}, "B"},
    };
    std::vector<SampleInstance> instances;
    for (const Case& c : cases) instances.push_back({c.instance, c.cells});
    Report report;
    buildReport(report, {"A", "B", "C"}, instances, 10.0);
    const std::string html = renderPage(report, {}, "/nonexistent");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instance);
        // The names here contain nothing that needs escaping, so they can be looked up as they
        // are.
        const std::string row = rowOf(html, c.instance);
        ASSERT_FALSE(row.empty());
        EXPECT_EQ(cellClasses(row), c.classes) << row;
        EXPECT_NE(row.find(std::string("<td class=\"text\">") + c.fastest + "</td>"), std::string::npos) << row;
    }
    // A run without a time shows a dash, but its status must still be readable beside it.
    EXPECT_NE(rowOf(html, "unsolved").find("&mdash;<span class=\"st\">ERROR</span>"), std::string::npos);
    EXPECT_NE(html.find("<tr class=\"vbs\"><td class=\"text\">VBS</td>"), std::string::npos);
}

TEST(PageTest, SaysWhatIsMissing) {
    Report report;
    // Without a limit buildReport leaves par2 unset, which is what puts the dash in the summary.
    buildReport(report, {"A"}, {{"x", {cell(Status::Sat, 1.0)}}}, std::nullopt);
    const std::string none = renderPage(report, {}, "/nonexistent");
    EXPECT_NE(none.find("No plots were drawn."), std::string::npos);
    EXPECT_NE(none.find("No instance is SAT in one campaign and UNSAT in another."), std::string::npos);
    EXPECT_NE(none.find("no time limit"), std::string::npos);
    EXPECT_NE(none.find("<td>&mdash;</td>"), std::string::npos) << "PAR-2 without a limit";
    // A plot that is listed but cannot be read is reported on the page, and the rest is still
    // rendered.
    const std::string lost = renderPage(report, {"cactus.svg"}, "/nonexistent");
    EXPECT_NE(lost.find("cactus.svg could not be read."), std::string::npos);
}

// Scores that cannot be had are shown as such, with the reason, never as 0.
TEST(PageTest, SaysWhyAScoreIsEmpty) {
    // Built by hand and passed to summarise, because buildReport writes its own summary and counts
    // a solve without a time as 0 s, which would hide the case tested here.
    Report report;
    Campaign quiet, full;
    quiet.label = "quiet";
    full.label = "full";
    // Inside a TEST body the name Run means the test class's own member function, so the struct
    // has to be written with a leading ::.
    for (const char* instance : {"p", "q"}) {
        ::Run run;
        run.instance = instance;
        run.end.answer = Status::Sat;
        run.time = 1.0;
        // The full campaign gets its copy while the time is still set. The same object is then
        // stripped of its time for the quiet one, so p is solved in both but timed in one.
        full.runs.push_back(run);
        // Leaves q out of the quiet campaign, which gives it one missing instance.
        if (instance[0] == 'q') continue;
        run.time.reset();
        run.reason.clear();
        quiet.runs.push_back(run);
    }
    // The campaigns are copied in here, so they must be complete by now.
    report.campaigns = {quiet, full};
    std::vector<std::string> warnings;
    summarise(report, 10.0, warnings);
    const std::string html = renderPage(report, {}, "/nonexistent");
    EXPECT_NE(html.find("<th>Missing</th>"), std::string::npos);
    // quiet: one instance, missing q, PAR-2 and time solved empty.
    EXPECT_NE(html.find("<td class=\"text\">quiet</td><td>2</td><td>1</td><td>1</td><td>0</td><td>0</td><td>0</td>"
                        "<td>0</td><td>0</td><td>1</td><td>&mdash;</td><td>&mdash;</td>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("quiet: PAR-2 and time solved are left empty, as 1 solved run without a stated time."),
              std::string::npos);
}

TEST(PageTest, ListsDisagreements) {
    Report report;
    buildReport(report, {"A", "B", "C"},
                {{"split", {cell(Status::Sat, 1.0), cell(Status::Unsat, 1.0), cell(Status::Sat, 2.0)}}}, 10.0);
    const std::string html = renderPage(report, {}, "/nonexistent");
    // SAT campaigns come first, then UNSAT ones, in label order within a cell: A and C against B.
    EXPECT_NE(html.find("<tr><td class=\"text\">split</td><td class=\"text wrap\">A, C</td><td class=\"text wrap\">B</td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find("Disagreements (1)"), std::string::npos);
}

// The browser check lives beside this file.
fs::path browserCheck() { return fs::path(__FILE__).parent_path() / "browser_check.py"; }

// Returns the first executable match in PATH order, or an empty string if there is none. Empty
// PATH entries are skipped, and an unset PATH is treated as empty.
std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return (fs::path(dir) / program).string();
    return {};
}

// The starting values count as failure: if the check dies before printing its ROWS or OVERFLOW
// line, rows stays -1 and overflow stays true, so the test that expects a good page fails.
struct BrowserResult {
    std::vector<std::string> problems;
    std::vector<std::array<int, 3>> svgs;  // width, height, shapes
    int rows = -1;
    bool overflow = true;
    std::string output;
};

// Runs the Python check on the page and reads its lines by their first word: PROBLEM, SVG, ROWS or
// OVERFLOW. Lines with other tags are kept in output, which the tests print on failure. If the
// command cannot be started, the defaults come back.
BrowserResult openInBrowser(const std::string& chromium, const fs::path& page, const fs::path& shot) {
    BrowserResult result;
    // Error output is merged in, so a Python traceback ends up in the failure message.
    const std::string command = "python3 '" + browserCheck().string() + "' '" + chromium + "' 'file://" + page.string() +
                                "' '" + shot.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
    pclose(pipe);
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "PROBLEM") result.problems.push_back(line);
        if (tag == "SVG") {
            // Starts at zero, so a line that ends early leaves sizes too small for the test's
            // lower bounds.
            std::array<int, 3> svg{};
            words >> svg[0] >> svg[1] >> svg[2];
            result.svgs.push_back(svg);
        }
        if (tag == "ROWS") words >> result.rows;
        if (tag == "OVERFLOW") {
            // Starts at 1, so a tag with no number after it still counts as overflow.
            int overflow = 1;
            words >> overflow;
            result.overflow = overflow != 0;
        }
    }
    return result;
}

// Finds the browser and makes a new directory per test. Both programs are looked for before the
// directory is created, so a skipped test leaves nothing behind.
struct PageBrowserTest : ::testing::Test {
    std::string chromium;
    fs::path dir;
    void SetUp() override {
        chromium = onPath("chromium");
        if (chromium.empty()) GTEST_SKIP() << "no chromium on PATH: the page is not checked in a browser";
        if (onPath("python3").empty()) GTEST_SKIP() << "no python3 on PATH to drive chromium";
        dir = freshDir("quorvex-browser");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp, when dir is still empty.
        if (!dir.empty()) fs::remove_all(dir);
    }
};

// The real page: every plot drawn at a sensible size, the whole instance
// table, nothing failing, no sideways scrolling at 1280 px.
// QUORVEX_REPORT_SCREENSHOT=path keeps the screenshot (docs/ holds one).
TEST_F(PageBrowserTest, ShowsThePlotsAndTablesWithoutErrors) {
    Report report;
    realisticReport(report);
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(writePlots(report, dir.string(), svgs, error)) << error;
    // The plots have to be written first, as renderPage reads them from this directory. The
    // unnamed stream closes at the end of the statement, so the page is complete on disk before
    // the browser opens it.
    std::ofstream(dir / "index.html", std::ios::binary) << renderPage(report, svgs, dir.string());
    const fs::path shot = dir / "screenshot.png";
    const BrowserResult result = openInBrowser(chromium, dir / "index.html", shot);

    EXPECT_TRUE(result.problems.empty()) << result.output;
    // Stops the test on a mismatch, since the size checks below would pass without looking at
    // anything if the list were empty.
    ASSERT_EQ(result.svgs.size(), svgs.size()) << result.output;
    for (const auto& [width, height, shapes] : result.svgs) {
        EXPECT_GE(width, 400) << result.output;
        EXPECT_LE(width, 1000) << result.output;
        EXPECT_GE(height, 300) << result.output;
        EXPECT_GE(shapes, 50) << result.output;
    }
    EXPECT_EQ(result.rows, static_cast<int>(report.instances.size()));
    EXPECT_FALSE(result.overflow) << "the page scrolls sideways at 1280 px";
    ASSERT_TRUE(fs::exists(shot));
    std::ifstream png(shot, std::ios::binary);
    // Zeroed, so a file shorter than the eight-byte PNG signature compares as different instead of
    // reading unset memory.
    char magic[8] = {};
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_GT(fs::file_size(shot), 50000u) << "a blank screenshot is small";
    // Copied before TearDown deletes the directory. Without the overwrite option, a screenshot
    // kept from an earlier run would make the copy throw.
    if (const char* keep = std::getenv("QUORVEX_REPORT_SCREENSHOT")) fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
}

// The check itself must see what goes wrong, or the test above proves nothing.
TEST_F(PageBrowserTest, CheckCatchesBrokenPages) {
    // One page with several faults: a missing image, an error written to the console and a call to
    // an undefined function. The console call comes first because the exception ends the script.
    std::ofstream(dir / "broken.html") << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                                          "<img src=\"missing.png\"><script>console.error('boom'); nope();</script>"
                                          "</body></html>";
    const BrowserResult result = openInBrowser(chromium, dir / "broken.html", dir / "broken.png");
    // Searches the raw output, not the parsed problems, so the wording is checked wherever it is
    // printed.
    const std::string all = result.output;
    for (const char* expected : {"image not shown: missing.png", "console error: boom", "exception: ReferenceError",
                                 "ERR_FILE_NOT_FOUND"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in\n" << all;
}

}  // namespace
