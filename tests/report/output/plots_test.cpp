// Tests of quorvex-report's plots: real gnuplot runs, the SVGs read back as
// XML, the data files checked where runs are placed, hostile labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "plots.hpp"
#include "output/sample_report.hpp"
#include "support.hpp"

namespace fs = std::filesystem;

namespace {

// Reads every SVG of a directory with python's XML parser and lists, per
// file, parse errors, outside references, scripts, each plot element with
// its key text and how many paths and points it draws, and every text.
const char* const kSvgCheck = R"(
import sys, os, xml.etree.ElementTree as ET
NS = '{http://www.w3.org/2000/svg}'
for name in sorted(os.listdir(sys.argv[1])):
    if not name.endswith('.svg'): continue
    print('FILE', name)
    try:
        root = ET.parse(os.path.join(sys.argv[1], name)).getroot()
    except ET.ParseError as e:
        print('ERROR', e); continue
    for el in root.iter():
        if el.tag == NS + 'script': print('SCRIPT')
        for k, v in el.attrib.items():
            if k.endswith('href') and not v.startswith('#'): print('EXTERNAL', v)
    for g in root.iter(NS + 'g'):
        if g.get('id', '').startswith('gnuplot_plot_'):
            texts = [t.text or '' for t in g.iter(NS + 'text')]
            paths = len(list(g.iter(NS + 'path')))
            uses = len(list(g.iter(NS + 'use')))
            print('PLOT', (texts[0] if texts else '').replace('\n', ' '), '|', paths, uses, sep='\t')
    for t in root.iter(NS + 'text'):
        print('TEXT', (t.text or '').replace('\n', ' '), sep='\t')
)";

struct SvgInfo {
    std::vector<std::string> problems;  // parse errors, scripts, outside references
    std::vector<std::string> keys;      // the key text of each plot element, in order
    std::map<std::string, std::pair<int, int>> drawn;  // key text -> paths, points
    std::vector<std::string> texts;     // every text drawn, keys too, in order
};

std::map<std::string, SvgInfo> checkSvgs(const fs::path& dir) {
    const fs::path script = dir / "check-svg.py.txt";
    std::ofstream(script) << kSvgCheck;
    std::map<std::string, SvgInfo> result;
    std::string command = "python3 '" + script.string() + "' '" + dir.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::string output;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << output;
    std::istringstream lines(output);
    std::string line, file;
    while (std::getline(lines, line)) {
        if (line.rfind("FILE ", 0) == 0) {
            file = line.substr(5);
            result[file];
        } else if (line.rfind("PLOT\t", 0) == 0) {
            std::string rest = line.substr(5);
            std::size_t bar = rest.find("\t|\t");
            std::string key = rest.substr(0, bar);
            int paths = 0, uses = 0;
            std::istringstream(rest.substr(bar + 3)) >> paths >> uses;
            result[file].keys.push_back(key);
            result[file].drawn[key] = {paths, uses};
        } else if (line.rfind("TEXT\t", 0) == 0) {
            result[file].texts.push_back(line.substr(5));
        } else {
            result[file].problems.push_back(line);
        }
    }
    return result;
}

SampleCell sat(double t) { return {Status::Sat, t}; }
SampleCell unsat(double t) { return {Status::Unsat, t}; }
SampleCell timeout() { return {Status::Timeout, 100.0}; }

struct PlotsTest : ::testing::Test {
    const TempDir temp;
    fs::path dir = temp.path();
};

