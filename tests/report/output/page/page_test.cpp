// Tests of quorvex-report's index.html: escaping of outside text, that it
// needs nothing but itself, the tables' marks, and the page in Chromium.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "page.hpp"
#include "plots.hpp"
#include "rules.hpp"
#include "run_report.hpp"
#include "verdicts.hpp"
#include "output/sample_report.hpp"
#include "support.hpp"
#include "summary.hpp"

namespace fs = std::filesystem;

namespace {

// The values of every name="..." or name='...' in text; afterBlank: only where
// a blank stands before the name. (A scan, not std::regex: GCC 12 warns
// falsely inside <regex> at -O2.)
std::vector<std::string> attributeValues(const std::string& text, const std::string& name, bool afterBlank) {
    std::vector<std::string> values;
    const std::string key = name + "=";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        if (afterBlank && (at == 0 || !std::isspace(static_cast<unsigned char>(text[at - 1])))) continue;
        const std::size_t open = at + key.size();
        if (open >= text.size() || (text[open] != '"' && text[open] != '\'')) continue;
        const std::size_t close = text.find_first_of("\"'", open + 1);
        if (close == std::string::npos) continue;
        values.push_back(text.substr(open + 1, close - open - 1));
    }
    return values;
}

// A file written beside the page: letters, digits, '.', '_' or '-', and a plot's or table's suffix.
bool besideFile(const std::string& target) {
    const std::size_t dot = target.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    for (std::size_t i = 0; i < dot; ++i)
        if (!std::isalnum(static_cast<unsigned char>(target[i])) && std::string("._-").find(target[i]) == std::string::npos)
            return false;
    const std::string suffix = target.substr(dot + 1);
    return suffix == "svg" || suffix == "gp" || suffix == "dat" || suffix == "csv";
}

bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        i += n;
    }
    return true;
}

SampleCell cell(Status status, std::optional<double> time) { return {status, time}; }

// The page's own script elements, and the text outside them.
constexpr std::size_t kPageScripts = 3;  // the runs' data, Chart.js, the page's script
std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}
std::string withoutScripts(std::string html) {
    for (std::size_t at = html.find("<script"); at != std::string::npos; at = html.find("<script", at)) {
        const std::size_t end = html.find("</script>", at);
        html.erase(at, end == std::string::npos ? std::string::npos : end + 9 - at);
    }
    return html;
}
std::string dataOf(const std::string& html) {
    const std::string open = "<script type=\"application/json\" id=\"quorvex-data\">";
    const std::size_t at = html.find(open);
    if (at == std::string::npos) return {};
    return html.substr(at + open.size(), html.find("</script>", at) - at - open.size());
}

TEST(PageTest, EscapesEveryTextFromOutside) {
    const std::string hostile = "<script>alert(1)</script>\"' onmouseover=x &amp; \x01\xff\xfe";
    Report report;
    buildReport(report, {hostile, "B"}, {{hostile, {cell(Status::Sat, 1.0), cell(Status::Unsat, 2.0)}}}, 10.0);
    report.campaigns[0].directory = hostile;
    report.campaigns[0].runs[0].solver = hostile;
    report.campaigns[0].runs[0].log = hostile;
    report.campaigns[0].runs[0].reason = hostile;
    report.instances[0].family = hostile;
    const std::string html = renderPage(report, {}, "/nonexistent");

    // No text from a log opens or closes an element, in the HTML or in the embedded runs.
    EXPECT_EQ(countOf(html, "<script"), kPageScripts);
    EXPECT_EQ(countOf(html, "</script"), kPageScripts);
    const std::string rest = withoutScripts(html);
    EXPECT_EQ(rest.find("\"' onmouseover"), std::string::npos) << "quotes left raw could end an attribute";
    EXPECT_TRUE(validUtf8(html));
    // The control is no character of HTML; the bytes that are not UTF-8 are shown escaped, as in every file.
    const std::string escaped = "&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39; onmouseover=x &amp;amp; "
                                "\xEF\xBF\xBD\\xFF\\xFE";
    // Label in summary and campaign list, directory, disagreement's instance and campaign.
    EXPECT_GE(countOf(rest, escaped), 5u) << rest;
    // In the data: label, instance, family, solver and reason, as JSON strings; the
    // log, shown with escapes, whole as its shape.
    const std::string data = dataOf(html);
    EXPECT_EQ(data.find('<'), std::string::npos);
    const std::string json = "\"\\u003cscript>alert(1)\\u003c/script>\\\"' onmouseover=x &amp; \\u0001"
                             "\\\\xFF\\\\xFE\"";
    EXPECT_EQ(countOf(data, json), 6u) << data;
    EXPECT_NE(data.find("\"shapes\":[\"\"," + json + ","), std::string::npos) << data;
}

TEST(PageTest, NeedsNothingButItself) {
    Report report;
    realisticReport(report);
    const TempDir temp;
    const fs::path dir = temp.path();
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(writePlots(report, dir.string(), svgs, error)) << error;
    const std::string html = renderPage(report, svgs, dir.string());

    // Scripts inline only; nothing loaded from elsewhere.
    EXPECT_EQ(countOf(html, "<script"), kPageScripts);
    EXPECT_EQ(countOf(html, "<script src"), 0u);
    const std::string rest = withoutScripts(html);
    for (const char* outside : {"<script", "<link", "<img", "<iframe", "src=", "@import", "://\"", "url(http"})
        EXPECT_EQ(rest.find(outside), std::string::npos) << outside;
    // Links only to the page's own parts and to the files beside it.
    for (const std::string& target : attributeValues(rest, "href", false))
        EXPECT_TRUE((!target.empty() && target[0] == '#') || besideFile(target)) << target;
    // Every plot inlined, and ids unique over the page although gnuplot names its shapes alike in each.
    EXPECT_EQ(std::count(svgs.begin(), svgs.end(), "cactus.svg"), 1);
    std::size_t inlined = 0;  // outside the scripts, which draw the legend's samples
    for (std::size_t at = rest.find("<svg"); at != std::string::npos; at = rest.find("<svg", at + 1)) ++inlined;
    EXPECT_EQ(inlined, svgs.size());
    std::set<std::string> ids;
    for (const std::string& id : attributeValues(html, "id", true))
        EXPECT_TRUE(ids.insert(id).second) << "duplicate id " << id;
    for (const std::string& href : attributeValues(html, "href", false)) {
        if (href.empty() || href[0] != '#') continue;
        const std::string target = href.substr(1);
        if (target != "summary" && target != "families" && target != "plots" && target != "disagreements" &&
            target != "instances") {
            EXPECT_TRUE(ids.count(target)) << "dangling #" << target;
        }
    }
}

TEST(PageTest, SaysWhatIsMissing) {
    Report report;
    buildReport(report, {"A"}, {{"x", {cell(Status::Sat, 1.0)}}}, std::nullopt);
    const std::string none = renderPage(report, {}, "/nonexistent");
    EXPECT_NE(none.find("No static plots were drawn."), std::string::npos);
    EXPECT_NE(none.find("No instance is SAT in one campaign and UNSAT in another."), std::string::npos);
    EXPECT_NE(none.find("no time limit"), std::string::npos);
    EXPECT_NE(none.find("<td>&mdash;</td>"), std::string::npos) << "PAR-2 without a limit";
    const std::string lost = renderPage(report, {"cactus.svg"}, "/nonexistent");
    EXPECT_NE(lost.find("cactus.svg could not be read."), std::string::npos);
}

