// The ranking on hand-made campaigns: scores that add up to summary.csv's
// PAR-2, the order without a limit, the known SAT and UNSAT instances, and the
// families' winners with each campaign's VBS contribution.
#include "ranking.hpp"

#include <gtest/gtest.h>

#include "summary.hpp"

namespace {

Run run(std::string instance, std::optional<Status> answer, std::optional<double> time, std::string family = "") {
    Run r;
    r.instance = std::move(instance);
    r.end.answer = answer;
    r.time = time;
    r.family = family;
    return r;
}

Campaign campaign(std::string label, std::vector<Run> runs) {
    Campaign c;
    c.label = std::move(label);
    c.runs = std::move(runs);
    return c;
}

void rank(Report& report, std::optional<double> timeout, std::size_t resamples = 200) {
    std::vector<std::string> warnings;
    judgeCampaigns(report, timeout, &warnings);
    tally(report, warnings);
    rankCampaigns(report, {resamples, 5, 2});
}

const RankingRow& rowOf(const Report& report, const std::string& label) {
    for (const RankingRow& row : report.ranking)
        if (report.campaigns[row.campaign].label == label) return row;
    throw std::runtime_error("no ranking row for " + label);
}

}  // namespace

// Times that no binary fraction holds, missing instances and two limits: the
// scores, added in instance order, are summary.csv's PAR-2 to the last bit.
TEST(ReportRanking, ScoresAddUpToTheSummarysParTwo) {
    Report report;
    for (int c = 0; c < 5; ++c) {
        std::vector<::Run> runs;
        for (int i = 0; i < 300; ++i) {
            if ((i + c) % 17 == 0) continue;  // no log: unsolved
            const bool solves = (i * 7 + c * 3) % 5 != 0;
            runs.push_back(run(std::string("i").append(std::to_string(1000 + i)), solves ? std::optional(Status::Sat) : Status::Unknown,
                               0.1 * ((i * 13 + c) % 97) + 0.013));
        }
        report.campaigns.push_back(campaign(std::string("c").append(std::to_string(c)), runs));
    }
    // No -t: each campaign's own printed limit, the last one's differing.
    for (std::size_t c = 0; c < 4; ++c) report.campaigns[c].runs[0].printedLimit = 9.9;
    report.campaigns[4].runs[0].printedLimit = 123.7;
    rank(report, std::nullopt);
    for (std::size_t c = 0; c < 5; ++c) {
        const std::optional<std::vector<double>> scores = par2Scores(report, c);
        ASSERT_TRUE(scores && report.summary[c].par2) << c;
        double sum = 0;
        for (const double score : *scores) sum += score;
        EXPECT_EQ(sum, *report.summary[c].par2) << c;
        EXPECT_DOUBLE_EQ(*rowOf(report, report.campaigns[c].label).par2Mean * 300, sum) << c;
    }
    // Ranked by mean PAR-2, ascending.
    for (std::size_t at = 1; at < report.ranking.size(); ++at)
        EXPECT_LE(*report.ranking[at - 1].par2Mean, *report.ranking[at].par2Mean);
}

// No limit: no PAR-2 anywhere, so the order is by solved, and every cell
// made from PAR-2 is empty while McNemar still compares the solved instances.
TEST(ReportRanking, WithoutALimitTheOrderIsBySolved) {
    Report report;
    report.campaigns = {
        campaign("few", {run("p", Status::Sat, 1.0), run("q", Status::Unknown, 1.0), run("r", Status::Unknown, 1.0)}),
        campaign("many", {run("p", Status::Sat, 1.0), run("q", Status::Unsat, 1.0), run("r", Status::Unsat, 1.0)}),
    };
    rank(report, std::nullopt);
    ASSERT_EQ(report.ranking.size(), 2u);
    const RankingRow& first = report.ranking[0];
    const RankingRow& second = report.ranking[1];
    EXPECT_EQ(report.campaigns[first.campaign].label, "many");
    EXPECT_EQ(first.rank, 1);
    EXPECT_EQ(second.rank, 2);
    for (const RankingRow* row : {&first, &second}) {
        EXPECT_FALSE(row->par2Mean || row->par2Range || row->diff || row->diffRange || row->wilcoxonP ||
                     row->distinguishable || row->satPar2Mean || row->unsatPar2Mean);
        EXPECT_TRUE(row->solvedRange && row->rankLow && row->firstShare);
    }
    EXPECT_FALSE(first.mcnemarP);
    EXPECT_EQ(second.mcnemarP, 0.5);  // two discordant instances, both the best's
    ASSERT_EQ(report.pairs.size(), 1u);
    EXPECT_EQ(report.pairs[0].onlyB, 2);
    EXPECT_FALSE(report.pairs[0].wilcoxonP);
}

