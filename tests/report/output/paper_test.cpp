// The tables for the paper: whole files for a small ranking with ties, an
// empty PAR-2, labels full of specials and the VBS; both shapes of the
// families table; the Markdown read back; the LaTeX compiled where pdflatex is.
#include "paper.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "child.hpp"
#include "run_report.hpp"
#include "support.hpp"

namespace {

RankingRow ranked(std::size_t campaign, int rank, int solved, std::optional<Interval> solvedRange,
                  std::optional<double> par2, std::optional<Interval> par2Range, int sat, int unsat,
                  std::optional<double> p, std::optional<bool> distinguishable) {
    RankingRow row;
    row.campaign = campaign;
    row.rank = rank;
    row.solved = solved;
    row.solvedRange = solvedRange;
    row.par2Mean = par2;
    row.par2Range = par2Range;
    row.satSolved = sat;
    row.unsatSolved = unsat;
    row.wilcoxonP = p;
    row.distinguishable = distinguishable;
    return row;
}

SummaryRow familyRow(const std::string& campaign, int instances, int solved, std::optional<double> par2) {
    SummaryRow row;
    row.campaign = campaign;
    row.instances = instances;
    row.solved = solved;
    row.par2 = par2;
    return row;
}

// Four campaigns over twelve instances: a tie on solved, a tie on the printed
// PAR-2 (123.456 and 123.46), a campaign without a PAR-2, a p below a thousandth;
// the first's p against itself is left out.
Report smallReport() {
    Report report;
    for (const char* label : {"a_b&c", "x|y", "t~^\\", "plain"}) {
        Campaign campaign;
        campaign.label = label;
        report.campaigns.push_back(campaign);
    }
    report.ranking = {
        ranked(1, 1, 10, Interval{8.4, 11.6}, 123.456, Interval{100.04, 150.0}, 6, 4, 1.0, false),
        ranked(2, 2, 9, Interval{7, 11}, 123.46, Interval{110.0, 136.9}, 5, 4, 0.0004, true),
        ranked(0, 3, 10, Interval{9, 11}, 130.0, Interval{120.0, 140.0}, 5, 5, 0.0312, false),
        ranked(3, 4, 7, std::nullopt, std::nullopt, std::nullopt, 4, 3, std::nullopt, std::nullopt),
    };
    for (std::size_t c = 0; c < 4; ++c) report.summary.push_back(familyRow(report.campaigns[c].label, 12, 0, {}));
    SummaryRow vbs = familyRow("VBS", 12, 12, 1200.0);
    vbs.vbs = true;
    vbs.sat = 7;
    vbs.unsat = 5;
    report.summary.push_back(vbs);
    FamilyRow top{"", {}, 1};
    top.rows = {familyRow("a_b&c", 4, 3, 400.0), familyRow("x|y", 4, 4, 40.0), familyRow("t~^\\", 4, 4, 40.2),
                familyRow("plain", 4, 2, std::nullopt), familyRow("VBS", 4, 4, 30.0)};
    FamilyRow crypto{"crypto_x", {}, std::nullopt};
    crypto.rows = {familyRow("a_b&c", 8, 7, 800.0), familyRow("x|y", 8, 6, 1000.0), familyRow("t~^\\", 8, 5, 1200.0),
                   familyRow("plain", 8, 7, std::nullopt), familyRow("VBS", 8, 8, 700.0)};
    report.families = {top, crypto};
    return report;
}

// Seven campaigns (one more than stand side by side), ranked last first, over
// the given number of families: campaign c solves c + f of family f's ten.
std::string numbered(char prefix, std::size_t n) {
    std::string name(1, prefix);
    name += std::to_string(n);  // appended: GCC 12 warns of a false overlap in "c" + std::to_string(n)
    return name;
}

Report manyCampaigns(std::size_t families) {
    Report report;
    for (int c = 1; c <= 7; ++c) {
        Campaign campaign;
        campaign.label = numbered('c', static_cast<std::size_t>(c));
        report.campaigns.push_back(campaign);
        report.ranking.push_back(ranked(static_cast<std::size_t>(7 - c), c, 0, {}, {}, {}, 0, 0, {}, {}));
    }
    for (std::size_t f = 0; f < families; ++f) {
        FamilyRow family{numbered('f', f + 1), {}, f % 2 ? std::nullopt : std::optional<std::size_t>(6)};
        for (int c = 0; c < 7; ++c)
            family.rows.push_back(familyRow(numbered('c', static_cast<std::size_t>(c) + 1), 10, std::min(10, c + static_cast<int>(f)),
                                            c == 2 ? std::nullopt : std::optional<double>(1000.0 - 100 * c)));
        family.rows.push_back(familyRow("VBS", 10, 10, 50.0));
        report.families.push_back(family);
    }
    return report;
}

// The lines of a Markdown table split into cells at each "|" not escaped.
std::vector<std::vector<std::string>> markdownRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("<!--", 0) == 0) continue;
        if (line.empty()) {
            rows.emplace_back();  // where one table ends
            continue;
        }
        std::vector<std::string> cells;
        std::string cell;
        bool escaped = false;
        for (const char c : line) {
            if (c == '|' && !escaped) {
                cells.push_back(cell);
                cell.clear();
            } else {
                cell += c;
            }
            escaped = c == '\\' && !escaped;
        }
        cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
    return {};
}

