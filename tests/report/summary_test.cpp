// The join across campaigns: which run counts, the summary rows, the virtual
// best solver and the disagreements, on small hand-made campaigns.
#include "summary.hpp"

#include <gtest/gtest.h>

#include "output.hpp"

namespace {

// Sets just the fields these tests vary. The campaign name is left for campaign() to fill in, and
// a nullopt time stands for a run whose time is not known.
Run run(const char* instance, Status status, std::optional<double> time, const char* log = "") {
    Run r;
    r.instance = instance;
    r.status = status;
    r.time = time;
    r.log = log;
    return r;
}

Campaign campaign(const char* label, std::vector<Run> runs) {
    Campaign c;
    c.label = label;
    // Stamps the label on each run before the vector is moved into the campaign; after the move
    // there would be nothing left to loop over.
    for (Run& r : runs) r.campaign = label;
    c.runs = std::move(runs);
    return c;
}

// summarise() fills the report in place, so a test can check report.instances, report.limit or
// report.disagreements after this returns. With no warnings vector given, the warnings are
// collected and dropped.
std::string summaryOf(Report& report, std::optional<double> timeout, std::vector<std::string>* warnings = nullptr) {
    std::vector<std::string> ignored;
    summarise(report, timeout, warnings ? *warnings : ignored);
    return summaryCsv(report);
}

const std::string header =
    "campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,par2_s,solved_time_s,unique,disagreements\n";

}  // namespace

TEST(ReportSummary, CountsParTwoUniqueAndTheVirtualBestSolver) {
    Report report;
    // The campaigns overlap only in p and q. A has no t and B has no r or s, and a missing
    // instance adds no penalty to that campaign's own PAR2; only the VBS row covers all five.
    report.campaigns = {
        campaign("A", {run("p", Status::Sat, 1.0), run("q", Status::Timeout, 10.0), run("r", Status::Unsat, 2.0),
                       run("s", Status::Error, std::nullopt)}),
        campaign("B", {run("p", Status::Sat, 0.5), run("q", Status::Unsat, 4.0), run("t", Status::Unknown, 3.0)}),
    };
    // A: p 1 + q 2*10 + r 2 + s 2*10 = 43. B: p 0.5 + q 4 + t 20 = 24.5.
    // VBS over p q r s t: p 0.5 (B), q 4 (B), r 2 (A), s and t unsolved: 6.5 + 40.
    EXPECT_EQ(summaryOf(report, 10.0), header +
                                           "A,4,2,1,1,0,1,0,1,43,3,1,0\n"
                                           "B,3,2,1,1,1,0,0,0,24.5,4.5,1,0\n"
                                           "VBS,5,3,1,2,1,0,0,1,46.5,6.5,2,0\n");
    ASSERT_EQ(report.instances.size(), 5u);
    EXPECT_EQ(report.instances[0].instance, "p");
    // best and byCampaign point into report.campaigns, so that vector must stay unchanged while
    // they are in use. B's 0.5 s beats A's 1 s on p.
    EXPECT_EQ(report.instances[0].best, &report.campaigns[1].runs[0]);
    // Only B ran t, so A's slot is null. B's run ended UNKNOWN, so there is no best run either,
    // though a run exists.
    EXPECT_EQ(report.instances[4].byCampaign[0], nullptr);
    EXPECT_EQ(report.instances[4].best, nullptr);
}

TEST(ReportSummary, WithoutALimitParTwoIsEmptyAndAPrintedLimitIsUsed) {
    Report report;
    ::Run limited = run("p", Status::Timeout, 3.0);
    limited.printedLimit = 3.0;
    report.campaigns = {campaign("A", {run("p", Status::Sat, 1.0)}), campaign("B", {limited})};
    // A's log prints no limit, so its PAR2 cell stays empty even though its one run is solved. B's
    // own 3 s gives 2*3 = 6, and the VBS row has a PAR2 as well.
    EXPECT_EQ(summaryOf(report, std::nullopt), header +
                                                   "A,1,1,1,0,0,0,0,0,,1,1,0\n"
                                                   "B,1,0,0,0,0,1,0,0,6,0,0,0\n"
                                                   "VBS,1,1,1,0,0,0,0,0,1,1,1,0\n");
    EXPECT_EQ(report.limit, 3.0);
    // -t wins over the printed limit.
    EXPECT_EQ(summaryOf(report, 5.0), header +
                                          "A,1,1,1,0,0,0,0,0,1,1,1,0\n"
                                          "B,1,0,0,0,0,1,0,0,10,0,0,0\n"
                                          "VBS,1,1,1,0,0,0,0,0,1,1,1,0\n");
}

