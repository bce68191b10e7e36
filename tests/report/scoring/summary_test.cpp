// Scoring: how each run's end is judged against the limit, which run counts,
// the summary rows, the virtual best solver and the disagreements, on small
// hand-made campaigns.
#include "summary.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string_view>
#include <tuple>

#include "baseline.hpp"
#include "output.hpp"
#include "run_report.hpp"

namespace {

// How a hand-made log ended.
enum class End { Sat, Unsat, Unknown, NoAnswer, RunlimTimeout, SolverError };

Run run(std::string instance, End end, std::optional<double> time, std::string log = "") {
    Run r;
    r.instance = std::move(instance);
    switch (end) {
        case End::Sat: r.end.answer = Status::Sat; break;
        case End::Unsat: r.end.answer = Status::Unsat; break;
        case End::Unknown: r.end.answer = Status::Unknown; break;
        // Nothing is set, so r.end keeps its defaults. Judging then goes by the time alone: 0.2 s
        // under a limit of 10 is an UNKNOWN, and 10 s under the same limit is a TIMEOUT.
        case End::NoAnswer: break;
        // The wrapper's verdict has its own field beside the answer, so one run can hold both. The
        // test of parallel campaigns relies on this to build a timed-out run that still makes a
        // claim.
        case End::RunlimTimeout: r.end.wrapperLimit = Status::Timeout; break;
        case End::SolverError: r.end.solverError = "PARSE ERROR!"; break;
    }
    r.time = time;
    r.log = std::move(log);
    return r;
}

// Scoring stores pointers to these runs in the report's instance rows, and the tests compare the
// addresses. A report's campaigns must therefore be complete before it is scored, since growing
// either vector later could move the runs and leave the rows dangling.
Campaign campaign(std::string label, std::vector<Run> runs) {
    Campaign c;
    c.label = std::move(label);
    c.runs = std::move(runs);
    return c;
}

// Takes a report through the whole of scoring and returns its table as text. Warnings are appended
// to the caller's list, which is not cleared first; without a list they go to a local one and are
// dropped. The report keeps its results, so a test can look at its instances, limits and
// disagreements afterwards.
std::string summaryOf(Report& report, std::optional<double> timeout, std::vector<std::string>* warnings = nullptr) {
    std::vector<std::string> ignored;
    std::vector<std::string>& told = warnings ? *warnings : ignored;
    // Judging comes first because tally counts statuses and compares runs, and both rest on what
    // judging has written into each run.
    judgeCampaigns(report, timeout, &told);
    tally(report, told);
    // The expected rows hold just the columns named in header, so columns added to the summary
    // beyond those are cut before the comparison.
    return withoutAddedSummaryColumns(summaryCsv(report));
}

// Each expected row follows this order. In "A,4,2,1,1,0,1,0,1,0,43,3,1,0,0" the cells after the
// label read 4 instances, 2 solved, 1 sat, 1 unsat, 0 unknown, 1 timeout, 0 memout, 1 error, 0
// missing, PAR-2 43, 3 s solved, 1 unique, and no disagreement or wrong answer.
const std::string header =
    "campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s,unique,"
    "disagreements,wrong\n";

}  // namespace

// B's two unknowns are r, which said so, and s, which ended early without an answer. Only A solved
// r and only B solved q, so each has one unique instance, and the VBS row shows the 2 instances
// that a single campaign solved. On s an error and an unknown tie, and the VBS reports the error.
TEST(ReportScoring, CountsParTwoUniqueAndTheVirtualBestSolver) {
    Report report;
    report.campaigns = {
        campaign("A", {run("p", End::Sat, 1.0), run("q", End::RunlimTimeout, 10.0), run("r", End::Unsat, 2.0),
                       run("s", End::SolverError, std::nullopt)}),
        campaign("B", {run("p", End::Sat, 0.5), run("q", End::Unsat, 4.0), run("r", End::Unknown, 3.0),
                       run("s", End::NoAnswer, 0.2)}),
    };
    // A: p 1 + q 2*10 + r 2 + s 2*10 = 43. B: p 0.5 + q 4 + r 20 + s 20 = 44.5.
    // VBS: p 0.5 (B), q 4 (B), r 2 (A), s unsolved: 6.5 + 20.
    EXPECT_EQ(summaryOf(report, 10.0), header +
                                           "A,4,2,1,1,0,1,0,1,0,43,3,1,0,0\n"
                                           "B,4,2,1,1,2,0,0,0,0,44.5,4.5,1,0,0\n"
                                           "VBS,4,3,1,2,0,0,0,1,0,26.5,6.5,2,0,0\n");
    ASSERT_EQ(report.instances.size(), 4u);
    EXPECT_EQ(report.instances[0].instance, "p");
    // The row points at the run itself inside the report, not at a copy. B's 0.5 s on p beats A's
    // 1 s.
    EXPECT_EQ(report.instances[0].best, &report.campaigns[1].runs[0]);
    // No campaign solved s, so it has no best run, although the VBS row still counts it under a
    // status.
    EXPECT_EQ(report.instances[3].best, nullptr);
}