TEST(PaperTables, SummaryAsLatex) {
    EXPECT_EQ(summaryTex(smallReport()), R"tex(% quorvex-report's ranking: needs \usepackage{booktabs} in the preamble.
% Rank by mean PAR-2 (s of CPU time, one decimal). Solved and PAR-2 with their 95 % paired-bootstrap interval: value +a -b to its ends, +/- a where both are equal. The best of each column in bold.
% SAT, UNSAT: solved of the instances known SAT, UNSAT (VBS: its SAT, UNSAT answers).
% p: two-sided Wilcoxon signed-rank test on the per-instance PAR-2 against rank 1; != best: yes where the interval of the mean PAR-2 difference to rank 1 lies outside +/- 0.05 s, the clock's resolution (--resolution).
\begin{tabular}{rlrrrrrc}
\toprule
Rank & Campaign & Solved & SAT & UNSAT & PAR-2 (s) & $p$ & $\neq$ best \\
\midrule
1 & x\textbar{}y & \textbf{10 $\pm$ 2} & \textbf{6} & 4 & \textbf{123.5$^{+26.5}_{-23.5}$} & -- & -- \\
2 & t\textasciitilde{}\textasciicircum{}\textbackslash{} & 9 $\pm$ 2 & 5 & 4 & \textbf{123.5$^{+13.4}_{-13.5}$} & $<$0.001 & yes \\
3 & a\_b\&c & \textbf{10 $\pm$ 1} & 5 & \textbf{5} & 130.0 $\pm$ 10.0 & 0.031 & no \\
4 & plain & 7 & 4 & 3 & -- & -- & -- \\
\midrule
 & VBS & 12 & 7 & 5 & 100.0 &  &  \\
\bottomrule
\end{tabular}
)tex");
}

TEST(PaperTables, SummaryAsMarkdown) {
    EXPECT_EQ(summaryMarkdown(smallReport()), R"md(<!-- quorvex-report's ranking. -->
<!-- Rank by mean PAR-2 (s of CPU time, one decimal). Solved and PAR-2 with their 95 % paired-bootstrap interval: value +a -b to its ends, +/- a where both are equal. The best of each column in bold. -->
<!-- SAT, UNSAT: solved of the instances known SAT, UNSAT (VBS: its SAT, UNSAT answers). -->
<!-- p: two-sided Wilcoxon signed-rank test on the per-instance PAR-2 against rank 1; != best: yes where the interval of the mean PAR-2 difference to rank 1 lies outside +/- 0.05 s, the clock's resolution (--resolution). -->

| Rank | Campaign | Solved | SAT | UNSAT | PAR-2 (s) | p | ≠ best |
| ---: | :--- | ---: | ---: | ---: | ---: | ---: | :---: |
| 1 | x\|y | **10 ± 2** | **6** | 4 | **123.5 +26.5/-23.5** | – | – |
| 2 | t\~^\\ | 9 ± 2 | 5 | 4 | **123.5 +13.4/-13.5** | <0.001 | yes |
| 3 | a\_b\&c | **10 ± 1** | 5 | **5** | 130.0 ± 10.0 | 0.031 | no |
| 4 | plain | 7 | 4 | 3 | – | – | – |
|  | VBS | 12 | 7 | 5 | 100.0 |  |  |
)md");
}