// Scores that cannot be had are shown as such, with the reason, never as 0.
TEST(PageTest, SaysWhyAScoreIsEmpty) {
    Report report;
    Campaign quiet, full;
    quiet.label = "quiet";
    full.label = "full";
    for (const char* instance : {"p", "q"}) {
        ::Run run;
        run.instance = instance;
        run.end.answer = Status::Sat;
        run.time = 1.0;
        full.runs.push_back(run);
        if (instance[0] == 'q') continue;
        run.time.reset();
        run.reason.clear();
        quiet.runs.push_back(run);
    }
    report.campaigns = {quiet, full};
    std::vector<std::string> warnings;
    judgeCampaigns(report, 10.0, &warnings);
    tally(report, warnings);
    const std::string html = renderPage(report, {}, "/nonexistent");
    EXPECT_NE(html.find("<th data-col=\"missing\">Missing</th>"), std::string::npos);
    // quiet: no rank, one instance solved, mean PAR-2 empty, missing q, time solved empty.
    EXPECT_NE(html.find("<tr><td>&mdash;</td><td class=\"text label\" title=\"quiet\">quiet</td><td>1</td><td>&mdash;</td>"
                        "<td>2</td><td>1</td><td>0</td><td>0</td><td>0</td><td>0</td><td>0</td><td>1</td><td>&mdash;</td>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("quiet: PAR-2 and time solved are left empty, as 1 solved run without a stated time."),
              std::string::npos);
}

// Families: their own sortable table by the summary's rules, and the data the filter uses.
TEST(PageTest, ShowsFamilies) {
    Report report;
    for (const char* label : {"A", "B"}) {
        Campaign campaign;
        campaign.label = label;
        for (const char* path : {"crypto/result_c1.txt", "crypto/result_c2.txt", "graphs/result_g1.txt"}) {
            ::Run run;
            run.log = path;
            run.family = std::string(path).substr(0, std::string(path).find('/'));
            run.instance = std::string(path).substr(run.family.size() + 8, 2);
            run.time = label[0] == 'A' ? 1.0 : 3.0;
            run.end.answer = run.instance == "c2" && label[0] == 'B' ? Status::Unknown : Status::Sat;
            campaign.runs.push_back(run);
        }
        report.campaigns.push_back(campaign);
    }
    std::vector<std::string> warnings;
    judgeCampaigns(report, 10.0, &warnings);
    tally(report, warnings);
    ASSERT_EQ(report.families.size(), 2u);
    const std::string html = renderPage(report, {}, "/nonexistent");
    EXPECT_NE(html.find("<a href=\"#families\">Families</a>"), std::string::npos);
    EXPECT_NE(html.find("<table class=\"families sortable-table\" id=\"families-table\">"), std::string::npos);
    // A row per campaign, a column per family. crypto: A solves both (mean 1 s), B one (3 s + 20 s over 2);
    // graphs: both solve their one, A faster. A wins both, by solved and then by mean PAR-2.
    const std::string table = html.substr(html.find("families-table"));
    for (const char* row : {
             "<th class=\"run\" title=\"crypto: 2 instances\">crypto<small class=\"ci\">2</small></th>"
             "<th class=\"run\" title=\"graphs: 1 instances\">graphs<small class=\"ci\">1</small></th></tr>",
             "<tr><td class=\"text label\" title=\"A\">A</td>"
             "<td class=\"run winner\" data-v=\"2\" title=\"first on this family\"><span class=\"top\">2</span><small class=\"ci top\">1.00</small></td>"
             "<td class=\"run winner\" data-v=\"1\" title=\"first on this family\"><span class=\"top\">1</span><small class=\"ci top\">1.00</small></td></tr>",
             "<tr><td class=\"text label\" title=\"B\">B</td>"
             "<td class=\"run\" data-v=\"1\"><span>1</span><small class=\"ci\">11.50</small></td>"
             "<td class=\"run\" data-v=\"1\"><span class=\"top\">1</span><small class=\"ci\">3.00</small></td></tr>",
             "<tfoot><tr class=\"winners\"><td class=\"text\">Winner</td><td class=\"run text label\" title=\"A\">A</td>"
             "<td class=\"run text label\" title=\"A\">A</td></tr></tfoot>"})
        EXPECT_NE(table.find(row), std::string::npos) << row << "\n" << table.substr(0, 2000);
    const std::string data = dataOf(html);
    EXPECT_NE(data.find("\"families\":[\"crypto\",\"graphs\"],\"family\":[0,0,1]"), std::string::npos) << data.substr(0, 600);
}

// The runs' data stays small at scale: a status in a byte, a log by its shape
// around the instance's name, names and solvers once. 20 campaigns of 2,000
// runs with times to the hundredth, as logs print them.
TEST(PageTest, TheRunsDataIsCompact) {
    std::minstd_rand random(5);
    std::vector<SampleInstance> instances;
    for (int i = 0; i < 2000; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "family-%02d-instance-%05d", i % 17, i);
        SampleInstance instance{name, {}};
        for (int c = 0; c < 20; ++c) {
            const double t = static_cast<double>(random() % 30000) / 100.0;
            instance.cells.push_back(random() % 4 == 0 ? cell(Status::Timeout, 300.0) : cell(i % 2 ? Status::Sat : Status::Unsat, t));
        }
        instances.push_back(instance);
    }
    std::sort(instances.begin(), instances.end(), [](const auto& x, const auto& y) { return x.name < y.name; });
    Report report;
    std::vector<std::string> labels;
    for (int c = 0; c < 20; ++c) labels.push_back("campaign-" + std::to_string(c));
    buildReport(report, labels, instances, 300.0);
    const std::string data = renderPageData(report);
    const double perRun = static_cast<double>(data.size()) / (20.0 * 2000.0);
    // A time (up to 6 characters and a comma) and a byte of status; the rest is shared.
    EXPECT_LT(perRun, 9.5) << data.size() << " bytes";
}

TEST(PageTest, ListsDisagreements) {
    Report report;
    buildReport(report, {"A", "B", "C"},
                {{"split", {cell(Status::Sat, 1.0), cell(Status::Unsat, 1.0), cell(Status::Sat, 2.0)}}}, 10.0);
    const std::string html = renderPage(report, {}, "/nonexistent");
    EXPECT_NE(html.find("<tr><td class=\"text\">split</td><td class=\"text wrap\">A, C</td><td class=\"text wrap\">B</td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find("Disagreements (1)"), std::string::npos);
}

// The browser check lives beside this file.
fs::path browserCheck() { return fs::path(__FILE__).parent_path() / "browser_check.py"; }

std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return (fs::path(dir) / program).string();
    return {};
}

struct BrowserResult {
    std::vector<std::string> problems;
    std::vector<std::array<int, 3>> svgs;      // width, height, shapes
    std::vector<std::array<int, 2>> canvases;  // width, height
    std::vector<std::string> results;          // the lines the script gave
    int rows = -1;
    bool overflow = true;
    std::string output;
};

// Opens the page in Chromium; script, when given, is a JavaScript expression
// (a string, or a promise of one) run once the page has loaded.
BrowserResult openInBrowser(const std::string& chromium, const fs::path& page, const fs::path& shot,
                            const std::string& script = "", bool noJs = false) {
    BrowserResult result;
    std::string command = "python3 '" + browserCheck().string() + "' " + (noJs ? "--no-js " : "") + "'" + chromium +
                          "' 'file://" + page.string() + "' '" + shot.string() + "'";
    if (!script.empty()) {
        const fs::path file = page.parent_path() / "check.js";
        std::ofstream(file, std::ios::binary) << script;
        command += " '" + file.string() + "'";
    }
    command += " 2>&1";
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
        if (tag == "RESULT") result.results.push_back(line.size() > 7 ? line.substr(7) : "");
        if (tag == "SVG") {
            std::array<int, 3> svg{};
            words >> svg[0] >> svg[1] >> svg[2];
            result.svgs.push_back(svg);
        }
        if (tag == "CANVAS") {
            std::array<int, 2> canvas{};
            words >> canvas[0] >> canvas[1];
            result.canvases.push_back(canvas);
        }
        if (tag == "ROWS") words >> result.rows;
        if (tag == "OVERFLOW") {
            int overflow = 1;
            words >> overflow;
            result.overflow = overflow != 0;
        }
    }
    return result;
}

struct PageBrowserTest : ::testing::Test {
    std::string chromium;
    const TempDir temp;
    fs::path dir = temp.path();
    void SetUp() override {
        chromium = onPath("chromium");
        if (chromium.empty()) GTEST_SKIP() << "no chromium on PATH: the page is not checked in a browser";
        if (onPath("python3").empty()) GTEST_SKIP() << "no python3 on PATH to drive chromium";
    }
    // The realistic sample's page, with its static plots, written into dir.
    std::vector<std::string> writeRealisticPage(Report& report) {
        realisticReport(report);
        std::vector<std::string> svgs;
        std::string error;
        EXPECT_TRUE(writePlots(report, dir.string(), svgs, error)) << error;
        std::ofstream(dir / "index.html", std::ios::binary) << renderPage(report, svgs, dir.string());
        return svgs;
    }
};

// The real page: both charts drawn at a sensible size, the first page of the
// instance table, nothing failing, no sideways scrolling at 1280 px.
// QUORVEX_REPORT_SCREENSHOT=path keeps the screenshot (docs/ holds one).
TEST_F(PageBrowserTest, ShowsThePlotsAndTablesWithoutErrors) {
    Report report;
    const std::vector<std::string> svgs = writeRealisticPage(report);
    const fs::path shot = dir / "screenshot.png";
    const BrowserResult result = openInBrowser(chromium, dir / "index.html", shot);

    EXPECT_TRUE(result.problems.empty()) << result.output;
    EXPECT_TRUE(result.svgs.empty()) << "the static plots are for pages without scripts\n" << result.output;
    ASSERT_EQ(result.canvases.size(), 2u) << result.output;
    for (const auto& [width, height] : result.canvases) {
        EXPECT_GE(width, 400) << result.output;
        EXPECT_LE(width, 1000) << result.output;
        EXPECT_GE(height, 400) << result.output;
    }
    EXPECT_EQ(result.rows, static_cast<int>(report.instances.size()));
    EXPECT_FALSE(result.overflow) << "the page scrolls sideways at 1280 px";
    ASSERT_TRUE(fs::exists(shot));
    std::ifstream png(shot, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_GT(fs::file_size(shot), 50000u) << "a blank screenshot is small";
    if (const char* keep = std::getenv("QUORVEX_REPORT_SCREENSHOT")) fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
}

// Without scripts the summary and the static cactus still show.
TEST_F(PageBrowserTest, WithoutJavaScriptTheSummaryAndCactusShow) {
    Report report;
    const std::vector<std::string> svgs = writeRealisticPage(report);
    const BrowserResult result =
        openInBrowser(chromium, dir / "index.html", dir / "shot.png",
                      "[document.querySelectorAll('#summary-table tbody tr').length, "
                      "document.getElementById('cactus-chart').getBoundingClientRect().height].join(' ')",
                      true);
    EXPECT_TRUE(result.problems.empty()) << result.output;
    ASSERT_EQ(result.results.size(), 1u) << result.output;
    EXPECT_EQ(result.results[0], std::to_string(report.summary.size()) + " 0") << "summary rows, hidden chart";
    ASSERT_EQ(result.svgs.size(), svgs.size()) << result.output;
    EXPECT_GE(result.svgs.at(0)[0], 600) << result.output;
    EXPECT_GE(result.svgs.at(0)[2], 50) << result.output;
}

// The fastest run of each instance marked, ties too, and cells without a log.
TEST_F(PageBrowserTest, MarksTheFastestRunAndShowsGaps) {
    struct Case {
        const char* instance;
        std::vector<std::optional<SampleCell>> cells;
        std::vector<std::string> classes;  // per campaign cell present
        const char* fastest;
    };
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
    std::ofstream(dir / "index.html", std::ios::binary) << renderPage(report, {}, dir.string());
    // Per row: the instance, each campaign cell's class, the fastest column, each cell's text.
    const BrowserResult result = openInBrowser(
        chromium, dir / "index.html", dir / "shot.png",
        "[...document.querySelectorAll('#instances-table tbody tr')].map(tr => [tr.cells[0].textContent, "
        "[...tr.querySelectorAll('td.run')].map(td => td.className.replace('run ', '')).join('|'), "
        "tr.cells[tr.cells.length - 1].textContent, "
        "[...tr.querySelectorAll('td.run')].map(td => td.textContent).join('|')].join(';')).join('\\n')");
    EXPECT_TRUE(result.problems.empty()) << result.output;
    ASSERT_EQ(result.results.size(), cases.size()) << result.output;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.instance);
        std::string classes;
        for (const std::string& one : c.classes) classes += (classes.empty() ? "" : "|") + one;
        const std::string fastest = std::string(c.fastest) == "&mdash;" ? "\u2014" : c.fastest;
        EXPECT_EQ(result.results[i].substr(0, result.results[i].rfind(';')),
                  std::string(c.instance) + ";" + classes + ";" + fastest);
    }
    EXPECT_EQ(result.results[2].substr(result.results[2].rfind(';') + 1), "10.00TIMEOUT|\u2014ERROR|4.00MEMOUT");
}