// The cases researchers met: each puts the wrong solver on top when scored naively.
TEST(ReportScoring, SummaryRulesOnSmallCampaigns) {
    // The summary leaves out the header line, which the loop puts in front. The warnings must
    // match in full and in order, so an empty list also checks that nothing was said.
    struct Case {
        const char* what;
        std::vector<Campaign> campaigns;
        std::optional<double> timeout;
        std::string summary;
        std::vector<std::string> warnings;
    };
    // Worked numbers: "late" answers after 2.95 s and 4.7 s against a limit of 1 s, so both runs
    // cost 2*1 and PAR-2 is 4. "part" has one log, so its PAR-2 is 0.01 + 3*20 = 60.01, while the
    // VBS gets 0.01 + 2 + 3 + 20 = 25.01. An untimed solved run empties the VBS's cells only where
    // no timed run solved that instance: with "timed" solving both p and q, they stay at 3.
    const Case cases[] = {
        {"the limit is enforced: late answers are timeouts",
         {campaign("fast", {run("p", End::Sat, 0.5), run("q", End::Unsat, 0.8)}),
          campaign("late", {run("p", End::Sat, 2.95), run("q", End::Unsat, 4.7)})},
         1.0,
         "fast,2,2,1,1,0,0,0,0,0,1.3,1.3,2,0,0\n"
         "late,2,0,0,0,0,2,0,0,0,4,0,0,0,0\n"
         "VBS,2,2,1,1,0,0,0,0,0,1.3,1.3,2,0,0\n",
         {}},
        {"a late answer still counts as a claim",
         {campaign("A", {run("p", End::Sat, 0.5)}), campaign("B", {run("p", End::Unsat, 9.0)})},
         1.0,
         "A,1,1,1,0,0,0,0,0,0,0.5,0.5,1,1,0\n"
         "B,1,0,0,0,0,1,0,0,0,2,0,0,1,0\n"
         "VBS,1,1,1,0,0,0,0,0,0,0.5,0.5,1,1,0\n",
         {}},
        {"solved runs without a time leave the time-based cells empty",
         {campaign("timed", {run("p", End::Sat, 1.0), run("q", End::Unsat, 2.0)}),
          campaign("quiet", {run("p", End::Sat, std::nullopt), run("q", End::Unsat, std::nullopt)})},
         10.0,
         "timed,2,2,1,1,0,0,0,0,0,3,3,0,0,0\n"
         "quiet,2,2,1,1,0,0,0,0,0,,,0,0,0\n"
         "VBS,2,2,1,1,0,0,0,0,0,3,3,0,0,0\n",
         {"campaign quiet: 2 solved runs state no time; its PAR-2 and time solved are left empty"}},
        {"an instance only untimed runs solved leaves the VBS's time cells empty",
         {campaign("timed", {run("p", End::Sat, 1.0), run("q", End::NoAnswer, 10.0)}),
          campaign("quiet", {run("p", End::Sat, std::nullopt), run("q", End::Unsat, std::nullopt)})},
         10.0,
         "timed,2,1,1,0,0,1,0,0,0,21,1,0,0,0\n"
         "quiet,2,2,1,1,0,0,0,0,0,,,1,0,0\n"
         "VBS,2,2,1,1,0,0,0,0,0,,,1,0,0\n",
         {"campaign quiet: 2 solved runs state no time; its PAR-2 and time solved are left empty",
          "VBS: 1 instance is solved only by runs that state no time; its PAR-2 and time solved are left empty"}},
        {"instances a campaign has no log of count as unsolved",
         {campaign("full", {run("p", End::Sat, 1.0), run("q", End::Unsat, 2.0), run("r", End::Unsat, 3.0),
                            run("s", End::NoAnswer, 10.0)}),
          campaign("part", {run("p", End::Sat, 0.01)})},
         10.0,
         "full,4,3,1,2,0,1,0,0,0,26,6,2,0,0\n"
         "part,4,1,1,0,0,0,0,0,3,60.01,0.01,0,0,0\n"
         "VBS,4,3,1,2,0,1,0,0,0,25.01,5.01,2,0,0\n",
         {"campaign part has no log of 3 instances of the 4; they count as unsolved"}},
        {"without a limit PAR-2 is empty",
         {campaign("A", {run("p", End::Sat, 1.0)})},
         std::nullopt,
         "A,1,1,1,0,0,0,0,0,0,,1,1,0,0\n"
         "VBS,1,1,1,0,0,0,0,0,0,,1,1,0,0\n",
         {}},
    };
    for (const Case& c : cases) {
        Report report;
        // A copy, because judging writes into the runs and the table of cases is const.
        report.campaigns = c.campaigns;
        std::vector<std::string> warnings;
        EXPECT_EQ(summaryOf(report, c.timeout, &warnings), header + c.summary) << c.what;
        EXPECT_EQ(warnings, c.warnings) << c.what;
    }
}