TEST(PaperTables, FamiliesAsRowsUpToSixCampaigns) {
    const Report report = smallReport();
    EXPECT_EQ(familiesTex(report), R"tex(% quorvex-report's families: needs \usepackage{booktabs} in the preamble.
% A row per family, for each campaign solved and mean PAR-2 (s of CPU time, one decimal); the best of each family in bold.
% n: the family's instances. Winner: the campaign ranked first on the family's instances.
\begin{tabular}{lrrrrrrrrrl}
\toprule
 &  & \multicolumn{2}{c}{x\textbar{}y} & \multicolumn{2}{c}{t\textasciitilde{}\textasciicircum{}\textbackslash{}} & \multicolumn{2}{c}{a\_b\&c} & \multicolumn{2}{c}{plain} &  \\
\cmidrule(lr){3-4} \cmidrule(lr){5-6} \cmidrule(lr){7-8} \cmidrule(lr){9-10}
Family & $n$ & Solved & PAR-2 & Solved & PAR-2 & Solved & PAR-2 & Solved & PAR-2 & Winner \\
\midrule
(top level) & 4 & \textbf{4} & \textbf{10.0} & \textbf{4} & 10.1 & 3 & 100.0 & 2 & -- & x\textbar{}y \\
crypto\_x & 8 & 6 & 125.0 & 5 & 150.0 & \textbf{7} & \textbf{100.0} & \textbf{7} & -- & -- \\
\bottomrule
\end{tabular}
)tex");
    EXPECT_EQ(familiesMarkdown(report), R"md(<!-- quorvex-report's families. -->
<!-- A row per family, for each campaign solved and mean PAR-2 (s of CPU time, one decimal); the best of each family in bold. -->
<!-- n: the family's instances. Winner: the campaign ranked first on the family's instances. -->

| Family | n | x\|y Solved | x\|y PAR-2 | t\~^\\ Solved | t\~^\\ PAR-2 | a\_b\&c Solved | a\_b\&c PAR-2 | plain Solved | plain PAR-2 | Winner |
| :--- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | :--- |
| (top level) | 4 | **4** | **10.0** | **4** | 10.1 | 3 | 100.0 | 2 | – | x\|y |
| crypto\_x | 8 | 6 | 125.0 | 5 | 150.0 | **7** | **100.0** | **7** | – | – |
)md");
}

TEST(PaperTables, FamiliesAsColumnsBeyondSixCampaigns) {
    const Report report = manyCampaigns(2);
    EXPECT_EQ(familiesTex(report), R"tex(% quorvex-report's families: needs \usepackage{booktabs} in the preamble.
% A row per campaign, for each family solved and mean PAR-2 (s of CPU time, one decimal); the best of each family in bold.
% n: the family's instances. Winner: the campaign ranked first on the family's instances.
\begin{tabular}{lrrrr}
\toprule
 & \multicolumn{2}{c}{f1} & \multicolumn{2}{c}{f2} \\
\cmidrule(lr){2-3} \cmidrule(lr){4-5}
Campaign & Solved & PAR-2 & Solved & PAR-2 \\
\midrule
c7 & \textbf{6} & \textbf{40.0} & \textbf{7} & \textbf{40.0} \\
c6 & 5 & 50.0 & 6 & 50.0 \\
c5 & 4 & 60.0 & 5 & 60.0 \\
c4 & 3 & 70.0 & 4 & 70.0 \\
c3 & 2 & -- & 3 & -- \\
c2 & 1 & 90.0 & 2 & 90.0 \\
c1 & 0 & 100.0 & 1 & 100.0 \\
\midrule
$n$ & 10 &  & 10 &  \\
Winner & \multicolumn{2}{l}{c7} & \multicolumn{2}{l}{--} \\
\bottomrule
\end{tabular}
)tex");
    EXPECT_EQ(familiesMarkdown(report), R"md(<!-- quorvex-report's families. -->
<!-- A row per campaign, for each family solved and mean PAR-2 (s of CPU time, one decimal); the best of each family in bold. -->
<!-- n: the family's instances. Winner: the campaign ranked first on the family's instances. -->

| Campaign | f1 Solved | f1 PAR-2 | f2 Solved | f2 PAR-2 |
| :--- | ---: | ---: | ---: | ---: |
| c7 | **6** | **40.0** | **7** | **40.0** |
| c6 | 5 | 50.0 | 6 | 50.0 |
| c5 | 4 | 60.0 | 5 | 60.0 |
| c4 | 3 | 70.0 | 4 | 70.0 |
| c3 | 2 | – | 3 | – |
| c2 | 1 | 90.0 | 2 | 90.0 |
| c1 | 0 | 100.0 | 1 | 100.0 |
| n | 10 |  | 10 |  |
| Winner | c7 |  | – |  |
)md");
}