// A study big enough to page: sorting, filters, the scatter's selectors, a
// legend click, the log axis, links to logs and a click on a scatter point.
TEST_F(PageBrowserTest, TheInteractivePartsWork) {
    Report report;
    const std::vector<std::string> labels = {"alpha", "beta", "gamma"};
    const char* const families[] = {"bmc", "crypto", "planning"};
    std::minstd_rand random(7);
    const int instances = 1500;
    for (const std::string& label : labels) {
        Campaign campaign;
        campaign.label = label;
        campaign.directory = (dir / "runs" / label).string();
        report.campaigns.push_back(campaign);
    }
    for (int i = 0; i < instances; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "inst-%04d", i);
        for (std::size_t c = 0; c < labels.size(); ++c) {
            if ((i + static_cast<int>(c)) % 97 == 0) continue;  // no log here
            ::Run run;
            run.instance = name;
            run.family = families[i % 3];
            run.log = run.family + "/result_" + name + (i == 5 ? " #1.txt" : ".txt");
            run.time = 0.01 * std::pow(10.0, (random() % 4000) / 1000.0);  // 0.01 .. 100 s
            run.end.answer = random() % 5 == 0 ? Status::Unknown : i % 2 ? Status::Sat : Status::Unsat;
            if (i % 211 == 3 && c == 1) run.end.answer = i % 2 ? Status::Unsat : Status::Sat;  // a wrong answer somewhere
            report.campaigns[c].runs.push_back(run);
        }
    }
    std::vector<std::string> warnings;
    judgeCampaigns(report, 60.0, &warnings);
    tally(report, warnings);
    for (InstanceRow& row : report.instances)
        for (const ::Run* run : row.byCampaign)
            if (run) {
                row.family = run->family;
                break;
            }
    report.folder = (dir / "report").string();
    fs::create_directories(dir / "report");
    std::ofstream(dir / "report" / "index.html", std::ios::binary) << renderPage(report, {}, (dir / "report").string());

    // What the page must show, counted here.
    std::size_t matching = 0, crypto = 0, both = 0;
    for (const InstanceRow& row : report.instances) {
        matching += row.instance.find("17") != std::string::npos;
        crypto += row.family == "crypto";
        const ::Run* a = row.byCampaign[0];
        both += a && !(solved(a->status) && !a->time);  // against VBS, which every instance has
    }
    double fastestAlpha = 1e9;
    for (const ::Run& run : report.campaigns[0].runs)
        if (solved(run.status)) fastestAlpha = std::min(fastestAlpha, *run.time);
    ASSERT_FALSE(report.disagreements.empty());

    const std::string script = R"js((async () => {
  const q = window.quorvex, out = [];
  const frame = () => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
  const rows = () => document.querySelectorAll('#instances-table tbody tr');
  const set = (id, value, event) => { const e = document.getElementById(id); e.value = value; e.dispatchEvent(new Event(event)); };
  out.push('rendered ' + (q.rendered > 0));
  out.push('page ' + rows().length + ' ' + document.getElementById('page-info').textContent);
  document.querySelector('#instances-table thead th[data-col="c0"]').click();
  await frame();
  const first = rows()[0].cells[2];
  out.push('sorted ' + first.querySelector('a').textContent + ' ' + first.querySelector('.st').textContent);
  const times = [...rows()].map(r => parseFloat(r.cells[2].textContent));
  out.push('ascending ' + times.every((t, j) => j === 0 || t >= times[j - 1]));
  document.querySelector('#instances-table thead th[data-col="c0"]').click();
  await frame();
  out.push('descending ' + rows()[0].cells[2].textContent);
  set('filter-text', '17', 'input');
  q.filterNow();
  out.push('text ' + q.view.length);
  set('filter-text', '', 'input');
  set('filter-family', String(data().families.indexOf('crypto')), 'change');
  out.push('family ' + q.view.length + ' ' + [...rows()].every(r => r.cells[1].textContent === 'crypto'));
  set('filter-family', '', 'change');
  set('filter-status', 'disagree', 'change');
  out.push('disagree ' + q.view.length);
  set('filter-status', '', 'change');
  set('page-size', '500', 'change');
  out.push('rows ' + rows().length);
  document.getElementById('page-next').click();
  out.push('next ' + document.getElementById('page-info').textContent);
  const scatter = q.charts.scatter;
  out.push('scatter default ' + document.getElementById('scatter-x').value + ' ' + document.getElementById('scatter-y').value);
  set('scatter-x', '0', 'change');
  set('scatter-y', '3', 'change');
  out.push('scatter points ' + q.scatterPoints + ' ' + scatter.data.datasets.slice(0, 4).reduce((s, d) => s + d.data.length, 0));
  const cactus = q.charts.cactus;
  document.querySelector('#cactus-legend button[data-k="1"]').click();
  await frame();
  out.push('legend ' + cactus.isDatasetVisible(0) + ' ' + cactus.isDatasetVisible(1));
  document.getElementById('cactus-log').click();
  out.push('axis ' + cactus.options.scales.y.type);
  set('page-size', '100', 'change');
  document.querySelector('#instances-table thead th[data-col="instance"]').click();
  await frame();
  out.push('link ' + rows()[5].cells[2].querySelector('a').getAttribute('href'));
  const opened = [];
  window.open = (href) => { opened.push(href); return null; };
  const point = scatter.getDatasetMeta(0).data[0], place = scatter.canvas.getBoundingClientRect();
  scatter.canvas.dispatchEvent(new MouseEvent('click', {clientX: place.left + point.x, clientY: place.top + point.y, bubbles: true}));
  await frame();
  out.push('opened ' + opened.length + ' ' + document.querySelectorAll('#scatter-point a').length);
  return out.join('\n');
  function data() { return JSON.parse(document.getElementById('quorvex-data').textContent); }
})())js";
    const BrowserResult result = openInBrowser(chromium, dir / "report" / "index.html", dir / "shot.png", script);
    EXPECT_TRUE(result.problems.empty()) << result.output;
    char fastest[32];
    std::snprintf(fastest, sizeof fastest, "%.2f", fastestAlpha);
    ASSERT_GE(result.results.size(), 16u) << result.output;
    EXPECT_EQ(result.results[0], "rendered true");
    EXPECT_EQ(result.results[1], "page 50 instances 1\u201350 of 1500, page 1 of 30");
    EXPECT_EQ(result.results[2].substr(0, 7 + std::strlen(fastest)), std::string("sorted ") + fastest) << result.output;
    EXPECT_EQ(result.results[3], "ascending true");
    EXPECT_EQ(result.results[4], "descending \u2014") << "runs without a log sort last";
    EXPECT_EQ(result.results[5], "text " + std::to_string(matching));
    EXPECT_EQ(result.results[6], "family " + std::to_string(crypto) + " true");
    EXPECT_EQ(result.results[7], "disagree " + std::to_string(report.disagreements.size()));
    EXPECT_EQ(result.results[8], "rows 500");
    EXPECT_EQ(result.results[9], "next instances 501\u20131000 of 1500, page 2 of 3");
    EXPECT_EQ(result.results[10].substr(0, 15), "scatter default");
    EXPECT_EQ(result.results[11], "scatter points " + std::to_string(both) + " " + std::to_string(both));
    EXPECT_EQ(result.results[12], "legend true false");
    EXPECT_EQ(result.results[13], "axis linear");
    EXPECT_EQ(result.results[14], "link ../runs/alpha/" + std::string("planning/result_inst-0005%20%231.txt"));
    EXPECT_EQ(result.results[15], "opened 2 2");
}