TEST(ReportScoring, APrintedLimitIsUsedAndMinusTWins) {
    // Inside a TEST body the type has to be written ::Run. The body is a member of a class derived
    // from testing::Test, which has a member function called Run, and the plain name would find
    // that first.
    Report report;
    ::Run limited = run("p", End::RunlimTimeout, 3.0);
    limited.printedLimit = 3.0;
    report.campaigns = {campaign("A", {run("p", End::Sat, 1.0)}), campaign("B", {limited})};
    // B's limit of 3 gives it a PAR-2 of 2*3 = 6. A's logs print none, so its cell stays empty
    // even though it solved p, while the VBS takes B's limit and has 1.
    EXPECT_EQ(summaryOf(report, std::nullopt), header +
                                                   "A,1,1,1,0,0,0,0,0,0,,1,1,0,0\n"
                                                   "B,1,0,0,0,0,1,0,0,0,6,0,0,0,0\n"
                                                   "VBS,1,1,1,0,0,0,0,0,0,1,1,1,0,0\n");
    EXPECT_EQ(report.limit, 3.0);
    // The same report is scored a second time, so this also checks that the limits and counts of
    // the first scoring are replaced and not added to. B's run ended at 3 s, under the new limit
    // of 5, yet stays a timeout because the wrapper said so; it now costs 2*5 = 10.
    EXPECT_EQ(summaryOf(report, 5.0), header +
                                          "A,1,1,1,0,0,0,0,0,0,1,1,1,0,0\n"
                                          "B,1,0,0,0,0,1,0,0,0,10,0,0,0,0\n"
                                          "VBS,1,1,1,0,0,0,0,0,0,1,1,1,0,0\n");
    // A's limit is its own: with no -t, a run of 0.5 s is no timeout however small B's limit.
    EXPECT_EQ(report.campaigns[0].limit, 5.0);
}

// Without -t each campaign has its own printed limit, and the VBS the largest of them, wherever it stands.
TEST(ReportScoring, TheVirtualBestSolverTakesTheLargestLimit) {
    Report report;
    ::Run small = run("p", End::NoAnswer, 0.1), large = run("p", End::NoAnswer, 0.1);
    small.printedLimit = 2.0;
    large.printedLimit = 3.0;
    // The largest limit stands in the middle, so taking the first or the last campaign's would
    // show: the VBS has 2*3 = 6, not 4 or an empty cell. C prints no limit and does not borrow one
    // from the others.
    report.campaigns = {campaign("A", {small}), campaign("B", {large}), campaign("C", {run("p", End::NoAnswer, 0.1)})};
    EXPECT_EQ(summaryOf(report, std::nullopt), header +
                                                   "A,1,0,0,0,1,0,0,0,0,4,0,0,0,0\n"
                                                   "B,1,0,0,0,1,0,0,0,0,6,0,0,0,0\n"
                                                   "C,1,0,0,0,1,0,0,0,0,,0,0,0,0\n"
                                                   "VBS,1,0,0,0,1,0,0,0,0,6,0,0,0,0\n");
    EXPECT_EQ(report.limit, 3.0);
}