TEST(PaperTables, ManyFamiliesSplitIntoTablesOfSix) {
    const Report report = manyCampaigns(13);
    const std::string tex = familiesTex(report), md = familiesMarkdown(report);
    const auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(tex, "\\begin{tabular}{lrrrrrrrrrrrr}"), 2u);
    EXPECT_EQ(count(tex, "\\begin{tabular}{lrr}"), 1u);
    EXPECT_EQ(count(tex, "\\multicolumn{2}{c}{f"), 13u);
    EXPECT_EQ(count(tex, "\\medskip"), 2u);
    EXPECT_EQ(count(md, "| Campaign |"), 3u);
    EXPECT_NE(tex.find("\\multicolumn{2}{c}{f13}"), std::string::npos);
    EXPECT_NE(md.find("| f13 Solved | f13 PAR-2 |"), std::string::npos);
}

TEST(PaperTables, WithoutRankedCampaignsTheVbsStandsAlone) {
    Report report = smallReport();
    report.ranking.clear();
    const std::string tex = summaryTex(report);
    EXPECT_NE(tex.find("best \\\\\n\\midrule\n & VBS & 12 & 7 & 5 & 100.0 &  &  \\\\\n\\bottomrule\n"), std::string::npos) << tex;
}

TEST(PaperTables, FamiliesOnlyWithFamilies) {
    Report report = smallReport();
    report.families.clear();
    EXPECT_EQ(familiesTex(report), "");
    EXPECT_EQ(familiesMarkdown(report), "");
}

// Every line of each table has as many cells as its header, and the second is
// the header's separator, whatever the labels hold.
TEST(PaperTables, MarkdownReadsBackAsTables) {
    Report hostile = smallReport();
    hostile.campaigns[0].label = "a|b\\|c`*_[x](y)<b>~$&";
    hostile.campaigns[1].label = "line\nbreak|\t";
    hostile.families[1].family = "f|g\\";
    for (const auto& [name, text] :
         std::vector<std::pair<std::string, std::string>>{{"summary", summaryMarkdown(smallReport())},
                                                          {"hostile summary", summaryMarkdown(hostile)},
                                                          {"families", familiesMarkdown(hostile)},
                                                          {"families as columns", familiesMarkdown(manyCampaigns(8))}}) {
        const auto rows = markdownRows(text);
        std::size_t tables = 0, header = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].empty()) continue;
            if (i == 0 || rows[i - 1].empty()) header = i, ++tables;
            EXPECT_EQ(rows[i].size(), rows[header].size()) << name << " line " << i;
            EXPECT_TRUE(rows[i].front().empty() && rows[i].back().empty()) << name << " line " << i;
            if (i == header + 1) {
                for (std::size_t c = 1; c + 1 < rows[i].size(); ++c)
                    EXPECT_TRUE(rows[i][c] == " ---: " || rows[i][c] == " :--- " || rows[i][c] == " :---: ")
                        << name << " separator cell " << c << ": " << rows[i][c];
            } else if (i > header + 1) {
                EXPECT_EQ(rows[i][1].find("---"), std::string::npos) << name << " line " << i;
            }
        }
        EXPECT_EQ(tables, name == "families as columns" ? 2u : 1u) << name;
        EXPECT_GE(rows.size(), 4u) << name;
    }
}