// Logs named with what a link must encode, and with bytes that are not
// UTF-8, in a campaign folder named so too; and an archive campaign, whose
// link is the archive. Made under dir and reported into dir/out by the real
// binary.
struct LinkCase {
    std::string file;   // under dir: the file the link must open
    std::string title;  // the link's title: the log as the page names it
};
std::vector<LinkCase> writeLinkCampaigns(const fs::path& dir) {
    const std::string sat = readFile(REPORT_FIXTURES_DIR "/minisat/result_sat50.txt");
    const std::string folder = "c #?%\xff \xc3\xa9";  // "\xFF" in the page: found again by its bytes
    std::vector<LinkCase> cases;
    for (const auto& [name, title] : std::vector<std::pair<std::string, std::string>>{
             {"plain.txt", "plain.txt"},
             {"sp ace.txt", "sp ace.txt"},
             {"hash#1.txt", "hash#1.txt"},
             {"what?.txt", "what?.txt"},
             {"per%41cent.txt", "per%41cent.txt"},
             {"caf\xc3\xa9 \xe2\x82\xac.txt", "caf\xc3\xa9 \xe2\x82\xac.txt"},
             {"amp&quote'dq\".txt", "amp&quote'dq\".txt"},
             {"colon:back\\slash.txt", "colon:back\\slash.txt"},
             {"\xff\xfe.txt", "\\xFF\\xFE.txt"},
             {"fam ily/in#sub.txt", "fam ily/in#sub.txt"},
             {"fam\xe9/x.txt", "fam\\xE9/x.txt"},
             // Two logs of one instance: the solving run's is the one shown, the second in byte order.
             {"dup\xff.txt", "dup\\xFF.txt"}}) {
        const fs::path path = dir / folder / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << sat;
        cases.push_back({folder + "/" + name, title});
    }
    std::ofstream(dir / folder / "dup\xff.log", std::ios::binary) << "no answer here\n";
    fs::create_directories(dir / "top/sub dir");
    std::ofstream(dir / "top/sub dir/m#1.txt", std::ios::binary) << sat;
    const std::string archive = "arch\xff #.tar";
    EXPECT_EQ(std::system(("cd '" + dir.string() + "' && tar -cf '" + archive + "' 'top/sub dir/m#1.txt'").c_str()), 0);
    cases.push_back({archive, "top/sub dir/m#1.txt in arch\\xFF #.tar"});
    const RunResult outcome = runReport({"-q", "-o", (dir / "out").string(), (dir / folder).string(), (dir / archive).string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return cases;
}

// A file: URL's path as bytes.
std::string filePath(const std::string& url) {
    if (!url.starts_with("file://")) return "not a file URL: " + url;
    std::string path;
    for (std::size_t i = 7; i < url.size(); ++i)
        if (url[i] == '%' && i + 2 < url.size()) {
            path += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += url[i];
        }
    return path;
}

// The data gives the campaigns' links: relative to the report folder, a
// folder's with its slash, an archive's the file; the bytes of the logs
// named otherwise in the page, by instance.
TEST(PageTest, LinksEachCampaignFromTheReportFolder) {
    const TempDir temp;
    const fs::path dir = temp.path();
    writeLinkCampaigns(dir);
    const std::string html = readFile((dir / "out/index.html").string());
    const std::string data = dataOf(html);
    const std::size_t at = data.find("\"campaigns\":");
    ASSERT_NE(at, std::string::npos) << data.substr(0, 400);
    // Instances in name order: dup (3), fam\xe9's x (11), the two bytes (12).
    EXPECT_EQ(data.substr(at, data.find("],", at) + 1 - at),
              "\"campaigns\":[{\"label\":\"c #?%\\\\xFF \xC3\xA9\",\"limit\":null,\"base\":\"../c%20%23%3F%25%FF%20%C3%A9/\","
              "\"hrefs\":{\"3\":\"dup%FF.txt\",\"11\":\"fam%E9/x.txt\",\"12\":\"%FF%FE.txt\"}},"
              "{\"label\":\"arch\\\\xFF #\",\"limit\":null,\"base\":\"../arch%FF%20%23.tar\",\"archive\":\"arch\\\\xFF #.tar\"}]");
}

// Every link to a log opens its file: the table's and the scatter point's
// alike, resolved by the browser, each title naming the log.
TEST_F(PageBrowserTest, LogLinksOpenTheirFiles) {
    const std::vector<LinkCase> cases = writeLinkCampaigns(dir);
    const std::string script = R"js((async () => {
  const size = document.getElementById('page-size');
  size.value = '500';
  size.dispatchEvent(new Event('change'));
  const out = [...document.querySelectorAll('#instances-table tbody a')].map((a) => 'table\t' + a.title + '\t' + a.href);
  for (let i = 0; i < window.quorvex.view.length; ++i) {
    window.quorvex.openPoint(i, false);
    for (const a of document.querySelectorAll('#scatter-point a')) out.push('point\t' + a.title + '\t' + a.href);
  }
  // Each log opened in a frame: a file that is not there fails to load, which the check reports.
  for (const line of out) {
    const href = line.split('\t')[2];
    if (href.endsWith('.tar')) continue;
    const frame = document.createElement('iframe');
    frame.src = href;
    document.body.appendChild(frame);
    await new Promise((done) => { frame.onload = done; setTimeout(done, 2000); });
  }
  return out.join('\n');
})())js";
    const BrowserResult result = openInBrowser(chromium, dir / "out/index.html", dir / "shot.png", script);
    EXPECT_TRUE(result.problems.empty()) << result.output;
    std::map<std::string, std::set<std::string>> opened;  // by table or point, then title: the files
    for (const std::string& line : result.results) {
        const std::size_t tab = line.find('\t'), second = line.find('\t', tab + 1);
        ASSERT_NE(second, std::string::npos) << line;
        const std::string where = line.substr(0, tab), title = line.substr(tab + 1, second - tab - 1);
        opened[where].insert(title + " -> " + filePath(line.substr(second + 1)));
    }
    std::set<std::string> expected;
    for (const LinkCase& c : cases) expected.insert(c.title + " -> " + (dir / c.file).string());
    EXPECT_EQ(opened["table"], expected);
    EXPECT_EQ(opened["point"], expected);
}

// Labels that would end the page's script or data, open a comment or an
// element, or are not text at all: the page, its data and its inlined plots
// hold, and each label shows as itself wherever the page or its script puts it.
TEST_F(PageBrowserTest, AnyLabelShowsAsItselfEverywhere) {
    const std::vector<std::pair<std::string, std::string>> cases = {  // label, as shown
        {"</script><script>alert(1)</script>", "</script><script>alert(1)</script>"},
        {"<!-- a]]>b -- <![CDATA[", "<!-- a]]>b -- <![CDATA["},
        {"&amp; <b>bold</b> &#0;", "&amp; <b>bold</b> &#0;"},
        {"q\"u'o`te \\u0022", "q\"u'o`te \\u0022"},
        {"bytes \xff\xfe\xc3", "bytes \\xFF\\xFE\\xC3"},
        {"shown \\xFF", "shown \\x5CxFF"},
        {"caf\xc3\xa9 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
    };
    std::vector<std::string> labels;
    std::vector<std::optional<SampleCell>> cells;
    for (const auto& [label, shown] : cases) {
        labels.push_back(label);
        cells.push_back(cell(Status::Sat, 1.0 + static_cast<double>(labels.size())));
    }
    Report report;
    buildReport(report, labels, {{"x", cells}}, 10.0);
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(writePlots(report, dir.string(), svgs, error, {{0, 1}})) << error;
    const std::string html = renderPage(report, svgs, dir.string());
    EXPECT_EQ(countOf(html, "<script"), kPageScripts);
    EXPECT_EQ(countOf(html, "</script"), kPageScripts);
    EXPECT_TRUE(validUtf8(html));
    std::ofstream(dir / "index.html", std::ios::binary) << html;

    // A line per place the labels show, each label after a tab.
    const BrowserResult result = openInBrowser(chromium, dir / "index.html", dir / "shot.png", R"js((() => {
  const q = window.quorvex, C = q.charts.cactus.data.datasets.length - 1;
  const line = (name, texts) => [name].concat(texts.slice(0, C)).join('\t');
  const out = [
    line('summary', [...document.querySelectorAll('#summary-table tbody tr')].map((tr) => tr.cells[1].textContent)),
    line('campaigns', [...document.querySelectorAll('table.campaigns tbody tr')].map((tr) => tr.cells[0].textContent)),
    line('heading', [...document.querySelectorAll('#instances-table thead th.run')].map((th) => th.textContent)),
    line('tip', [...document.querySelectorAll('#instances-table thead th.run')].map((th) => th.title.slice(8))),
    line('cactus', q.charts.cactus.data.datasets.map((d) => d.label)),
    line('select', [...document.getElementById('scatter-x').options].map((o) => o.textContent)),
  ];
  const x = document.getElementById('scatter-x'), y = document.getElementById('scatter-y');
  out.push(line('axis', [...x.options].map((o) => {
    x.value = o.value;
    x.dispatchEvent(new Event('change'));
    return q.charts.scatter.options.scales.x.title.text.replace(/: CPU time \(s\)$/, '');
  })));
  out.push(line('point', [...x.options].map((o) => {
    x.value = y.value = o.value;
    q.openPoint(0, false);
    return document.querySelector('#scatter-point a').textContent.replace(/ log$/, '');
  })));
  out.push('fastest\t' + document.querySelector('#instances-table tbody tr').lastElementChild.textContent);
  return out.join('\n');
})())js");
    EXPECT_TRUE(result.problems.empty()) << result.output;
    std::string shown;
    for (const auto& [label, text] : cases) shown += "\t" + text;
    const std::vector<std::string> expected = {"summary" + shown, "campaigns" + shown, "heading" + shown, "tip" + shown,
                                               "cactus" + shown,  "select" + shown,    "axis" + shown,    "point" + shown,
                                               "fastest\t" + cases[0].second};
    EXPECT_EQ(result.results, expected) << result.output;

    // Without scripts the inlined plots show, labels and all.
    const BrowserResult still = openInBrowser(chromium, dir / "index.html", dir / "shot.png",
                                              "[...document.querySelectorAll('svg text')].map((t) => t.textContent)"
                                              ".filter((t) => t === " + std::string("'caf\xc3\xa9 \xf0\x9f\x98\x80'") +
                                                  ").length + ''",
                                              true);
    EXPECT_TRUE(still.problems.empty()) << still.output;
    EXPECT_EQ(still.svgs.size(), svgs.size()) << still.output;
    EXPECT_EQ(still.results, std::vector<std::string>{"1"}) << still.output;
}