TEST_F(PlotsTest, WritesEveryPlotWithSourcesAsValidSelfContainedSvg) {
    Report report;
    realisticReport(report);
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(writePlots(report, dir.string(), svgs, error)) << error;
    // Pairs in command-line order, labels as they are (they are file-safe here).
    const std::vector<std::string> expected = {
        "cactus.svg",
        "scatter-minisat-2.2-cadical-1.9.svg", "scatter-minisat-2.2-kissat-3.1.svg", "scatter-minisat-2.2-glucose-4.2.svg",
        "scatter-cadical-1.9-kissat-3.1.svg", "scatter-cadical-1.9-glucose-4.2.svg", "scatter-kissat-3.1-glucose-4.2.svg"};
    EXPECT_EQ(svgs, expected);
    for (const std::string& svg : svgs) {
        const std::string stem = svg.substr(0, svg.size() - 4);
        EXPECT_TRUE(fs::exists(dir / (stem + ".gp"))) << stem;
        EXPECT_TRUE(fs::exists(dir / (stem + ".dat"))) << stem;
    }
    auto info = checkSvgs(dir);
    ASSERT_EQ(info.size(), expected.size());
    for (auto& [file, svg] : info) EXPECT_TRUE(svg.problems.empty()) << file << ": " << svg.problems.front();

    // The cactus: a line per campaign in rank order (the summary's, ranked or not yet), then VBS, each drawn.
    const SvgInfo& cactus = info["cactus.svg"];
    EXPECT_EQ(cactus.keys, (std::vector<std::string>{"kissat-3.1", "cadical-1.9", "glucose-4.2", "minisat-2.2", "VBS"}));
    for (auto& [key, drawn] : cactus.drawn) EXPECT_GE(drawn.first, 1) << key;

    // A scatter: the diagonal as a line, runs as points.
    const SvgInfo& scatter = info["scatter-minisat-2.2-cadical-1.9.svg"];
    ASSERT_FALSE(scatter.keys.empty());
    EXPECT_EQ(scatter.keys.front(), "y = x");
    EXPECT_GE(scatter.drawn.at("y = x").first, 1);
    EXPECT_GT(scatter.drawn.at("SAT").second, 10);
    EXPECT_GT(scatter.drawn.at("UNSAT").second, 3);
}

// Where each kind of run lands in a scatter's data, with a limit and without.
TEST_F(PlotsTest, ScatterPlacesUnsolvedRunsOnTheBorderAndLeavesOutUnplaceableOnes) {
    struct Case {
        std::optional<double> limit;
        double border;
        const char* noteWord;
    };
    for (const Case& c : {Case{100.0, 100.0, "time limit"}, Case{std::nullopt, 40.0, "no time limit"}}) {
        SCOPED_TRACE(c.noteWord);
        Report report;
        buildReport(report, {"A", "B"},
                    {{"both", {sat(1.5), sat(3)}},
                     {"slowB", {unsat(2), timeout()}},
                     {"err", {SampleCell{Status::Error, std::nullopt}, sat(20)}},
                     {"none", {timeout(), SampleCell{Status::Memout, std::nullopt}}},
                     {"notime", {SampleCell{Status::Sat, std::nullopt}, sat(4)}},
                     {"nolog", {sat(5), std::nullopt}},
                     {"clash", {sat(6), unsat(7)}}},
                    c.limit);
        std::vector<std::string> svgs;
        std::string error;
        ASSERT_TRUE(writePlots(report, dir.string(), svgs, error)) << error;
        const std::string dat = readFile(dir / "scatter-A-B.dat");
        const std::string b = (std::ostringstream() << c.border).str();
        for (const std::string& line : {std::string("1.5 3 SAT SAT \"both\""), "2 " + b + " UNSAT TIMEOUT \"slowB\"",
                                        b + " 20 ERROR SAT \"err\"", b + " " + b + " TIMEOUT MEMOUT \"none\"",
                                        std::string("6 7 SAT UNSAT \"clash\"")})
            EXPECT_NE(dat.find(line + "\n"), std::string::npos) << line << " in\n" << dat;
        EXPECT_EQ(dat.find("notime"), std::string::npos);
        EXPECT_EQ(dat.find("nolog"), std::string::npos);
        const std::string gp = readFile(dir / "scatter-A-B.gp");
        EXPECT_NE(gp.find(c.noteWord), std::string::npos);
        EXPECT_NE(gp.find("set xrange [1:" + b + "]"), std::string::npos) << gp;
        // The cactus counts the same runs: A solved 4 with times, VBS 6.
        const std::string cactus = readFile(dir / "cactus.dat");
        EXPECT_NE(cactus.find(b + " 4\n"), std::string::npos) << cactus;
        EXPECT_NE(cactus.find(b + " 6\n"), std::string::npos) << cactus;
    }
}

// Runs of one time are one step of the cactus: its data gives the count
// after them, once.
TEST_F(PlotsTest, CactusGivesOnePointPerTime) {
    Report report;
    buildReport(report, {"A"},
                {{"a", {sat(0.2)}}, {"b", {sat(0.5)}}, {"c", {sat(2)}}, {"d", {sat(2)}}, {"e", {unsat(2)}},
                 {"f", {sat(3)}}, {"g", {timeout()}}},
                10.0);
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(writePlots(report, dir.string(), svgs, error)) << error;
    const std::string cactus = readFile(dir / "cactus.dat");
    const std::string a = cactus.substr(cactus.find("# A\n"));
    EXPECT_EQ(a.substr(0, a.find("\n\n")), "# A\n0.1 0\n0.2 1\n0.5 2\n2 5\n3 6\n10 6") << cactus;
}