// Known SAT: a right answer nobody contradicts (p), or the check's expected
// result (t, solved by none). Not known: a disagreement (q), an answer a model
// disproves (r), nothing solved (s).
TEST(ReportRanking, SatAndUnsatOverTheKnownInstances) {
    Report report;
    report.campaigns = {
        campaign("A", {run("p", Status::Sat, 1.0), run("q", Status::Sat, 2.0), run("r", Status::Unsat, 3.0),
                       run("s", Status::Unknown, 1.0), run("t", Status::Unknown, 1.0), run("u", Status::Unsat, 4.0)}),
        campaign("B", {run("p", Status::Sat, 2.0), run("q", Status::Unsat, 2.0), run("r", Status::Sat, 3.0),
                       run("s", Status::Unknown, 1.0), run("t", Status::Unknown, 1.0), run("u", Status::Unknown, 4.0)}),
    };
    report.checked = true;
    report.checks["t"].expected = Status::Sat;
    judgeCampaigns(report, 10.0);
    report.campaigns[1].runs[2].check = Run::Check::Wrong;  // B's SAT on r
    std::vector<std::string> warnings;
    tally(report, warnings);
    rankCampaigns(report, {0, 1, 1});
    const RankingRow& a = rowOf(report, "A");
    const RankingRow& b = rowOf(report, "B");
    EXPECT_EQ(a.satSolved, 1);  // p; t unsolved
    EXPECT_EQ(a.satPar2Mean, (1.0 + 20.0) / 2);
    EXPECT_EQ(a.unsatSolved, 1);  // u
    EXPECT_EQ(a.unsatPar2Mean, 4.0);
    EXPECT_EQ(b.satSolved, 1);
    EXPECT_EQ(b.satPar2Mean, (2.0 + 20.0) / 2);
    EXPECT_EQ(b.unsatSolved, 0);
    EXPECT_EQ(b.unsatPar2Mean, 20.0);
}

// Family x: A wins; y: B wins; z: no campaign solves anything, no winner.
// The VBS contribution: the instances whose fastest run is the campaign's.
TEST(ReportRanking, FamilyWinnersAndTheFastestRuns) {
    Report report;
    report.campaigns = {
        campaign("A", {run("x1", Status::Sat, 1.0, "x"), run("x2", Status::Sat, 1.0, "x"),
                       run("y1", Status::Sat, 5.0, "y"), run("z1", Status::Unknown, 1.0, "z")}),
        campaign("B", {run("x1", Status::Sat, 2.0, "x"), run("x2", Status::Unknown, 1.0, "x"),
                       run("y1", Status::Sat, 4.0, "y"), run("z1", Status::Unknown, 1.0, "z")}),
    };
    rank(report, 10.0);
    ASSERT_EQ(report.families.size(), 3u);
    EXPECT_EQ(report.families[0].winner, 0u);
    EXPECT_EQ(report.families[1].winner, 1u);
    EXPECT_EQ(report.families[2].winner, std::nullopt);
    EXPECT_EQ(report.summary[0].fastest, 2);
    EXPECT_EQ(report.summary[1].fastest, 1);
    EXPECT_EQ(report.summary[2].fastest, 3);  // VBS: every instance it solves
    EXPECT_EQ(report.families[0].rows[0].fastest, 2);
    EXPECT_EQ(report.families[1].rows[1].fastest, 1);
    EXPECT_EQ(report.families[2].rows[2].fastest, 0);
}