// Without -t a campaign takes the largest limit its logs print; one over the
// longest limit taken (10^7 s) stands for none, as a wrapper's "unlimited" does.
TEST(ReportScoring, ACampaignTakesTheLargestPrintedLimitUpToTheLongest) {
    struct Case {
        const char* what;
        std::vector<std::optional<double>> printed;  // one unsolved run each
        std::optional<double> limit;
    };
    // The bound itself is accepted, 1e7, and half a second more is not. A value such as 1e308 must
    // be left out before PAR-2 is worked out, since doubling it overflows a double to infinity.
    const Case cases[] = {
        {"the largest, wherever it stands", {2.0, 3.0, std::nullopt, 1.5}, 3.0},
        {"the largest first", {3.0, 2.0}, 3.0},
        {"the longest taken", {5.0, 1e7}, 1e7},
        {"over the longest: as none", {2.0, 1e308, 10000000.5}, 2.0},
        {"only one over the longest: no limit", {1e308}, std::nullopt},
        {"none printed", {std::nullopt}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<::Run> runs;
        // Each run gets an instance of its own. Under one name they would count as several logs of
        // the same instance, and only the better one would reach the summary.
        for (std::size_t k = 0; k < c.printed.size(); ++k) {
            std::string name = "p";  // appended: GCC 12 warns wrongly of "p" + to_string
            name += std::to_string(k);
            runs.push_back(run(name, End::NoAnswer, 0.1));
            runs.back().printedLimit = c.printed[k];
        }
        Report report;
        report.campaigns = {campaign("A", runs)};
        const std::string summary = summaryOf(report, std::nullopt);
        EXPECT_EQ(report.campaigns[0].limit, c.limit) << c.what;
        EXPECT_EQ(report.limit, c.limit) << c.what;
        // PAR-2: twice the limit for each unsolved run, a finite number or none.
        const std::string par2 = c.limit ? formatNumber(2 * *c.limit * static_cast<double>(c.printed.size())) : "";
        const std::string n = std::to_string(c.printed.size());
        // No run is solved, so the campaign and the VBS have the same cells, with n standing both
        // for the instances and for the unknowns. The first case has 4 runs and a limit of 3, so
        // its PAR-2 is 2*3*4 = 24.
        EXPECT_EQ(summary, header + "A," + n + ",0,0,0," + n + ",0,0,0,0," + par2 + ",0,0,0,0\n" + "VBS," + n +
                               ",0,0,0," + n + ",0,0,0,0," + par2 + ",0,0,0,0\n")
            << c.what;
    }
}

// An instance no campaign solves: the VBS takes TIMEOUT when any run timed
// out, else the status most runs had (ties: MEMOUT, ERROR, UNKNOWN), not the
// status of whichever run ended first.
TEST(ReportScoring, TheVirtualBestSolversStatusOfAnUnsolvedInstance) {
    // A memout is a flag in the run's end with no End value of its own, so it is set on top of a
    // run without an answer.
    const auto memout = [](double time) {
        ::Run r = run("p", End::NoAnswer, time);
        r.end.solverMemout = true;
        return r;
    };
    struct Case {
        const char* what;
        std::vector<::Run> runs;  // one campaign each, all of instance p
        std::string vbs;          // the VBS row's status cells: unknown, timeout, memout, error
    };
    // The quickest run is often one whose status must not win. In "the most common: unknown" an
    // error ends after 0.1 s, but the two unknowns outnumber it. A single timeout outweighs even
    // two memouts.
    const Case cases[] = {
        {"one timeout among quicker unknowns",
         {run("p", End::Unknown, 0.5), run("p", End::RunlimTimeout, 10.0), run("p", End::NoAnswer, 1.0)}, "0,1,0,0"},
        {"a timeout among errors and memouts",
         {run("p", End::SolverError, 0.1), memout(0.2), memout(0.3), run("p", End::RunlimTimeout, 10.0)}, "0,1,0,0"},
        {"the most common: unknown", {run("p", End::SolverError, 0.1), run("p", End::Unknown, 2.0), run("p", End::NoAnswer, 3.0)},
         "1,0,0,0"},
        {"the most common: error", {run("p", End::Unknown, 0.1), run("p", End::SolverError, 2.0), run("p", End::SolverError, 3.0)},
         "0,0,0,1"},
        {"a tie of error and unknown: error", {run("p", End::Unknown, 0.1), run("p", End::SolverError, 2.0)}, "0,0,0,1"},
        {"a tie of memout and error: memout", {run("p", End::SolverError, 0.1), memout(2.0)}, "0,0,1,0"},
        {"one run", {memout(1.0)}, "0,0,1,0"},
    };
    for (const Case& c : cases) {
        Report report;
        // One campaign for each run, so that all of them reach the VBS; within one campaign the
        // runs of p would first be reduced to one.
        for (std::size_t k = 0; k < c.runs.size(); ++k) {
            std::string label = "C";
            label += std::to_string(k);
            report.campaigns.push_back(campaign(label, {c.runs[k]}));
        }
        const std::string summary = summaryOf(report, 10.0);
        // The VBS row is the last of the table, so the text from its label to the end is that row
        // with its newline.
        const std::string vbs = summary.substr(summary.rfind("VBS,"));
        EXPECT_EQ(vbs, "VBS,1,0,0,0," + c.vbs + ",0,20,0,0,0,0\n") << c.what;
        // The page's VBS status is the same run's.
        ASSERT_EQ(report.instances.size(), 1u);
        // vbsRun still returns a run where nothing was solved, unlike the row's best, which is
        // null then. Its status has to match the cell counted in the summary.
        const ::Run* counted = vbsRun(report.instances[0].byCampaign, Clock::Cpu);
        ASSERT_NE(counted, nullptr) << c.what;
        const char* names[] = {"UNKNOWN", "TIMEOUT", "MEMOUT", "ERROR"};
        // The cells are one digit each with commas between, so a digit's position halved is its
        // column: in "0,0,0,1" the 1 stands at 6, which gives 3, ERROR. The names above must keep
        // the order of the cells.
        std::size_t at = c.vbs.find('1') / 2;
        EXPECT_EQ(std::string(statusName(counted->status)), names[at]) << c.what;
    }
}

// The best log comes last, so keeping the first one, or the first solved one, would fail. The
// instance counts once with 1 s, not with the 3 s both solved logs add up to. Three logs of one
// instance give two warnings, then one line on how to score them as repeated runs.
TEST(ReportScoring, TwoLogsOfOneInstanceCountOnceByTheBetterRun) {
    Report report;
    report.campaigns = {campaign("A", {run("p", End::Unknown, 9.0, "p.log"), run("p", End::Sat, 2.0, "result_p.txt"),
                                       run("p", End::Sat, 1.0, "result_p.txt.out")})};
    std::vector<std::string> warnings;
    EXPECT_EQ(summaryOf(report, std::nullopt, &warnings),
              header + "A,1,1,1,0,0,0,0,0,0,,1,1,0,0\nVBS,1,1,1,0,0,0,0,0,0,,1,1,0,0\n");
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"campaign A has two logs of instance p: p.log and result_p.txt",
                                        "campaign A has two logs of instance p: result_p.txt and result_p.txt.out",
                                        "the better of an instance's logs counts; --replicates takes them as repeated "
                                        "runs (seeds) and scores their mean"}));
    EXPECT_EQ(report.instances.at(0).byCampaign.at(0), &report.campaigns[0].runs[2]);
}