// Labels and instance names from outside reach gnuplot only as quoted
// text: none runs a command, and each shows in the key exactly as given.
TEST_F(PlotsTest, HostileLabelsStayText) {
    const std::vector<std::string> labels = {
        "it's\\", "back\\slash\"q", "semi; set output 'hijack.svg'", "nl\nset output 'nl.svg'",
        "`touch backquote`", "sys'; system('touch system') #", "_sub^sup{x}@y &amp; <b>"};
    std::vector<SampleInstance> instances;
    for (const char* name : {"plain", "quote\"d # not a comment", "nl\ninside"}) {
        SampleInstance inst{name, {}};
        for (std::size_t c = 0; c < labels.size(); ++c) inst.cells.push_back(sat(1.0 + static_cast<double>(c)));
        instances.push_back(inst);
    }
    Report report;
    buildReport(report, labels, instances, 60.0);
    // More campaigns than are all paired: every pair is asked for.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t a = 0; a < labels.size(); ++a)
        for (std::size_t b = a + 1; b < labels.size(); ++b) pairs.emplace_back(a, b);
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(writePlots(report, dir.string(), svgs, error, pairs)) << error;
    EXPECT_EQ(svgs.size(), 1 + labels.size() * (labels.size() - 1) / 2);
    for (const char* injected : {"hijack.svg", "nl.svg", "backquote", "system"})
        EXPECT_FALSE(fs::exists(dir / injected)) << injected;
    for (const std::string& svg : svgs)
        EXPECT_EQ(svg.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-"), std::string::npos) << svg;

    auto info = checkSvgs(dir);
    for (auto& [file, svg] : info) EXPECT_TRUE(svg.problems.empty()) << file << ": " << svg.problems.front();
    std::vector<std::string> keys;
    for (std::string label : labels) {
        for (char& ch : label) if (ch == '\n') ch = ' ';
        keys.push_back(label);
    }
    keys.push_back("VBS");
    EXPECT_EQ(info["cactus.svg"].keys, keys);
    // Every instance is a point of its own row in the data, whatever its name.
    const std::string dat = readFile(dir / svgs[1].replace(svgs[1].size() - 3, 3, "dat"));
    EXPECT_NE(dat.find("1 2 SAT SAT \"quote'd # not a comment\"\n"), std::string::npos) << dat;
    EXPECT_NE(dat.find("1 2 SAT SAT \"nl inside\"\n"), std::string::npos) << dat;
}

// Whatever bytes a label holds, every SVG stays well-formed XML, and the
// label is drawn as the page shows it: bytes that are not UTF-8 escaped,
// the characters XML cannot hold replaced, "]]>" split by an invisible word joiner.
TEST_F(PlotsTest, AnyLabelKeepsTheSvgsWellFormed) {
    const std::string joiner = "\xE2\x81\xA0", replaced = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::string>> cases = {  // label, as drawn
        {"a]]>b", "a]]" + joiner + ">b"},
        {"]]]]>>", "]]]]" + joiner + ">>"},
        {"<![CDATA[x]]>", "<![CDATA[x]]" + joiner + ">"},
        {"<!-- x -- y -->", "<!-- x -- y -->"},
        {"</text></svg>", "</text></svg>"},
        {"&amp; &#0; & &lt;", "&amp; &#0; & &lt;"},
        {"q\"u'o`te", "q\"u'o`te"},
        {"bytes \xff\xfe\xc3", "bytes \\xFF\\xFE\\xC3"},
        {"shown \\xFF", "shown \\x5CxFF"},
        {"ctl\x01\x1b\x7f.", "ctl   ."},
        {"non\xef\xbf\xbe\xef\xbf\xbf", "non" + replaced + replaced},
        {"caf\xc3\xa9 \xf0\x9f\x98\x80 \xc2\x85", "caf\xc3\xa9 \xf0\x9f\x98\x80 \xc2\x85"},
    };
    std::vector<std::string> labels;
    for (const auto& [label, drawn] : cases) labels.push_back(label);
    Report report;
    buildReport(report, labels, {{"x", std::vector<std::optional<SampleCell>>(labels.size(), sat(1))}}, 10.0);
    // Each label across and up once: its own scatter's title and axes.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t a = 0; a < labels.size(); ++a) pairs.emplace_back(a, (a + 1) % labels.size());
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(writePlots(report, dir.string(), svgs, error, pairs)) << error;
    ASSERT_EQ(svgs.size(), 1 + labels.size());
    auto info = checkSvgs(dir);
    ASSERT_EQ(info.size(), svgs.size());
    for (auto& [file, svg] : info) EXPECT_TRUE(svg.problems.empty()) << file << ": " << svg.problems.front();
    std::vector<std::string> keys;
    for (const auto& [label, drawn] : cases) keys.push_back(drawn);
    keys.push_back("VBS");
    EXPECT_EQ(info["cactus.svg"].keys, keys);
    for (std::size_t a = 0; a < cases.size(); ++a) {
        const std::string& x = cases[a].second;
        const std::string& y = cases[(a + 1) % cases.size()].second;
        const std::vector<std::string>& texts = info[svgs[1 + a]].texts;
        SCOPED_TRACE(svgs[1 + a]);
        for (const std::string& text : {x + " vs " + y, x + ": CPU time (s)", y + ": CPU time (s)"})
            EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
}

TEST_F(PlotsTest, LabelsAlikeOnceSanitizedGetDistinctFiles) {
    Report report;
    buildReport(report, {"a b", "a?b", "a/b"}, {{"x", {sat(1), sat(2), sat(3)}}}, 10.0);
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(writePlots(report, dir.string(), svgs, error)) << error;
    EXPECT_EQ(svgs, (std::vector<std::string>{"cactus.svg", "scatter-a_b-a_b.svg", "scatter-a_b-a_b-2.svg",
                                               "scatter-a_b-a_b-3.svg"}));
}

TEST_F(PlotsTest, MissingGnuplotIsAnError) {
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    setenv("PATH", dir.string().c_str(), 1);
    Report report;
    buildReport(report, {"A"}, {{"x", {sat(1)}}}, 10.0);
    std::vector<std::string> svgs;
    std::string error;
    const bool ok = writePlots(report, dir.string(), svgs, error);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("gnuplot"), std::string::npos) << error;
    EXPECT_TRUE(svgs.empty());
}

// Where gnuplot put a drawn plot's area and its key entries, in the SVG's
// pixels (y downwards): the area from gnuplot's own GPVAL_TERM_* once the
// script has run, each entry's text anchor from the SVG.
struct Placement {
    double left = 0, right = 0, top = 0, bottom = 0;
    std::vector<std::pair<double, double>> keys;
};

const char* const kKeyAnchors = R"(
import sys, re, xml.etree.ElementTree as ET
NS = '{http://www.w3.org/2000/svg}'
root = ET.parse(sys.argv[1]).getroot()
print('HEIGHT', root.get('viewBox').split()[3])
for g in root.iter(NS + 'g'):
    if not g.get('id', '').startswith('gnuplot_plot_'): continue
    for inner in g.iter(NS + 'g'):
        m = re.match(r'translate\(([-0-9.]+),([-0-9.]+)\)', inner.get('transform', ''))
        if m and inner.find(NS + 'text') is not None:
            print('KEY', m.group(1), m.group(2))
            break
)";