// The VBS contribution with ties: every campaign whose solved time ties with
// the virtual best run's (at most the resolution, or 1 % of the larger,
// apart) is credited; an untimed best credits its own campaign alone; a
// wrong or unsolved run nothing.
TEST(ReportRanking, TiedRunsAreAllFastest) {
    const struct Case {
        double resolution;
        std::vector<int> fastest;  // A, B, C, VBS
    } cases[] = {
        {0.05, {4, 3, 1, 5}},
        {0.0, {4, 1, 1, 5}},   // only 1 %: i2's 0.03 s and i3's 0.05 s are apart
        {0.3, {4, 4, 1, 5}},   // i4's 0.3 s as well
    };
    for (const Case& c : cases) {
        Report report;
        report.scoring.resolution = c.resolution;
        report.campaigns = {
            campaign("A", {run("i1", Status::Sat, 1.0), run("i2", Status::Sat, 2.0), run("i3", Status::Sat, 0.5),
                           run("i4", Status::Sat, 1.0), run("i5", Status::Unknown, 3.0)}),
            // i1 equal, i2 0.03 s and i3 0.05 s slower, i4 0.3 s slower, i5 unsolved
            campaign("B", {run("i1", Status::Sat, 1.0), run("i2", Status::Sat, 2.03), run("i3", Status::Sat, 0.55),
                           run("i4", Status::Sat, 1.3), run("i5", Status::Unknown, 3.0)}),
            // i1 50 % slower, and the one solver of i5, without a time
            campaign("C", {run("i1", Status::Sat, 1.5), run("i5", Status::Sat, std::nullopt)}),
        };
        rank(report, 10.0, 0);
        const std::vector<int> got = {report.summary[0].fastest, report.summary[1].fastest, report.summary[2].fastest,
                                      report.summary[3].fastest};
        EXPECT_EQ(got, c.fastest) << c.resolution;
    }
}

// Where one campaign has a mean PAR-2, one without has no rank (0), no rank
// interval, and says why; it comes after the ranked. Where none has one, the
// order by solved ranks them all.
TEST(ReportRanking, UnscoredCampaignsAreUnranked) {
    const struct Case {
        const char* what;
        Clock clock;
        std::optional<double> untimedTime, limitOfB;
        std::vector<std::string> ranks;  // in rank order: label, rank, reason
    } cases[] = {
        {"untimed", Clock::Cpu, std::nullopt, 10.0, {"A 1 ", "B 0 2 solved runs state no time"}},
        {"untimed on the wall clock", Clock::Wall, std::nullopt, 10.0, {"A 1 ", "B 0 2 solved runs state no wall time"}},
        {"no limit", Clock::Cpu, 1.0, std::nullopt, {"A 1 ", "B 0 no time limit"}},
    };
    for (const Case& c : cases) {
        Report report;
        report.clock = c.clock;
        std::vector<::Run> a = {run("i1", Status::Sat, 5.0), run("i2", Status::Unknown, 10.0)};
        std::vector<::Run> b = {run("i1", Status::Sat, c.untimedTime), run("i2", Status::Sat, c.untimedTime)};
        for (::Run& r : a) r.wall = r.time;
        for (::Run& r : b) r.wall = r.time;
        a[0].printedLimit = 10.0;
        if (c.limitOfB) b[0].printedLimit = *c.limitOfB;
        report.campaigns = {campaign("A", a), campaign("B", b)};
        rank(report, std::nullopt, 50);
        std::vector<std::string> got;
        for (const RankingRow& row : report.ranking) {
            got.push_back(report.campaigns[row.campaign].label + " " + std::to_string(row.rank) + " " + row.unranked);
            if (row.rank == 0) {
                EXPECT_FALSE(row.rankLow || row.rankHigh || row.firstShare) << c.what;
            }
        }
        EXPECT_EQ(got, c.ranks) << c.what;
    }
}