// The baseline's side counts the better of two logs too, on either side and in either order.
TEST(ReportScoring, TheBaselineCountsTheBetterOfTwoLogs) {
    // The unsolved log is the quicker of the two, 0.5 s against 1 s, so neither its time nor its
    // position may decide. If it counted, p would look solved on one side only. The loops try both
    // orders of the logs, with the pair in the report and in the baseline.
    for (const bool betterFirst : {false, true}) {
        std::vector<::Run> twice = {run("p", End::Unknown, 0.5, "p.log"), run("p", End::Sat, 1.0, "result_p.txt")};
        if (betterFirst) std::swap(twice[0], twice[1]);
        for (const bool inBaseline : {true, false}) {
            Report report, baseline;
            report.campaigns = {campaign("A", inBaseline ? std::vector<::Run>{run("p", End::Sat, 1.0)} : twice)};
            baseline.campaigns = {campaign("A", inBaseline ? twice : std::vector<::Run>{run("p", End::Sat, 1.0)})};
            std::vector<std::string> warnings;
            judgeCampaigns(report, 10.0, &warnings);
            tally(report, warnings);
            // The baseline is judged but not tallied, so compareWithBaseline has to choose between
            // its two logs by itself.
            judgeCampaigns(baseline, 10.0);
            compareWithBaseline(report, baseline, {{0, 0}});
            EXPECT_TRUE(report.regressions.empty()) << betterFirst << inBaseline;
            ASSERT_EQ(report.baselines.size(), 1u);
            EXPECT_EQ(report.baselines[0].both, 1) << betterFirst << inBaseline;
        }
    }
}