// The check itself must see what goes wrong, or the tests above prove nothing.
TEST_F(PageBrowserTest, CheckCatchesBrokenPages) {
    std::ofstream(dir / "broken.html") << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                                          "<img src=\"missing.png\"><script>console.error('boom'); nope();</script>"
                                          "</body></html>";
    const BrowserResult result = openInBrowser(chromium, dir / "broken.html", dir / "broken.png");
    const std::string all = result.output;
    for (const char* expected : {"image not shown: missing.png", "console error: boom", "exception: ReferenceError",
                                 "ERR_FILE_NOT_FOUND"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in\n" << all;
}

}  // namespace

// A wrong answer: red in its cell with the check in its tooltip, never the
// fastest, found by the status filter, counted in the summary and listed.
TEST_F(PageBrowserTest, WrongAnswersAreMarked) {
    Report report;
    buildReport(report, {"A", "B"},
                {{"right", {cell(Status::Sat, 1.0), cell(Status::Sat, 2.0)}},
                 {"wrongfast", {cell(Status::Sat, 0.5), cell(Status::Sat, 3.0)}},
                 {"unchecked", {cell(Status::Unsat, 1.0), std::nullopt}}},
                10.0);
    for (Campaign& campaign : report.campaigns)
        for (::Run& run : campaign.runs) {
            if (run.instance == "unchecked") continue;
            run.check = campaign.label == "A" && run.instance == "wrongfast" ? ::Run::Check::Wrong : ::Run::Check::Ok;
            if (run.check == ::Run::Check::Wrong) run.reason = "model: clause 3 unsatisfied";
        }
    report.checked = true;
    report.checks["right"].hash = "0123456789abcdef0123456789abcdef";
    std::vector<std::string> warnings;
    tally(report, warnings);
    ASSERT_EQ(report.summary[0].wrong, 1);
    std::ofstream(dir / "index.html", std::ios::binary) << renderPage(report, {}, dir.string());
    const BrowserResult result = openInBrowser(
        chromium, dir / "index.html", dir / "shot.png",
        "(() => { const out = [...document.querySelectorAll('#instances-table tbody tr')].map(tr => "
        "[tr.cells[0].textContent, [...tr.querySelectorAll('td.run')].map(td => td.className.replace('run ', '') + "
        "(td.title.includes('check: wrong answer') ? ' tip' : '')).join('|'), "
        "tr.cells[tr.cells.length - 1].textContent].join(';'));"
        "const hash = document.querySelector('#instances-table .hash');"
        "out.push('hash ' + hash.textContent + ' ' + hash.title);"
        "out.push('summary ' + [...document.querySelectorAll('#summary-table tbody tr')].map(tr => "
        "tr.cells[tr.cells.length - 2].className + ':' + tr.cells[tr.cells.length - 2].textContent).join(' '));"
        "const s = document.getElementById('filter-status'); s.value = 'wrong'; s.dispatchEvent(new Event('change'));"
        "out.push('filter ' + window.quorvex.view.map((i) => i).join(','));"
        "out.push('listed ' + document.querySelectorAll('#wrong-table tbody tr').length);"
        "return out.join('\\n'); })()");
    EXPECT_TRUE(result.problems.empty()) << result.output;
    ASSERT_EQ(result.results.size(), 7u) << result.output;
    EXPECT_EQ(result.results[0], "right 01234567;st-sat best|st-sat;A");
    EXPECT_EQ(result.results[1], "unchecked;st-unsat best|none;A");
    EXPECT_EQ(result.results[2], "wrongfast;st-sat wrong tip|st-sat best;B");
    EXPECT_EQ(result.results[3], "hash 01234567 0123456789abcdef0123456789abcdef");
    EXPECT_EQ(result.results[4], "summary alert:1 :0 :0");
    EXPECT_EQ(result.results[5], "filter 2");
    EXPECT_EQ(result.results[6], "listed 1");
}

// Certified answers on the page: the summary's column, recounted under the
// status filter "certified by some campaign"; with --certified, an answer no
// checked certificate backs counts as unsolved there as in summary.csv.
TEST_F(PageBrowserTest, CertifiedAnswersAreCountedAndFiltered) {
    std::istringstream verified("s VERIFIED\n"), rejected("s NOT VERIFIED\n");
    const ProofFact yes = readCheckerOutput(verified).fact, no = readCheckerOutput(rejected).fact;
    for (const bool certified : {false, true}) {
        Report report;
        // A: p1 a verified proof, p2 a rejected one; B: p1 no checker output, p3 an unchecked SAT answer.
        buildReport(report, {"A", "B"},
                    {{"p1", {cell(Status::Unsat, 1.0), cell(Status::Unsat, 2.0)}},
                     {"p2", {cell(Status::Unsat, 1.0), std::nullopt}},
                     {"p3", {std::nullopt, cell(Status::Sat, 1.0)}}},
                    10.0);
        for (::Run& run : report.campaigns[0].runs) run.proof = run.instance == "p1" ? yes : no;
        if (certified) requireCertificates(report);
        std::vector<std::string> warnings;
        tally(report, warnings);
        std::ofstream(dir / "index.html", std::ios::binary) << renderPage(report, {}, dir.string());
        const BrowserResult result = openInBrowser(
            chromium, dir / "index.html", dir / "shot.png",
            "(() => { const rows = () => [...document.querySelectorAll('#summary-table tbody tr')].map(tr => "
            "tr.cells[1].textContent + ':' + tr.cells[2].textContent.split('[')[0] + ':' + "
            "tr.cells[tr.cells.length - 1].textContent).join(' ');"
            "const out = ['summary ' + rows()];"
            "const s = document.getElementById('filter-status'); s.value = 'certified'; s.dispatchEvent(new Event('change'));"
            "out.push('filter ' + window.quorvex.view.join(','));"
            "out.push('filtered ' + rows());"
            "return out.join('\\n'); })()");
        EXPECT_TRUE(result.problems.empty()) << result.output;
        ASSERT_EQ(result.results.size(), 3u) << result.output;
        EXPECT_EQ(result.results[0], certified ? "summary A:1:1 B:0:0 VBS:1:1" : "summary A:2:1 B:2:0 VBS:3:1")
            << certified;
        EXPECT_EQ(result.results[1], "filter 0") << certified;
        EXPECT_EQ(result.results[2], certified ? "filtered A:1:1 B:0:0 VBS:1:1" : "filtered A:1:1 B:1:0 VBS:1:1")
            << certified;
    }
}

namespace {

// A study of 26 campaigns with long labels over three families, summarised
// by the report's rules, ranked by hand as the ranking ranks (mean PAR-2,
// then solved) with intervals around each value. The campaign ranked first
// has a solved run without a time: it ranks first by hand, yet is no side
// of the default scatter pair.
void rankedStudy(Report& report, const fs::path& dir) {
    const char* const families[] = {"bmc", "crypto", "planning"};
    std::minstd_rand random(11);
    for (int c = 0; c < 26; ++c) {
        Campaign campaign;
        char label[96];
        std::snprintf(label, sizeof label, "solver-%02d-with-a-rather-long-configuration-label-%c", c, 'a' + c);
        campaign.label = label;
        campaign.directory = (dir / "runs" / label).string();
        for (int i = 0; i < 90; ++i) {
            ::Run run;
            run.instance = "inst-" + std::to_string(100 + i);
            run.family = families[i % 3];
            run.log = run.family + "/result_" + run.instance + ".txt";
            run.time = 0.05 * std::pow(10.0, (random() % 3000) / 1000.0) * (1 + 0.03 * ((c * 7) % 26));
            run.end.answer = random() % (4 + c % 5) == 0 ? Status::Unknown : i % 2 ? Status::Sat : Status::Unsat;
            if (c == 13 && i == 4) run.time.reset();  // untimed: no side of the default scatter
            campaign.runs.push_back(run);
        }
        report.campaigns.push_back(campaign);
    }
    std::vector<std::string> warnings;
    judgeCampaigns(report, 60.0, &warnings);
    tally(report, warnings);
    for (InstanceRow& row : report.instances) row.family = row.byCampaign[0]->family;
    std::vector<std::size_t> order(26);
    for (std::size_t c = 0; c < 26; ++c) order[c] = c;
    const auto mean = [&](std::size_t c) { return meanPar2(report.summary[c]).value_or(-1); };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (a == 13 || b == 13) return a == 13 && b != 13;  // ranked first by hand
        return mean(a) != mean(b) ? mean(a) < mean(b) : report.summary[a].solved > report.summary[b].solved;
    });
    for (std::size_t r = 0; r < order.size(); ++r) {
        RankingRow row;
        row.campaign = order[r];
        row.rank = static_cast<int>(r + 1);
        const SummaryRow& summary = report.summary[order[r]];
        row.solved = summary.solved;
        row.solvedRange = Interval{summary.solved - 4.0, summary.solved + 3.0};
        row.par2Mean = meanPar2(summary);
        if (row.par2Mean) row.par2Range = Interval{*row.par2Mean * 0.9, *row.par2Mean * 1.2};
        row.rankLow = std::max(1, row.rank - 2);
        row.rankHigh = std::min(26, row.rank + 2);
        row.firstShare = r == 0 ? 0.8 : r == 1 ? 0.2 : 0.0;
        if (r > 0) row.distinguishable = r > 2;
        report.ranking.push_back(row);
    }
    for (FamilyRow& family : report.families) family.winner = order[1];
}

}  // namespace