std::string commandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string output;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command << "\n" << output;
    return output;
}

Placement placement(const fs::path& dir, const std::string& stem) {
    Placement placed;
    double yMin = 0, yMax = 0, height = 0;
    std::istringstream area(commandOutput("cd '" + dir.string() + "' && gnuplot -e \"set print '-'; load '" + stem +
                                          ".gp'; print GPVAL_TERM_XMIN, GPVAL_TERM_XMAX, GPVAL_TERM_YMIN, "
                                          "GPVAL_TERM_YMAX\""));
    area >> placed.left >> placed.right >> yMin >> yMax;
    const fs::path script = dir / "key-anchors.py.txt";
    std::ofstream(script) << kKeyAnchors;
    std::istringstream lines(commandOutput("python3 '" + script.string() + "' '" + (dir / (stem + ".svg")).string() + "'"));
    std::string word;
    while (lines >> word) {
        if (word == "HEIGHT") lines >> height;
        if (word != "KEY") continue;
        double x = 0, y = 0;
        lines >> x >> y;
        placed.keys.emplace_back(x, y);
    }
    placed.top = height - yMax;
    placed.bottom = height - yMin;
    return placed;
}

// The key hides no line or point: the cactus's stands to the right of the
// plotted area, a scatter's below it, and the area keeps most of the canvas.
TEST_F(PlotsTest, KeysStandOutsideThePlottedArea) {
    Report report;
    realisticReport(report);
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(writePlots(report, dir.string(), svgs, error)) << error;
    const Placement cactus = placement(dir, "cactus");
    ASSERT_EQ(cactus.keys.size(), report.campaigns.size() + 1);
    EXPECT_GT(cactus.right - cactus.left, 600);
    for (const auto& [x, y] : cactus.keys) EXPECT_GT(x, cactus.right) << y;
    const Placement scatter = placement(dir, "scatter-minisat-2.2-cadical-1.9");
    ASSERT_GE(scatter.keys.size(), 3u);
    EXPECT_GT(scatter.right - scatter.left, 380);
    EXPECT_GT(scatter.bottom - scatter.top, 380);
    for (const auto& [x, y] : scatter.keys) EXPECT_GT(y, scatter.bottom) << x;
}