TEST(PaperTables, LabelsEscaped) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"a_b&c", "a\\_b\\&c", "a\\_b\\&c"},
        {"x|y", "x\\textbar{}y", "x\\|y"},
        {"50% $5 #1 {a}", "50\\% \\$5 \\#1 \\{a\\}", "50% \\$5 #1 {a}"},
        {"~^\\", "\\textasciitilde{}\\textasciicircum{}\\textbackslash{}", "\\~^\\\\"},
        {"<b>*i*`c`", "\\textless{}b\\textgreater{}*i*`c`", "\\<b\\>\\*i\\*\\`c\\`"},
        {"[opt]", "{[}opt{]}", "\\[opt\\]"},
        {"a--b---c", "a-{}-b-{}-{}-c", "a--b---c"},
        {"tab\tnew\nline", "tab new line", "tab new line"},
        {"caf\xC3\xA9 \xC3\x9F", "caf\xC3\xA9 \xC3\x9F", "caf\xC3\xA9 \xC3\x9F"},
        // No glyph in LaTeX's default fonts (guillemet, Greek, emoji), and a byte that is no UTF-8, shown escaped.
        {"\xC2\xAB\xCE\xB1\xF0\x9F\x98\x80\xFF", "???\\textbackslash{}xFF", "\xC2\xAB\xCE\xB1\xF0\x9F\x98\x80\\\\xFF"},
    };
    for (const auto& [label, tex, md] : cases) {
        EXPECT_EQ(latexText(label), tex) << label;
        EXPECT_EQ(markdownText(label), md) << label;
    }
}

// pdflatex, where it is installed, compiles every shape with hostile labels.
TEST(PaperTables, LatexCompiles) {
    const std::string pdflatex = onPath("pdflatex");
    if (pdflatex.empty()) GTEST_SKIP() << "no pdflatex on PATH: the tables are not compiled";
    Report hostile = smallReport();
    hostile.campaigns[0].label = "\\end{tabular} & % $ # _ { } ~ ^ [x] <> | -- \" ' ` \xC3\xA9 \xCE\xB1 \xFF";
    hostile.campaigns[1].label = "[first]\n\nsecond";
    hostile.families[0].family = "\\par}{";
    Report wide = manyCampaigns(8);
    wide.campaigns[0].label = "[c]";
    TempDir dir;
    writeFile(dir / "summary.tex", summaryTex(hostile));
    writeFile(dir / "families.tex", familiesTex(hostile));
    writeFile(dir / "wide.tex", familiesTex(wide));
    writeFile(dir / "doc.tex",
              "\\documentclass{article}\n\\usepackage{booktabs}\n\\begin{document}\n\\input{summary.tex}\n\n"
              "\\input{families.tex}\n\n\\input{wide.tex}\n\\end{document}\n");
    const RunResult run =
        runChild(pdflatex, {"-interaction=nonstopmode", "-halt-on-error", "-no-shell-escape", "doc.tex"}, inDirectory(dir.path()));
    EXPECT_EQ(run.status, 0) << run.out;
}