// The summary opens in rank order with its intervals, the best of its
// columns marked, every column in sight at 1,280 px; the cactus tells 26
// lines apart and shows the 10 best; the scatter opens on the two best timed
// campaigns; a click in the pairs matrix sets it; a family filter recomputes
// the summary; and the URL's fragment gives the same view back.
TEST_F(PageBrowserTest, RankingsFamiliesPairsAndTheViewInTheUrl) {
    Report report;
    rankedStudy(report, dir);
    std::ofstream(dir / "index.html", std::ios::binary) << renderPage(report, {}, dir.string());

    // What the page must show, from the report.
    std::string ranked;
    for (const RankingRow& row : report.ranking) ranked += (ranked.empty() ? "" : ",") + std::to_string(row.campaign);
    // The cactus's lines: the 10 best and the VBS, the legend in rank order;
    // then without the first in the legend, the first in rank.
    std::vector<std::size_t> best10;
    for (std::size_t r = 0; r < 10; ++r) best10.push_back(report.ranking[r].campaign);
    std::vector<std::size_t> shown10 = best10;
    std::sort(shown10.begin(), shown10.end());
    std::string top10, top10less;
    for (const std::size_t k : shown10) {
        top10 += std::to_string(k) + ",";
        if (k != best10[0]) top10less += std::to_string(k) + ",";
    }
    top10 += "26";
    top10less += "26";
    const std::size_t family = 1;  // crypto
    std::string familyRows;
    for (std::size_t c = 0; c <= 26; ++c) {
        const SummaryRow& row = report.families[family].rows[c];
        char cell[64];
        std::snprintf(cell, sizeof cell, "%d/%.2f", row.solved, meanPar2(row).value_or(-1));
        familyRows += (c ? " " : "") + std::string(cell);
    }
    // The pair of the second and third in rank: the instances only one of them solves.
    const std::size_t a = report.ranking[1].campaign, b = report.ranking[2].campaign;
    int onlyA = 0, onlyB = 0;
    for (const InstanceRow& row : report.instances) {
        const bool x = solvedRight(*row.byCampaign[a]), y = solvedRight(*row.byCampaign[b]);
        onlyA += x && !y;
        onlyB += y && !x;
    }
    const std::string pairCell = (onlyA > onlyB ? "+" : "") + std::to_string(onlyA - onlyB);

    // The view as a line per part, so that two loads compare whole.
    const std::string seen = R"js(
  const q = window.quorvex;
  const cells = (row) => [...row.cells];
  const box = document.getElementById('summary-box');
  const see = () => [
    'order ' + summary().filter((r) => !r.classList.contains('vbs')).map((r) => r.dataset.k).join(','),
    'scatter ' + document.getElementById('scatter-x').value + ' ' + document.getElementById('scatter-y').value,
    'cactus ' + q.cactusShown.join(','),
    'family ' + document.getElementById('filter-family').value + ' ' + !document.getElementById('summary-filtered').hidden,
  ];
  function summary() { return [...document.querySelectorAll('#summary-table tbody tr')]; })js";
    const std::string first = "(async () => {" + seen + R"js(
  const out = see();
  const head = cells(summary()[0]);
  out.push('first ' + head[0].firstChild.textContent + ' | ' + head[2].textContent + ' | ' + head[3].textContent + ' | ' +
           head.filter((td) => td.classList.contains('top')).length);
  out.push('same ' + summary().slice(0, 4).map((r) => r.cells[0].querySelector('.same') !== null).join(','));
  out.push('best ' + [2, 3].map((j) => summary().filter((r) => r.cells[j].classList.contains('top')).map((r) => r.dataset.k).join(',')).join(' '));
  out.push('width ' + (box.scrollWidth <= box.clientWidth) + ' ' + document.querySelector('#summary-table thead tr').cells.length +
           ' ' + [...document.querySelector('#summary-table thead tr').cells].every((th) => th.getBoundingClientRect().right <= box.getBoundingClientRect().right + 0.5));
  out.push('styles ' + new Set(q.cactusStyles).size + ' of ' + q.cactusStyles.length);
  const cell = document.querySelector('#pairs-table td[data-a="' + q.byRank[1] + '"][data-b="' + q.byRank[2] + '"]');
  out.push('pair cell ' + cell.textContent);
  cell.click();
  const f = document.getElementById('filter-family');
  f.value = '1';
  f.dispatchEvent(new Event('change'));
  out.push('filtered ' + document.getElementById('summary-filtered').textContent.startsWith('Filtered: family crypto'));
  out.push('recount ' + [...Array(27).keys()].map((k) => {
    const r = q.summaryRows().find((x) => x.k === k);
    return r.solved + '/' + (r.par2Mean === null ? '-1.00' : r.par2Mean.toFixed(2));
  }).join(' '));
  document.querySelector('#summary-table thead th[data-col="solved"]').click();
  out.push('legend ' + [...document.querySelectorAll('#cactus-legend button')].map((b) => b.dataset.k + ':' +
           b.querySelector('line').getAttribute('stroke-dasharray') + ':' + b.querySelectorAll('svg > :not(line)').length).join(' '));
  document.querySelector('#cactus-legend button').click();
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  return out.concat(['after'], see(), ['hash ' + location.hash]).join('\n');
})())js";
    const BrowserResult opened = openInBrowser(chromium, dir / "index.html", dir / "shot.png", first);
    EXPECT_TRUE(opened.problems.empty()) << opened.output;
    ASSERT_EQ(opened.results.size(), 19u) << opened.output;
    const std::vector<std::string>& r = opened.results;
    const RankingRow& best = report.ranking[0];
    const std::string a1 = std::to_string(report.ranking[1].campaign), a2 = std::to_string(report.ranking[2].campaign);
    EXPECT_EQ(r[0], "order " + ranked);
    EXPECT_EQ(r[1], "scatter " + a1 + " " + a2) << "ranks 2 and 3: the first has an untimed run";
    EXPECT_EQ(r[2], "cactus " + top10);
    EXPECT_EQ(r[3], "family  false");
    char head[128];
    std::snprintf(head, sizeof head, "first 1 | %d[%d, %d] | \u2014", best.solved, best.solved - 4, best.solved + 3);
    EXPECT_EQ(r[4].substr(0, r[4].rfind(" | ")), head) << "rank, solved with its interval, no mean PAR-2 (untimed)";
    EXPECT_EQ(r[5], "same false,true,true,false") << "the second and third not told apart from the first";
    std::string mostSolved, leastPar2;
    {
        int most = 0;
        double least = 1e300;
        for (std::size_t c = 0; c < 26; ++c) {
            most = std::max(most, report.summary[c].solved);
            if (auto m = meanPar2(report.summary[c])) least = std::min(least, *m);
        }
        for (const RankingRow& row : report.ranking) {
            if (report.summary[row.campaign].solved == most) mostSolved += (mostSolved.empty() ? "" : ",") + std::to_string(row.campaign);
            if (meanPar2(report.summary[row.campaign]) == least) leastPar2 += (leastPar2.empty() ? "" : ",") + std::to_string(row.campaign);
        }
    }
    EXPECT_EQ(r[6], "best " + mostSolved + " " + leastPar2);
    EXPECT_EQ(r[7], "width true 18 true") << "a column of the summary is out of sight at 1280 px";
    EXPECT_EQ(r[8], "styles 26 of 26");
    EXPECT_EQ(r[9], "pair cell " + pairCell);
    EXPECT_EQ(r[10], "filtered true");
    EXPECT_EQ(r[11], "recount " + familyRows) << "the filtered summary by the families' rules";
    // The legend's samples, in rank order: the lines' dashes change with each round of 12 colours; a marker on each but the VBS's.
    std::string legend = "legend";
    for (const std::size_t k : best10) legend += " " + std::to_string(k) + ":" + (k < 12 ? "null" : k < 24 ? "8 4" : "2 3") + ":1";
    EXPECT_EQ(r[12], legend + " 26:6 4:0");
    EXPECT_EQ(r[13], "after");
    EXPECT_EQ(r[16], "cactus " + top10less) << "the line hidden from the legend";
    EXPECT_EQ(r[15], "scatter " + a1 + " " + a2) << "the pairs matrix sets the pair";
    EXPECT_EQ(r[17], "family 1 true");
    ASSERT_EQ(r[18].substr(0, 6), "hash #") << r[18];

    // The same view, from the link alone.
    const std::string hash = r[18].substr(5);
    const BrowserResult again =
        openInBrowser(chromium, fs::path((dir / "index.html").string() + hash), dir / "shot.png", "(() => {" + seen + "\n  return see().join('\\n');\n})()");
    EXPECT_TRUE(again.problems.empty()) << again.output;
    EXPECT_EQ(again.results, std::vector<std::string>(r.begin() + 14, r.begin() + 18)) << hash;
}