// Ten are named, the rest counted: a campaign copied twice into one folder would name each instance.
TEST(ReportScoring, SecondLogsAreNamedUpToTenThenCounted) {
    // The cases sit at the edge: 10 second logs are all named, 11 give ten names and a count in
    // the singular, and 25 give ten names and "15 more" in the plural. So lines stops growing at
    // 11, and last is the text of the final one of those lines.
    for (const auto& [instances, lines, last] :
         std::vector<std::tuple<int, std::size_t, std::string>>{
             {10, 10, "campaign A has two logs of instance p9: p9.log and result_p9.txt"},
             {11, 11, "\u2026 and 1 more second log of an instance (runs.csv lists every log)"},
             {25, 11, "\u2026 and 15 more second logs of an instance (runs.csv lists every log)"}}) {
        std::vector<::Run> runs;
        for (int i = 0; i < instances; ++i) {
            std::string name = "p";
            name += std::to_string(i);
            runs.push_back(run(name, End::Sat, 1.0, name + ".log"));
            std::string second = "result_";
            second += name;
            second += ".txt";
            runs.push_back(run(name, End::Sat, 2.0, second));
        }
        Report report;
        report.campaigns = {campaign("A", runs)};
        std::vector<std::string> warnings;
        // Only the warnings matter here, so the table is discarded. Their exact number is checked
        // next, which means that a warning of another kind on these runs would fail the test too.
        summaryOf(report, std::nullopt, &warnings);
        // Then one line names the option that scores them as repeated runs.
        ASSERT_EQ(warnings.size(), lines + 1) << instances;
        EXPECT_EQ(warnings[lines - 1], last) << instances;
        EXPECT_NE(warnings.back().find("--replicates"), std::string::npos) << instances;
    }
}