// A table of up to kPaperRowsOnPage body rows stays a tabular, to go in a
// float; one more and it is a longtable, its heading repeated on each page.
TEST(PaperTables, PastAPageOfRowsTheTablesAreLongtables) {
    for (const std::size_t campaigns : {kPaperRowsOnPage - 1, kPaperRowsOnPage}) {
        Report report;
        for (std::size_t c = 0; c < campaigns; ++c) {
            Campaign campaign;
            campaign.label = numbered('c', c);
            report.campaigns.push_back(campaign);
            report.ranking.push_back(ranked(c, static_cast<int>(c + 1), 5, {}, 10.0, {}, 3, 2, {}, {}));
            report.summary.push_back(familyRow(campaign.label, 10, 5, 100.0));
        }
        SummaryRow vbs = familyRow("VBS", 10, 8, 50.0);
        vbs.vbs = true;
        report.summary.push_back(vbs);  // rows: the campaigns and the VBS
        const bool longtable = campaigns + 1 > kPaperRowsOnPage;
        const std::string tex = summaryTex(report);
        SCOPED_TRACE(campaigns);
        EXPECT_EQ(tex.find("\\begin{longtable}{rlrrrrrc}\n\\toprule\nRank & Campaign") != std::string::npos, longtable) << tex;
        EXPECT_EQ(tex.find("\\begin{tabular}") != std::string::npos, !longtable) << tex;
        EXPECT_EQ(tex.find("% Longer than a page, so a longtable: needs \\usepackage{longtable}") != std::string::npos, longtable);
        if (!longtable) continue;
        EXPECT_NE(tex.find("$\\neq$ best \\\\\n\\midrule\n\\endhead\n\\midrule\n\\multicolumn{8}{r}{\\emph{continued}} \\\\\n"
                           "\\endfoot\n\\bottomrule\n\\endlastfoot\n1 & c0 & "),
                  std::string::npos)
            << tex;
        EXPECT_NE(tex.find("\\midrule\n & VBS & 8 & 0 & 0 & 5.0 &  &  \\\\\n\\end{longtable}\n"), std::string::npos) << tex;
    }
}

// 32 campaigns of copied fixture logs over eight families, reported by the
// real program: summary.tex and families.tex outgrow a page and come as
// longtables; pdflatex compiles them each as its first comments say (a
// longtable outside a float, a tabular in one) with no float too large for
// its page and no page overfull.
TEST(PaperTables, LatexCompilesThirtyTwoCampaigns) {
    const std::string pdflatex = onPath("pdflatex");
    if (pdflatex.empty()) GTEST_SKIP() << "no pdflatex on PATH: the tables are not compiled";
    TempDir dir;
    const char* const solvers[] = {"minisat", "cadical", "picosat", "cryptominisat"};
    std::vector<std::string> arguments = {"-q", "-t", "5", "-o", dir / "out"};
    for (std::size_t c = 0; c < 32; ++c) {
        const std::filesystem::path campaign = std::filesystem::path(dir / numbered('c', c));
        arguments.push_back(campaign.string());
        for (std::size_t f = 1; f <= 8; ++f) {
            // A family's logs under names of its own: one instance per log across the families.
            const std::filesystem::path family = campaign / numbered('f', f);
            std::filesystem::create_directories(family);
            for (const auto& log : std::filesystem::directory_iterator(std::filesystem::path(REPORT_FIXTURES_DIR) / solvers[(c + f) % 4]))
                std::filesystem::copy_file(log.path(), family / (log.path().stem().string() + "-" + numbered('f', f) + ".txt"));
        }
    }
    const RunResult outcome = runReport(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::string doc = "\\documentclass{article}\n\\usepackage{booktabs}\n\\usepackage{longtable}\n\\begin{document}\n";
    for (const char* table : {"summary", "families"}) {
        const std::string tex = readFile(dir / ("out/" + std::string(table) + ".tex"));
        const bool longtable = tex.find("\\begin{longtable}") != std::string::npos;
        EXPECT_TRUE(longtable) << table << "\n" << tex;
        writeFile(dir / (std::string(table) + ".tex"), tex);
        doc += longtable ? std::string("\\input{") + table + ".tex}\n\n"
                         : std::string("\\begin{table}\\centering\n\\input{") + table + ".tex}\n\\end{table}\n\n";
    }
    writeFile(dir / "doc.tex", doc + "\\end{document}\n");
    const RunResult run =
        runChild(pdflatex, {"-interaction=nonstopmode", "-halt-on-error", "-no-shell-escape", "doc.tex"}, inDirectory(dir.path()));
    EXPECT_EQ(run.status, 0) << run.out;
    const std::string log = readFile(dir / "doc.log");
    EXPECT_EQ(log.find("Float too large"), std::string::npos) << log;
    EXPECT_EQ(log.find("Overfull \\vbox"), std::string::npos) << log;
}

}  // namespace