// Fragments with parts that do not decode (a stray '%', a cut UTF-8
// sequence): no script error, every table and the legend drawn, the parts
// that decode applied. php matches 7 of the 40 instances.
TEST_F(PageBrowserTest, AnyFragmentOpensThePage) {
    Report report;
    realisticReport(report);
    std::ofstream(dir / "index.html", std::ios::binary) << renderPage(report, {}, dir.string());
    const std::string seen = R"js((() => {
  const th = document.querySelector('#summary-table thead th[aria-sort]');
  return ['rows ' + document.querySelectorAll('#instances-table tbody tr').length,
          'q ' + document.getElementById('filter-text').value + ', st ' + document.getElementById('filter-status').value,
          'sort ' + (th ? th.dataset.col + ' ' + th.getAttribute('aria-sort') : 'none'),
          'pairs ' + document.querySelectorAll('#pairs-table td[data-a]').length +
          ', legend ' + document.querySelectorAll('#cactus-legend button').length +
          ', cactus ' + window.quorvex.cactusShown.join(',')].join(' | ');
})())js";
    const struct Case {
        const char* fragment;
        const char* shown;
    } cases[] = {
        {"#q=50%", "rows 40 | q , st  | sort rank ascending | pairs 12, legend 5, cactus 0,1,2,3,4"},
        {"#%=1", "rows 40 | q , st  | sort rank ascending | pairs 12, legend 5, cactus 0,1,2,3,4"},
        {"#%=1&q=php&sort=solved&up=0", "rows 7 | q php, st  | sort solved descending | pairs 12, legend 5, cactus 0,1,2,3,4"},
        {"#q=%E0%A4%A&hide=%zz&st=all&x=50%&hide=1", "rows 32 | q , st all | sort rank ascending | pairs 12, legend 5, cactus 0,2,3,4"},
        {"#q=php%", "rows 40 | q , st  | sort rank ascending | pairs 12, legend 5, cactus 0,1,2,3,4"},
    };
    for (const Case& c : cases) {
        const BrowserResult result =
            openInBrowser(chromium, fs::path((dir / "index.html").string() + c.fragment), dir / "shot.png", seen);
        EXPECT_TRUE(result.problems.empty()) << c.fragment << "\n" << result.output;
        ASSERT_EQ(result.results.size(), 1u) << c.fragment << "\n" << result.output;
        EXPECT_EQ(result.results[0], c.shown) << c.fragment;
    }
}

