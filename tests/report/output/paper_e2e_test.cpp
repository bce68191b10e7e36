// The tables for a paper end to end: the real binary on three small campaigns
// (labels with specials, ties, two families): summary.tex, summary.md and
// families.md whole, as the ranking orders and bounds them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "run_report.hpp"

namespace {

// A quorvex-style log of the answer after the time.
std::string timedLog(double seconds, const char* answer) {
    char time[32];
    std::snprintf(time, sizeof time, "%g", seconds);
    return std::string("c Solver time: \x1b[38;5;106m") + time + "\x1b[0m s\ns " + answer + "\n";
}

}  // namespace

TEST(PaperTablesEndToEnd, RankedCampaignsAsLatexAndMarkdown) {
    TempDir dir;
    // Six instances in two families, a time per instance (0: UNKNOWN at the limit): "fast"
    // solves all, "a_b&c" and "x|y" tie on solved, "fast" and "a_b&c" on SAT solved.
    const std::vector<std::pair<std::string, std::vector<double>>> campaigns = {
        {"fast", {0.5, 1, 2, 3, 4, 5}}, {"a_b&c", {1, 2, 4, 8, 0, 0}}, {"x|y", {2, 3, 0, 0, 6, 7}}};
    const char* const instances[] = {"crypto/sha1", "crypto/sha2", "crypto/md5", "php/php7", "php/php8", "php/php9"};
    const char* const answers[] = {"SATISFIABLE", "UNSATISFIABLE", "SATISFIABLE",
                                   "UNSATISFIABLE", "UNSATISFIABLE", "UNSATISFIABLE"};
    std::vector<std::string> arguments = {"-q", "-t", "10", "-o", dir / "out"};
    for (std::size_t c = 0; c < campaigns.size(); ++c) {
        const std::string folder = dir / campaigns[c].first.substr(0, 1);
        for (std::size_t i = 0; i < 6; ++i) {
            const std::string path = folder + "/" + instances[i];
            const std::size_t slash = path.rfind('/');
            std::filesystem::create_directories(path.substr(0, slash));
            const std::string log = path.substr(0, slash) + "/result_" + path.substr(slash + 1) + ".txt";
            const double time = campaigns[c].second[i];
            writeFile(log, time > 0 ? timedLog(time, answers[i]) : "c Solver time: 10 s\ns UNKNOWN\n");
        }
        arguments.push_back(campaigns[c].first + "=" + folder);
    }
    const RunResult run = runReport(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(dir / "out/summary.tex"), R"tex(% quorvex-report's ranking: needs \usepackage{booktabs} in the preamble.
% Rank by mean PAR-2 (s of CPU time, one decimal). Solved and PAR-2 with their 95 % paired-bootstrap interval: value +a -b to its ends, +/- a where both are equal. The best of each column in bold.
% SAT, UNSAT: solved of the instances known SAT, UNSAT (VBS: its SAT, UNSAT answers).
% p: two-sided Wilcoxon signed-rank test on the per-instance PAR-2 against rank 1; != best: yes where the interval of the mean PAR-2 difference to rank 1 lies outside +/- 0.05 s, the clock's resolution (--resolution).
\begin{tabular}{rlrrrrrc}
\toprule
Rank & Campaign & Solved & SAT & UNSAT & PAR-2 (s) & $p$ & $\neq$ best \\
\midrule
1 & fast & \textbf{6 $\pm$ 0} & \textbf{2} & \textbf{4} & \textbf{2.6$^{+1.2}_{-1.3}$} & -- & -- \\
2 & a\_b\&c & 4 $\pm$ 2 & \textbf{2} & 2 & 9.2$^{+6.1}_{-6.2}$ & 0.031 & yes \\
3 & x\textbar{}y & 4 $\pm$ 2 & 1 & 3 & 9.7$^{+5.8}_{-5.7}$ & 0.031 & yes \\
\midrule
 & VBS & 6 & 2 & 4 & 2.6 &  &  \\
\bottomrule
\end{tabular}
)tex");
    EXPECT_EQ(readFile(dir / "out/summary.md"), R"md(<!-- quorvex-report's ranking. -->
<!-- Rank by mean PAR-2 (s of CPU time, one decimal). Solved and PAR-2 with their 95 % paired-bootstrap interval: value +a -b to its ends, +/- a where both are equal. The best of each column in bold. -->
<!-- SAT, UNSAT: solved of the instances known SAT, UNSAT (VBS: its SAT, UNSAT answers). -->
<!-- p: two-sided Wilcoxon signed-rank test on the per-instance PAR-2 against rank 1; != best: yes where the interval of the mean PAR-2 difference to rank 1 lies outside +/- 0.05 s, the clock's resolution (--resolution). -->

| Rank | Campaign | Solved | SAT | UNSAT | PAR-2 (s) | p | ≠ best |
| ---: | :--- | ---: | ---: | ---: | ---: | ---: | :---: |
| 1 | fast | **6 ± 0** | **2** | **4** | **2.6 +1.2/-1.3** | – | – |
| 2 | a\_b\&c | 4 ± 2 | **2** | 2 | 9.2 +6.1/-6.2 | 0.031 | yes |
| 3 | x\|y | 4 ± 2 | 1 | 3 | 9.7 +5.8/-5.7 | 0.031 | yes |
|  | VBS | 6 | 2 | 4 | 2.6 |  |  |
)md");
    // Each family's winner, from the ranking over its instances.
    EXPECT_EQ(readFile(dir / "out/families.md"), R"md(<!-- quorvex-report's families. -->
<!-- A row per family, for each campaign solved and mean PAR-2 (s of CPU time, one decimal); the best of each family in bold. -->
<!-- n: the family's instances. Winner: the campaign ranked first on the family's instances. -->

| Family | n | fast Solved | fast PAR-2 | a\_b\&c Solved | a\_b\&c PAR-2 | x\|y Solved | x\|y PAR-2 | Winner |
| :--- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | :--- |
| crypto | 3 | **3** | **1.2** | **3** | 2.3 | 2 | 8.3 | fast |
| php | 3 | **3** | **4.0** | 1 | 16.0 | 2 | 11.0 | fast |
)md");
}