TEST(ReportSummary, ASolvedRunWithoutTimeAddsNothing) {
    Report report;
    report.campaigns = {campaign("A", {run("p", Status::Unsat, std::nullopt), run("q", Status::Sat, 2.0)})};
    // p counts as solved and UNSAT but brings neither time nor the 200 s penalty, so both sums are
    // q's 2 s.
    EXPECT_EQ(summaryOf(report, 100.0), header + "A,2,2,1,1,0,0,0,0,2,2,2,0\nVBS,2,2,1,1,0,0,0,0,2,2,2,0\n");
}

TEST(ReportSummary, TwoLogsOfOneInstanceCountOnceByTheBetterRun) {
    Report report;
    report.campaigns = {
        campaign("A", {run("p", Status::Unknown, 9.0, "p.log"), run("p", Status::Sat, 2.0, "result_p.txt"),
                       run("p", Status::Sat, 1.0, "result_p.txt.out")})};
    std::vector<std::string> warnings;
    EXPECT_EQ(summaryOf(report, std::nullopt, &warnings),
              header + "A,1,1,1,0,0,0,0,0,,1,1,0\nVBS,1,1,1,0,0,0,0,0,,1,1,0\n");
    // Three logs give two warnings, one for each log after the first.
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"campaign A has two logs of instance p: p.log and result_p.txt",
                                        "campaign A has two logs of instance p: result_p.txt and result_p.txt.out"}));
    // The third run is kept: solved beats UNKNOWN, then 1 s beats 2 s. The order of the logs does
    // not decide it.
    EXPECT_EQ(report.instances.at(0).byCampaign.at(0), &report.campaigns[0].runs[2]);
}

TEST(ReportSummary, DisagreementsNameBothSides) {
    Report report;
    report.campaigns = {campaign("A", {run("p", Status::Sat, 1.0), run("q", Status::Sat, 1.0)}),
                        campaign("B", {run("p", Status::Unsat, 1.0), run("q", Status::Sat, 2.0)}),
                        campaign("C", {run("p", Status::Sat, 3.0), run("q", Status::Timeout, 2.0)})};
    // On p, A and B tie at 1 s with opposite answers. The VBS row counts two SAT, so the tie goes
    // to A, the earlier campaign. No instance is unique, since p and q are each solved by at least
    // two campaigns.
    EXPECT_EQ(summaryOf(report, std::nullopt), header +
                                                   "A,2,2,2,0,0,0,0,0,,2,0,1\n"
                                                   "B,2,2,1,1,0,0,0,0,,3,0,1\n"
                                                   "C,2,1,1,0,0,1,0,0,,3,0,1\n"
                                                   "VBS,2,2,2,0,0,0,0,0,,2,0,1\n");
    // q is no disagreement: C's timeout is not an answer, and A and B agree.
    ASSERT_EQ(report.disagreements.size(), 1u);
    EXPECT_EQ(report.disagreements[0].instance, "p");
    EXPECT_EQ(report.disagreements[0].satCampaigns, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(report.disagreements[0].unsatCampaigns, (std::vector<std::string>{"B"}));
}

TEST(ReportSummary, BetterRun) {
    // The answers differ on purpose: SAT or UNSAT plays no part in which run is better.
    const ::Run fast = run("p", Status::Sat, 1.0), slow = run("p", Status::Unsat, 2.0),
                untimed = run("p", Status::Sat, std::nullopt), unsolved = run("p", Status::Timeout, 0.1);
    EXPECT_TRUE(betterRun(fast, slow));
    EXPECT_FALSE(betterRun(slow, fast));
    EXPECT_TRUE(betterRun(slow, untimed));
    // Being solved comes before time, so a solved run with no time beats a timeout at 0.1 s.
    EXPECT_TRUE(betterRun(untimed, unsolved));
    EXPECT_FALSE(betterRun(unsolved, untimed));
    // The order is strict: a run is not better than its equal.
    EXPECT_FALSE(betterRun(fast, fast));
}