TEST(ReportScoring, DisagreementsNameBothSides) {
    Report report;
    report.campaigns = {campaign("A", {run("p", End::Sat, 1.0), run("q", End::Sat, 1.0)}),
                        campaign("B", {run("p", End::Unsat, 1.0), run("q", End::Sat, 2.0)}),
                        campaign("C", {run("p", End::Sat, 3.0), run("q", End::RunlimTimeout, 2.0)})};
    // A's sat and B's unsat on p both took 1 s. The VBS shows 2 sat, so on equal times the earlier
    // campaign's run counts. The one disputed instance is counted for each campaign that made a
    // claim on it, and for the VBS.
    EXPECT_EQ(summaryOf(report, std::nullopt), header +
                                                   "A,2,2,2,0,0,0,0,0,0,,2,0,1,0\n"
                                                   "B,2,2,1,1,0,0,0,0,0,,3,0,1,0\n"
                                                   "C,2,1,1,0,0,1,0,0,0,,3,0,1,0\n"
                                                   "VBS,2,2,2,0,0,0,0,0,0,,2,0,1,0\n");
    // Only p is listed: on q two campaigns agree and C timed out without an answer, which is no
    // claim.
    ASSERT_EQ(report.disagreements.size(), 1u);
    EXPECT_EQ(report.disagreements[0].instance, "p");
    EXPECT_EQ(report.disagreements[0].satCampaigns, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(report.disagreements[0].unsatCampaigns, (std::vector<std::string>{"B"}));
}

TEST(ReportScoring, BetterRun) {
    ::Run fast = run("p", End::Sat, 1.0), slow = run("p", End::Unsat, 2.0), untimed = run("p", End::Sat, std::nullopt),
        unsolved = run("p", End::RunlimTimeout, 0.1);
    // run() leaves the status unjudged, so this must come before the comparisons. With no limit,
    // no run becomes a timeout because of its time.
    for (::Run* r : {&fast, &slow, &untimed, &unsolved}) judgeRun(*r, std::nullopt);
    EXPECT_TRUE(betterRun(fast, slow, Clock::Cpu));
    EXPECT_FALSE(betterRun(slow, fast, Clock::Cpu));
    EXPECT_TRUE(betterRun(slow, untimed, Clock::Cpu));
    // Being solved comes before any time: the untimed run wins although the unsolved one ended
    // after 0.1 s.
    EXPECT_TRUE(betterRun(untimed, unsolved, Clock::Cpu));
    EXPECT_FALSE(betterRun(unsolved, untimed, Clock::Cpu));
    // No run is better than itself. Equal runs therefore do not replace each other, which is how
    // the first of equal logs stays the one that counts.
    EXPECT_FALSE(betterRun(fast, fast, Clock::Cpu));
    // On wall time, the wall times decide, and a run stating only a CPU time is untimed.
    fast.wall = 3.0;
    // The wall times reverse the CPU order, 2 s against 3 s where CPU time had 2 s against 1 s, so
    // using the wrong clock shows.
    slow.wall = 2.0;
    untimed.wall = 0.5;
    EXPECT_TRUE(betterRun(slow, fast, Clock::Wall));
    EXPECT_FALSE(betterRun(fast, slow, Clock::Wall));
    EXPECT_TRUE(betterRun(untimed, slow, Clock::Wall));
    // If the comparison fell back on the CPU time, fast would win with 1 s against 2 s. It must
    // lose as untimed, yet still beat a run that solved nothing.
    fast.wall.reset();
    EXPECT_TRUE(betterRun(slow, fast, Clock::Wall));
    EXPECT_TRUE(betterRun(fast, unsolved, Clock::Wall));
}

// The byte order the listing and the join sort by, against a plain sort, on
// texts that share their beginning, end inside it, or differ only past eight bytes.
TEST(ReportScoring, ByteOrderIsPlainByteOrderWithTiesInPlace) {
    // The bytes \x01 and \xff show whether characters compare as unsigned: as signed ones, \xff
    // would sort before every letter. "result_" is seven bytes and "result_b" eight, so one text
    // ends within the first eight bytes and the other fills them. Repeated texts check that ties
    // keep their order.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"only"},
        {"result_bench0002.txt", "result_bench0010.txt", "result_bench0001.txt", "result_bench0001.txt"},
        {"result_", "result_b", "result_", "result_a\xff", "result_a\x01", "result_a", ""},
        {"same-long-beginning-x-1", "same-long-beginning-x-10", "same-long-beginning-x-", "same-long-beginning-x-09"},
        {"fam/result_a.txt", "fam\xc3\xa9/x", "fam/result_a.txt.gz", "fam", "fa"},
    };
    for (const std::vector<std::string>& texts : cases) {
        const std::vector<std::string_view> views(texts.begin(), texts.end());
        // The result is a list of positions, not of texts. For the names ending 0002, 0010, 0001
        // and 0001 it is 2, 3, 0, 1, with the equal pair in the order it came.
        std::vector<std::uint32_t> expected(texts.size());
        for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<std::uint32_t>(i);
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) { return views[a] < views[b]; });
        // The message takes the first text only if there is one, since front() on an empty vector
        // is undefined.
        EXPECT_EQ(byteOrder(views), expected) << (texts.empty() ? "" : texts.front());
    }
}

// The instances come in byte order, and of an instance's equal logs in one
// campaign the first counts, whether the campaigns list their runs in that
// order already (merged) or not (sorted).
TEST(ReportScoring, InstancesInByteOrderAndTheFirstOfEqualLogsCounts) {
    using Names = std::vector<std::vector<std::string>>;
    // In the first, third and last sets every campaign is already in byte order; the second set
    // has two that are not. The third also has campaigns without runs at both ends, which must
    // still keep their place in each row.
    for (const Names& campaigns : {Names{{"a", "a", "c"}, {"a", "b", "b"}, {"c"}},
                                   Names{{"b", "a"}, {"a", "b", "a"}},
                                   Names{{}, {"x", "x\x01", "x\xff"}, {"x\x01", "y"}, {}},
                                   Names{{"p", "p", "q"}}}) {
        Report report;
        // A std::set holds each name once and walks them in byte order, so it gives both the
        // number of rows and their order.
        std::set<std::string> names;
        for (std::size_t c = 0; c < campaigns.size(); ++c) {
            std::vector<::Run> runs;
            for (std::size_t k = 0; k < campaigns[c].size(); ++k) {
                std::string log = "log";  // GCC 12 takes "log" + std::to_string(k) for an overlapping copy
                log += std::to_string(k);
                // Every run has the same answer and time, so only its place in the list can decide
                // between two logs of one instance.
                runs.push_back(run(campaigns[c][k], End::Sat, 1.0, log));
                names.insert(campaigns[c][k]);
            }
            std::string label = "C";
            label += std::to_string(c);
            report.campaigns.push_back(campaign(label, runs));
        }
        summaryOf(report, std::nullopt);
        ASSERT_EQ(report.instances.size(), names.size());
        std::size_t i = 0;
        for (const std::string& name : names) {
            const InstanceRow& row = report.instances[i++];
            EXPECT_EQ(row.instance.str(), name);
            for (std::size_t c = 0; c < campaigns.size(); ++c) {
                // For "a" in the set {b, a}, {a, b, a} this finds run 1 of C0 and run 0 of C1; the
                // later "a" of C1 must not be taken. A campaign without the instance must have a
                // null entry.
                const auto first = std::find(campaigns[c].begin(), campaigns[c].end(), name);
                const ::Run* expected =
                    first == campaigns[c].end() ? nullptr : &report.campaigns[c].runs[static_cast<std::size_t>(first - campaigns[c].begin())];
                EXPECT_EQ(row.byCampaign.at(c), expected) << name << " in C" << c;
            }
        }
    }
}