namespace {

// The real program's report on a wide table of campaigns solvers over two
// instances, in dir/outN; its page and its pairs.csv's rows.
struct WideReport {
    std::string page;
    std::size_t pairRows = 0;
};
WideReport wideReport(const fs::path& dir, std::size_t campaigns) {
    std::string table = "hash";
    for (std::size_t c = 0; c < campaigns; ++c) table.append(",s").append(std::to_string(c));
    for (const char* hash : {"01", "02"}) {
        table.append("\n").append(hash);
        for (std::size_t c = 0; c < campaigns; ++c) table.append(",").append(std::to_string(1 + (c * 7 + hash[1]) % 9));
    }
    table.append("\n");
    const std::string count = std::to_string(campaigns);
    const fs::path file = dir / std::string("wide").append(count).append(".csv"), out = dir / std::string("out").append(count);
    writeFile(file.string(), table);
    const RunResult outcome = runReport({"-q", "-t", "10", "-o", out.string(), "--table", file.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    WideReport report{readFile((out / "index.html").string())};
    const std::string pairs = readFile((out / "pairs.csv").string());
    report.pairRows = static_cast<std::size_t>(std::count(pairs.begin(), pairs.end(), '\n')) - 1;
    return report;
}

}  // namespace

// The pairs grow as the square of the campaigns: past 200 the page leaves
// out their matrix and counts and says where they are; pairs.csv holds them all.
TEST(PageTest, PastTwoHundredCampaignsThePairsAreLeftOut) {
    const TempDir temp;
    const std::string note = "<p class=\"note\" id=\"pairs-left-out\">The pairs matrix is left out: with more than 200 "
                             "campaigns (here 201) it would grow as the square of their number. <a href=\"pairs.csv\">"
                             "pairs.csv</a> holds every pair.</p>";
    const WideReport most = wideReport(temp.path(), kPairsOnPage), more = wideReport(temp.path(), kPairsOnPage + 1);
    EXPECT_EQ(most.pairRows, 200u * 199 / 2);
    EXPECT_EQ(more.pairRows, 201u * 200 / 2);
    const std::string mostData = dataOf(most.page), moreData = dataOf(more.page);
    EXPECT_NE(mostData.find("\"pairs\":[[0,1,"), std::string::npos);
    EXPECT_NE(mostData.find("[198,199,"), std::string::npos);
    EXPECT_NE(most.page.find("id=\"pairs-table\""), std::string::npos);
    EXPECT_EQ(most.page.find("pairs-left-out"), std::string::npos);
    EXPECT_NE(moreData.find("\"pairs\":[]"), std::string::npos);
    EXPECT_EQ(more.page.find("id=\"pairs-table\""), std::string::npos);
    EXPECT_NE(more.page.find(note), std::string::npos);
}

// The same pages in Chromium: the matrix drawn at 200 campaigns, the note at
// 201, and nothing failing either way.
TEST_F(PageBrowserTest, PastTwoHundredCampaignsThePageSaysWhereThePairsAre) {
    const std::string seen = "[document.querySelectorAll('#pairs-table td[data-a]').length, "
                             "document.getElementById('pairs-left-out') !== null, "
                             "document.querySelectorAll('#instances-table tbody tr').length].join(' ')";
    for (const std::size_t campaigns : {kPairsOnPage, kPairsOnPage + 1}) {
        wideReport(dir, campaigns);
        const BrowserResult result =
            openInBrowser(chromium, dir / std::string("out").append(std::to_string(campaigns)) / "index.html", dir / "shot.png", seen);
        EXPECT_TRUE(result.problems.empty()) << campaigns << "\n" << result.output;
        EXPECT_EQ(result.results, std::vector<std::string>{campaigns == kPairsOnPage ? "39800 false 2" : "0 true 2"})
            << result.output;
    }
}

// The real program's page on real logs: the summary in ranking.csv's order,
// each campaign's solved count with the interval ranking.csv gives it.
TEST_F(PageBrowserTest, TheSummaryFollowsRankingCsv) {
    const RunResult outcome = runReport({"-q", "-t", "3", "-o", (dir / "out").string(), SOLVER_LOGS_DIR "/glucose",
                                         SOLVER_LOGS_DIR "/glucose-verb", SOLVER_LOGS_DIR "/kissat", SOLVER_LOGS_DIR "/runlim-kissat"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // rank,campaign,solved,solved_low,solved_high,...: a line per campaign as the page should show it.
    std::istringstream csv(readFile((dir / "out/ranking.csv").string()));
    std::string line, expected;
    std::getline(csv, line);
    while (std::getline(csv, line)) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
        ASSERT_GE(cells.size(), 5u) << line;
        expected += (expected.empty() ? "" : "\n") + cells[0] + " " + cells[1] + " " + cells[2] + "[" + cells[3] + ", " + cells[4] + "]";
    }
    const BrowserResult result = openInBrowser(chromium, dir / "out/index.html", dir / "shot.png",
        "[...document.querySelectorAll('#summary-table tbody tr:not(.vbs)')].map((tr) => tr.cells[0].firstChild.textContent + ' ' + "
        "tr.cells[1].textContent + ' ' + tr.cells[2].textContent).join('\\n')");
    EXPECT_TRUE(result.problems.empty()) << result.output;
    std::string shown;
    for (const std::string& row : result.results) shown += (shown.empty() ? "" : "\n") + row;
    EXPECT_EQ(shown, expected);
}

// The runs of an earlier report's runs.csv kept in its campaign's folder:
// the instances table links each log still there, and a log since removed
// has no link (its time shown as text), nor one into runs.csv as a folder.
TEST_F(PageBrowserTest, RunsOfARunsCsvLinkTheirLogsStillThere) {
    fs::create_directories(dir / "camp");
    for (const char* name : {"result_php12.txt", "result_php7.txt", "result_sat50.txt"})
        fs::copy_file(fs::path(REPORT_FIXTURES_DIR) / "minisat" / name, dir / "camp" / name);
    ASSERT_EQ(runReport({"-q", "-t", "5", "-o", (dir / "made").string(), (dir / "camp").string()}).status, 0);
    fs::copy_file(dir / "made/runs.csv", dir / "camp/runs.csv");
    fs::remove(dir / "camp/result_php7.txt");
    const RunResult outcome = runReport({"-q", "-t", "5", "-o", (dir / "out").string(), (dir / "camp/runs.csv").string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const BrowserResult result = openInBrowser(chromium, dir / "out/index.html", dir / "shot.png",
        "[...document.querySelectorAll('#instances-table tbody a')].map((a) => a.title + ' ' + a.href).join('\\n')");
    EXPECT_TRUE(result.problems.empty()) << result.output;
    EXPECT_EQ(result.results, (std::vector<std::string>{
                                  "result_php12.txt file://" + (dir / "camp/result_php12.txt").string(),
                                  "result_sat50.txt file://" + (dir / "camp/result_sat50.txt").string()}));
}

// --field's column in the instances table: each campaign's value, once where
// they agree, a dash where no run has one; sorted as numbers.
TEST_F(PageBrowserTest, FieldColumnsShowTheRunsValues) {
    const std::string fixtures = REPORT_FIXTURES_DIR;
    const RunResult outcome =
        runReport({"-q", "-t", "3", "-o", (dir / "out").string(), "--field", "restarts=(?:c restarts: +|:sat-restarts +)(\\d+)",
                   fixtures + "/field-z3/z3-dimacs-st", "again=" + fixtures + "/field-z3/z3-dimacs-st",
                   fixtures + "/field/cadical-2.2.0", fixtures + "/field/cadical-2.2.0-v"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const BrowserResult result = openInBrowser(chromium, dir / "out/index.html", dir / "shot.png", R"js((() => {
  const table = document.getElementById('instances-table');
  const rows = () => [...table.tBodies[0].rows].map((tr) => tr.cells[0].textContent + '\t' + tr.cells[1].textContent).join('\n');
  const out = ['head\t' + [...table.tHead.rows[0].cells].map((th) => th.textContent).join('\t'), rows()];
  table.tHead.querySelector('[data-col="f0"]').click();
  out.push('sorted', rows());
  return out.join('\n');
})())js");
    EXPECT_TRUE(result.problems.empty()) << result.output;
    const std::vector<std::string> expected = {
        "head\tInstance\trestarts\tz3-dimacs-st\tagain\tcadical-2.2.0\tcadical-2.2.0-v\tFastest",
        "malformed\t\u2014", "php-10\t8429 / 7058", "php-7\t37", "php-8\t1234", "php-9\t1795",
        "rand3-n150-s2\t73", "rand3-n200-s1\t56 / 18", "rand3-n250-s1\t1142", "trivial-sat\t\u2014",
        // By the first campaign's value, as a number; none last.
        "sorted", "php-7\t37", "rand3-n200-s1\t56 / 18", "rand3-n150-s2\t73", "rand3-n250-s1\t1142", "php-8\t1234",
        "php-9\t1795", "php-10\t8429 / 7058", "malformed\t\u2014", "trivial-sat\t\u2014"};
    EXPECT_EQ(result.results, expected) << result.output;
}

namespace {

// The labels of a report's ranking.csv, in its order.
std::vector<std::string> rankedLabels(const fs::path& out) {
    std::vector<std::string> ranked;
    std::istringstream csv(readFile((out / "ranking.csv").string()));
    std::string line;
    std::getline(csv, line);
    while (std::getline(csv, line)) {
        const std::size_t comma = line.find(',');
        ranked.push_back(line.substr(comma + 1, line.find(',', comma + 1) - comma - 1));
    }
    return ranked;
}

// 32 campaigns of real logs reported into out by the real program: the
// field's folders (sat4j's one log aside) and five of them again under
// longer labels.
void fieldCampaigns(const fs::path& /*dir*/, const fs::path& out) {
    std::vector<std::string> arguments = {"-q", "-t", "5", "-o", out.string()};
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(REPORT_FIXTURES_DIR) / "field"))
        if (entry.is_directory() && entry.path().filename() != "sat4j") folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders) arguments.push_back(folder.string());
    for (const char* again : {"cadical-2.2.0", "kissat-4.0.4", "lingeling", "maple-lcm", "clasp"})
        arguments.push_back(std::string(again) + "-second-run-with-the-same-options=" + (folders[0].parent_path() / again).string());
    EXPECT_EQ(arguments.size(), 5u + 32u);
    const RunResult outcome = runReport(arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
}

// 32 campaigns over eight families, each family a copy of one Debian
// solver's fixture logs (named apart per family), the solver changing with
// campaign and family; the families' column takes room of its own.
void familyCampaigns(const fs::path& dir, const fs::path& out) {
    const char* const solvers[] = {"minisat", "cadical", "picosat", "cryptominisat"};
    std::vector<std::string> arguments = {"-q", "-t", "5", "-o", out.string()};
    for (std::size_t c = 0; c < 32; ++c) {
        const fs::path campaign = dir / ("study-" + std::to_string(c));
        arguments.push_back(campaign.string());
        for (std::size_t f = 1; f <= 8; ++f) {
            const fs::path family = campaign / ("family-" + std::to_string(f));
            fs::create_directories(family);
            for (const fs::directory_entry& log : fs::directory_iterator(fs::path(REPORT_FIXTURES_DIR) / solvers[(c + f) % 4]))
                fs::copy_file(log.path(), family / (log.path().stem().string() + "-" + std::to_string(f) + ".txt"));
        }
    }
    const RunResult outcome = runReport(arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
}

}  // namespace

// 32 campaigns at 1,280 px, with families and without: the pairs matrix and
// the instances table each within their box, no column out of sight and no
// time cut, every label whole in its heading's title; the cactus's legend in
// ranking.csv's order, for the 10 lines it opens with and for all of them.
TEST_F(PageBrowserTest, ThirtyTwoCampaignsFitThePageAndTheLegendFollowsTheRanking) {
    const struct Study {
        const char* name;
        void (*make)(const fs::path& dir, const fs::path& out);
        std::size_t columns;  // the instances table's: instance, family if any, 32 campaigns, fastest
    } studies[] = {{"field", fieldCampaigns, 34}, {"families", familyCampaigns, 35}};
    for (const Study& study : studies) {
        SCOPED_TRACE(study.name);
        const fs::path out = dir / study.name;
        study.make(dir, out);
        const std::vector<std::string> ranked = rankedLabels(out);
        ASSERT_EQ(ranked.size(), 32u);
        const BrowserResult result = openInBrowser(chromium, out / "index.html", dir / "shot.png", R"js((async () => {
  // The room inside a cell's padding, and the width its text takes.
  const inside = (el) => { const s = getComputedStyle(el); return el.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight); };
  const textWidth = (el) => { const r = document.createRange(); r.selectNodeContents(el); return r.getBoundingClientRect().width; };
  const fits = (id, cells) => {
    const table = document.getElementById(id), box = table.parentElement, right = box.getBoundingClientRect().right + 0.5;
    const heads = [...table.tHead.rows[0].cells];
    const cut = [...table.querySelectorAll(cells)].filter((td) => textWidth(td) > inside(td) + 0.05).length;
    return id + ' ' + (box.scrollWidth <= box.clientWidth) + ' ' + heads.length + ' ' +
           heads.every((th) => th.getBoundingClientRect().right <= right) + ' cut ' + cut;
  };
  const legend = () => 'legend\t' + [...document.querySelectorAll('#cactus-legend button')].map((b) => b.title).join('\t');
  const out = [fits('pairs-table', 'td[data-a]'), fits('instances-table', 'td.run'),
    'pairs\t' + [...document.querySelectorAll('#pairs-table thead th[title]')].map((th) => th.title).join('\t'),
    'instances\t' + [...document.querySelectorAll('#instances-table thead th.run')].slice(0, -1).map((th) => th.title.slice(8)).join('\t'),
    'note ' + (document.getElementById('instances-compact') !== null), legend()];
  document.getElementById('cactus-all').click();
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  out.push(legend());
  return out.join('\n');
})())js");
        EXPECT_TRUE(result.problems.empty()) << result.output;
        EXPECT_FALSE(result.overflow) << "the page scrolls sideways at 1280 px";
        std::string all, best;
        for (std::size_t r = 0; r < ranked.size(); ++r) {
            all += "\t" + ranked[r];
            if (r < 10) best += "\t" + ranked[r];
        }
        std::vector<std::string> labels = ranked;  // the instances table's columns: the order given
        const std::vector<std::string> expected = {
            "pairs-table true 33 true cut 0",
            "instances-table true " + std::to_string(study.columns) + " true cut 0",
            "pairs" + all,
            "",
            "note true",
            "legend" + best + "\tVBS",
            "legend" + all + "\tVBS"};
        ASSERT_EQ(result.results.size(), expected.size()) << result.output;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (i == 3) continue;
            EXPECT_EQ(result.results[i], expected[i]) << i;
        }
        // Every campaign's column in the instances table, each label whole in its title.
        std::string shown = result.results[3];
        std::vector<std::string> columns;
        for (std::size_t at = shown.find('\t'); at != std::string::npos;) {
            const std::size_t next = shown.find('\t', at + 1);
            columns.push_back(shown.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
            at = next;
        }
        std::sort(columns.begin(), columns.end());
        std::sort(labels.begin(), labels.end());
        EXPECT_EQ(columns, labels);
    }
}

// The instances table at 1,280 px as the campaigns grow: as it is while it
// fits, its columns narrowed while their least widths fit (long labels cut,
// whole in their titles), compact past that; in sight whole every time.
TEST_F(PageBrowserTest, TheInstancesTableNarrowsThenTurnsCompact) {
    const struct Case {
        std::size_t campaigns;
        bool longLabels;
        const char* shown;  // fits, compact, the first campaign column's width
    } cases[] = {
        // Instance 120 px, fastest 220, a campaign 130 for a short label and 240 (its most) for a long one;
        // narrowed, each column keeps its least and the room left in proportion to what it had above it.
        {3, false, "true false 130"},
        {5, true, "true false 167"},  // 1,176 px of room: 130 + 110 * (1176 - 990) / (1540 - 990)
        {6, true, "true false 139"},  // 130 + 110 * (1176 - 1120) / (1780 - 1120)
        {7, true, "true true 60"},    // least widths 1,250 px: compact, each campaign at most 60 px
    };
    for (const Case& c : cases) {
        std::vector<std::string> labels;
        std::vector<std::optional<SampleCell>> cells;
        for (std::size_t k = 0; k < c.campaigns; ++k) {
            labels.push_back((c.longLabels ? "a-rather-long-configuration-label-of-solver-" : "s") + std::to_string(k));
            cells.push_back(cell(Status::Sat, 1.0 + static_cast<double>(k)));
        }
        Report report;
        buildReport(report, labels, {{"x", cells}, {"y", cells}}, 10.0);
        std::ofstream(dir / "index.html", std::ios::binary) << renderPage(report, {}, dir.string());
        const BrowserResult result = openInBrowser(chromium, dir / "index.html", dir / "shot.png", R"js((() => {
  const table = document.getElementById('instances-table'), box = table.parentElement;
  return [box.scrollWidth <= box.clientWidth, table.classList.contains('compact'),
          Math.round(table.querySelector('th.run').getBoundingClientRect().width)].join(' ');
})())js");
        SCOPED_TRACE(c.campaigns);
        EXPECT_TRUE(result.problems.empty()) << result.output;
        EXPECT_EQ(result.results, std::vector<std::string>{c.shown}) << result.output;
    }
}