// The static cactus has the page's axes: instances solved across from 0 to
// their number, the time up on a log scale from the plots' low to the
// border; each line is cactus.dat's (time, solved) drawn the other way round,
// rising to each next time. Its key follows the ranking, the VBS last, and a
// campaign with no timed solving run has no line and no entry, which the title says.
TEST_F(PlotsTest, CactusHasThePagesAxesAndItsKeyInRankOrder) {
    Report report;
    buildReport(report, {"A", "B", "C", "untimed"},
                {{"p", {sat(1), sat(2), unsat(0.5), SampleCell{Status::Sat, std::nullopt}}},
                 {"q", {unsat(4), timeout(), sat(3), SampleCell{Status::Unsat, std::nullopt}}},
                 {"r", {timeout(), sat(8), timeout(), timeout()}}},
                10.0);
    for (const std::size_t c : {2u, 0u, 3u, 1u}) {
        RankingRow row;
        row.campaign = c;
        row.rank = static_cast<int>(report.ranking.size() + 1);
        report.ranking.push_back(row);
    }
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(writePlots(report, dir.string(), svgs, error)) << error;
    const std::string gp = readFile(dir / "cactus.gp");
    for (const char* line : {"set xlabel 'instances solved'\n", "set ylabel 'CPU time (s)'\n", "set logscale y\n",
                             "set xrange [0:3]\n", "set yrange [0.1:10]\n",
                             "plot 'cactus.dat' index 2 using 2:1 with fsteps ", "'cactus.dat' index 0 using 2:1 with fsteps ",
                             "'cactus.dat' index 1 using 2:1 with fsteps ", "'cactus.dat' index 4 using 2:1 with fsteps "})
        EXPECT_NE(gp.find(line), std::string::npos) << line << "\n" << gp;
    EXPECT_EQ(gp.find("logscale x"), std::string::npos) << gp;
    EXPECT_EQ(gp.find("index 3 "), std::string::npos) << "the untimed campaign has no line\n" << gp;
    auto info = checkSvgs(dir);
    const SvgInfo& cactus = info["cactus.svg"];
    EXPECT_TRUE(cactus.problems.empty());
    EXPECT_EQ(cactus.keys, (std::vector<std::string>{"C", "A", "B", "VBS"}));
    const std::vector<std::string>& texts = cactus.texts;
    for (const std::string text : {"instances solved", "CPU time (s)",
                                   "3 instances; time limit 10 s; 2 solved runs without a time left out; "
                                   "no line for 1 campaign without a timed solved run"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    // Four lines with short labels: the key beside the plot.
    const Placement placed = placement(dir, "cactus");
    ASSERT_EQ(placed.keys.size(), 4u);
    for (const auto& [x, y] : placed.keys) EXPECT_GT(x, placed.right) << y;
}

// 32 lines with long labels: the key goes below the plot, which keeps the
// width and height it has with a few lines; the canvas grows by the key's rows.
TEST_F(PlotsTest, ManyLinesPutTheCactusKeyBelowThePlot) {
    std::vector<std::string> labels;
    std::vector<SampleInstance> instances;
    for (int c = 0; c < 32; ++c) labels.push_back("solver-" + std::to_string(c) + "-with-a-rather-long-configuration-label");
    for (int i = 0; i < 20; ++i) {
        SampleInstance instance{"i" + std::to_string(10 + i), {}};
        for (int c = 0; c < 32; ++c) instance.cells.push_back((i + c) % 3 ? sat(0.1 * (1 + i + c)) : timeout());
        instances.push_back(instance);
    }
    Report report;
    buildReport(report, labels, instances, 100.0);
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(writePlots(report, dir.string(), svgs, error, {{0, 1}})) << error;
    const Placement cactus = placement(dir, "cactus");
    ASSERT_EQ(cactus.keys.size(), 33u);
    EXPECT_GT(cactus.right - cactus.left, 800);
    EXPECT_GT(cactus.bottom - cactus.top, 400);
    for (const auto& [x, y] : cactus.keys) EXPECT_GT(y, cactus.bottom) << x;
}

}  // namespace