// The warning of a campaign that looks parallel at its thresholds: more than
// 1.5 times the wall time in CPU time, at least 1 s of CPU time, more than
// half of the answered runs, on the CPU clock only.
TEST(ReportScoring, AParallelCampaignIsWarnedOfAtItsThresholds) {
    struct Times {
        std::optional<double> cpu, wall;
        End end = End::Sat;
    };
    struct Case {
        const char* what;
        std::vector<Times> runs;
        Clock clock;
        std::string warning;  // empty: none
    };
    const auto warned = [](const std::string& counts) {
        return "campaign A looks parallel: " + counts +
               " of 1 s CPU time or more used more than 1.5x their wall time in CPU time; --clock wall scores wall time";
    };
    // Each threshold is tried from both sides. A ratio of exactly 1.5 is not enough, while exactly
    // 1 s of CPU time is. Two of 4 is only half and gives no warning; 3 of 5 does. The run of
    // 0.999 s has a ratio of almost 10, so the floor alone keeps it out.
    const std::vector<Case> cases = {
        {"1.5x exactly", {{1.5, 1.0}}, Clock::Cpu, ""},
        {"just over 1.5x", {{1.5000001, 1.0}}, Clock::Cpu, warned("1 of 1 answered run")},
        {"the floor exactly", {{1.0, 0.5}}, Clock::Cpu, warned("1 of 1 answered run")},
        {"just under the floor", {{0.999, 0.1}}, Clock::Cpu, ""},
        {"2 of 4", {{4, 1}, {4, 1}, {1, 1}, {1, 1}}, Clock::Cpu, ""},
        {"3 of 5", {{4, 1}, {4, 1}, {4, 1}, {1, 1}, {1, 1}}, Clock::Cpu, warned("3 of 5 answered runs")},
        {"a timed-out answer counts", {{4, 1, End::RunlimTimeout}}, Clock::Cpu, warned("1 of 1 answered run")},
        {"an unanswered run does not", {{4, 1, End::NoAnswer}, {1, 1}}, Clock::Cpu, ""},
        {"nor one without a wall time", {{4, std::nullopt}, {1, 1}}, Clock::Cpu, ""},
        {"on the wall clock", {{4, 1}, {4, 1}}, Clock::Wall, ""},
    };
    for (const Case& c : cases) {
        Report report;
        // The clock must be set before scoring, because the same runs give a warning on one clock
        // and none on the other.
        report.clock = c.clock;
        std::vector<::Run> runs;
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            std::string name = "i";
            name += std::to_string(i);
            ::Run r = run(name, c.runs[i].end, c.runs[i].cpu);
            // A timed-out run's answer stands as a claim.
            if (c.runs[i].end == End::RunlimTimeout) r.end.answer = Status::Sat;
            r.wall = c.runs[i].wall;
            runs.push_back(std::move(r));
        }
        report.campaigns = {campaign("A", std::move(runs))};
        std::vector<std::string> warnings;
        // The limit lies far above the longest time used, 4 s, so a run here is a timeout only
        // where the wrapper says so.
        summaryOf(report, 100.0, &warnings);
        // Other warnings are left aside, but all that mention a parallel campaign are kept, so the
        // same warning given twice would fail as well.
        std::vector<std::string> parallel;
        for (const std::string& warning : warnings)
            if (warning.find("looks parallel") != std::string::npos) parallel.push_back(warning);
        EXPECT_EQ(parallel, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
            << c.what;
    }
}