// The bootstrap's memory: 48 bytes per resample and campaign and 8 per
// resample. Past the bound a default number of resamples is lowered to what
// fits; resamples asked for are left to the caller to refuse.
TEST(ReportRanking, TheBootstrapsMemoryIsBounded) {
    EXPECT_EQ(bootstrapBytes(3, 10), 10.0 * (3 * 48 + 8));
    EXPECT_EQ(resamplesWithin(3, 1520), 10u);
    EXPECT_EQ(resamplesWithin(3, 1519), 9u);
    EXPECT_EQ(resamplesWithin(1000, kBootstrapMemory), 22365u);
    const std::vector<std::pair<std::size_t, std::string>> texts = {
        {10000, ""},
        {22365, ""},
        {22366, "22366 would take 1.01 GiB of memory, more than the bootstrap's 1 GiB"},
        {1000000, "1000000 would take 44.72 GiB of memory, more than the bootstrap's 1 GiB"},
    };
    for (const auto& [resamples, text] : texts) EXPECT_EQ(bootstrapOverBound(1000, resamples), text) << resamples;
    EXPECT_EQ(bootstrapOverBound(3, 11, 1520), "11 would take 1.64 KiB of memory, more than the bootstrap's 1.48 KiB");
    EXPECT_EQ(bootstrapOverBound(3, 100, 100), "100 would take 14.85 KiB of memory, more than the bootstrap's 100 bytes");

    Report report;
    for (const char* label : {"a", "b", "c"})
        report.campaigns.push_back(campaign(label, {run("p", Status::Sat, 1.0), run("q", Status::Unknown, 2.0)}));
    std::vector<std::string> warnings;
    judgeCampaigns(report, 10.0, &warnings);
    tally(report, warnings);
    struct Case {
        bool fewerWhenHuge;
        std::size_t bound, resamples;
    };
    for (const auto& [fewer, bound, drawn] :
         {Case{true, 1520, 10}, Case{true, 1519, 9}, Case{true, 100, 0}, Case{false, 100, 50}, Case{true, kBootstrapMemory, 50}}) {
        RankingSettings settings{50, 5, 2, fewer, bound};
        EXPECT_EQ(rankCampaigns(report, settings), drawn) << bound;
        ASSERT_EQ(report.ranking.size(), 3u);
        // No resample, no interval.
        EXPECT_EQ(report.ranking[0].solvedRange.has_value(), drawn > 0) << bound;
    }
}

// Repeated runs: an instance counts as solved in the share of its replicates
// that solved it. Without a limit the order is by solved: the campaign whose
// one run solves p outranks the one whose three seeds solve p and q once each
// (two instances solved by some seed, but 2/3 of one on average).
TEST(ReportRanking, ReplicatesCountAsSolvedInTheirShare) {
    Report report;
    report.replicates = true;
    std::vector<::Run> seeds;
    for (int seed = 0; seed < 3; ++seed) {
        seeds.push_back(run("p", seed == 0 ? std::optional(Status::Sat) : Status::Unknown, 1.0));
        seeds.push_back(run("q", seed == 1 ? std::optional(Status::Unsat) : Status::Unknown, 1.0));
    }
    report.campaigns = {
        campaign("seeds", seeds),
        campaign("steady", {run("p", Status::Sat, 1.0), run("q", Status::Unknown, 1.0)}),
    };
    rank(report, std::nullopt);
    ASSERT_EQ(report.ranking.size(), 2u);
    EXPECT_EQ(report.campaigns[report.ranking[0].campaign].label, "steady");
    EXPECT_EQ(report.campaigns[report.ranking[1].campaign].label, "seeds");
    EXPECT_EQ(report.ranking[1].solved, 2);  // solved by some seed, as summary.csv's solved column counts
}
