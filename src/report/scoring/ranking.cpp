// The ranking: per-instance PAR-2 scores made once per campaign, the point
// order, the paired bootstrap over the same resamples for every campaign, and
// the tests against the best, the pairs, the families' winners and the VBS contributions.
#include "ranking.hpp"

#include <algorithm>
#include <map>
#include <numeric>
#include <string_view>

#include "statistics.hpp"

namespace {

// What the order looks at: the mean PAR-2 when there is one, then solved.
struct Standing {
    std::optional<double> mean;
    double solved = 0;
};

bool before(const Standing& a, std::size_t ai, const Standing& b, std::size_t bi) {
    if (a.mean.has_value() != b.mean.has_value()) return a.mean.has_value();
    if (a.mean && *a.mean != *b.mean) return *a.mean < *b.mean;
    if (a.solved != b.solved) return a.solved > b.solved;
    return ai < bi;
}

Standing standing(const SummaryRow& row) { return {meanPar2(row), static_cast<double>(row.solved)}; }

// Indices 0 .. standings.size()-1 in rank order.
std::vector<std::size_t> order(const std::vector<Standing>& standings) {
    std::vector<std::size_t> ranked(standings.size());
    std::iota(ranked.begin(), ranked.end(), std::size_t{0});
    std::sort(ranked.begin(), ranked.end(), [&standings](std::size_t a, std::size_t b) {
        return before(standings[a], a, standings[b], b);
    });
    return ranked;
}

std::size_t campaignIndex(const Report& report, const Run& run) {
    return static_cast<std::size_t>(&campaignOf(report, run) - report.campaigns.data());
}

// The instance's answer where it is known: the check's expected result (a
// verified model or the metadata), else an answer some campaign gave right
// that no run contradicts and none disproves.
std::optional<Status> knownAnswer(const Report& report, const InstanceRow& instance) {
    if (report.checked) {
        const auto at = report.checks.find(instance.instance);
        if (at != report.checks.end() && at->second.expected) return at->second.expected;
    }
    bool sat = false, unsat = false, right = false;
    std::optional<Status> given;
    for (const Run* run : instance.byCampaign) {
        if (!run) continue;
        const std::optional<Status> claim = run->claim();
        sat = sat || claim == Status::Sat;
        unsat = unsat || claim == Status::Unsat;
        if (claim && run->check == Run::Check::Wrong) return std::nullopt;
        if (solvedRight(*run)) {
            right = true;
            given = run->status;
        }
    }
    if (!right || (sat && unsat)) return std::nullopt;
    return given;
}

// 95 % percentile interval of the resampled values.
Interval interval(std::vector<double>& values) {
    const double low = quantile(values, 0.025);
    const double high = quantile(values, 0.975);
    return {low, high};
}

struct ClassScore {
    int solved = 0;
    std::optional<double> mean;
};

ClassScore classScore(const Report& report, std::size_t c, const std::optional<std::vector<double>>& scores,
                      const std::vector<std::optional<Status>>& known, Status status) {
    ClassScore score;
    double sum = 0;
    std::size_t instances = 0;
    for (std::size_t i = 0; i < known.size(); ++i) {
        if (known[i] != status) continue;
        ++instances;
        const Run* run = report.instances[i].byCampaign[c];
        if (run && solvedRight(*run)) ++score.solved;
        if (scores) sum += (*scores)[i];
    }
    if (scores && instances > 0) score.mean = sum / static_cast<double>(instances);
    return score;
}

void fillPairs(Report& report, const std::vector<std::optional<std::vector<double>>>& scores) {
    const std::size_t campaigns = report.campaigns.size();
    report.pairs.clear();
    for (std::size_t a = 0; a < campaigns; ++a)
        for (std::size_t b = a + 1; b < campaigns; ++b) {
            PairRow pair;
            pair.a = a;
            pair.b = b;
            for (const InstanceRow& instance : report.instances) {
                const Run* ra = instance.byCampaign[a];
                const Run* rb = instance.byCampaign[b];
                const bool sa = ra && solvedRight(*ra), sb = rb && solvedRight(*rb);
                pair.both += sa && sb;
                pair.onlyA += sa && !sb;
                pair.onlyB += sb && !sa;
                if (!(sa && sb) || !ra->time || !rb->time) continue;
                // Faster by more than a tenth of the slower time and more than 0.1 s: noise apart.
                const double ta = *ra->time, tb = *rb->time;
                pair.aFaster += tb - ta > 0.1 && tb - ta > 0.1 * tb;
                pair.bFaster += ta - tb > 0.1 && ta - tb > 0.1 * ta;
            }
            if (scores[a] && scores[b]) pair.wilcoxonP = wilcoxonP(*scores[a], *scores[b]);
            report.pairs.push_back(pair);
        }
}

void fillFamilies(Report& report) {
    const std::size_t campaigns = report.campaigns.size();
    for (FamilyRow& family : report.families) {
        std::vector<Standing> standings;
        bool anySolved = false;
        for (std::size_t c = 0; c < campaigns; ++c) {
            standings.push_back(standing(family.rows[c]));
            anySolved = anySolved || family.rows[c].solved > 0;
        }
        // A family no campaign solves has no winner, only a tie.
        family.winner = anySolved && campaigns > 0 ? std::optional<std::size_t>(order(standings).front()) : std::nullopt;
    }
}

// Each campaign's VBS contribution, overall and per family; the VBS row counts every instance it solves.
void fillFastest(Report& report) {
    const std::size_t campaigns = report.campaigns.size();
    std::map<std::string_view, FamilyRow*> families;
    for (FamilyRow& family : report.families) families[family.family] = &family;
    for (SummaryRow& row : report.summary) row.fastest = 0;
    for (FamilyRow& family : report.families)
        for (SummaryRow& row : family.rows) row.fastest = 0;
    for (const InstanceRow& instance : report.instances) {
        if (!instance.best) continue;
        const std::size_t c = campaignIndex(report, *instance.best);
        if (c >= campaigns) continue;
        ++report.summary[c].fastest;
        ++report.summary[campaigns].fastest;
        const auto at = families.find(instance.family.str());
        if (at == families.end()) continue;
        ++at->second->rows[c].fastest;
        ++at->second->rows[campaigns].fastest;
    }
}

}  // namespace

std::optional<std::vector<double>> par2Scores(const Report& report, std::size_t c) {
    if (!report.summary[c].par2) return std::nullopt;
    const std::optional<double> limit = report.campaigns[c].limit;
    std::vector<double> scores;
    scores.reserve(report.instances.size());
    for (const InstanceRow& instance : report.instances) {
        const Run* run = instance.byCampaign[c];
        scores.push_back(run && solvedRight(*run) ? run->time.value_or(0.0) : 2 * *limit);
    }
    return scores;
}

bool rankedBefore(const SummaryRow& a, std::size_t ai, const SummaryRow& b, std::size_t bi) {
    return before(standing(a), ai, standing(b), bi);
}

void rankCampaigns(Report& report, const RankingSettings& settings) {
    const std::size_t campaigns = report.campaigns.size();
    const std::size_t n = report.instances.size();
    report.ranking.clear();
    fillFastest(report);
    fillFamilies(report);
    std::vector<std::optional<std::vector<double>>> scores;
    std::vector<std::vector<double>> solvedFlags(campaigns);
    for (std::size_t c = 0; c < campaigns; ++c) {
        scores.push_back(par2Scores(report, c));
        solvedFlags[c].reserve(n);
        for (const InstanceRow& instance : report.instances) {
            const Run* run = instance.byCampaign[c];
            solvedFlags[c].push_back(run && solvedRight(*run) ? 1.0 : 0.0);
        }
    }
    fillPairs(report, scores);
    if (campaigns == 0) return;

    std::vector<Standing> points;
    for (std::size_t c = 0; c < campaigns; ++c) points.push_back(standing(report.summary[c]));
    const std::vector<std::size_t> ranked = order(points);
    const std::size_t best = ranked.front();

    std::vector<std::optional<Status>> known;
    known.reserve(n);
    for (const InstanceRow& instance : report.instances) known.push_back(knownAnswer(report, instance));

    // The bootstrap: one row of values per campaign's scores (where it has them), then one of its solved flags.
    const std::size_t resamples = n == 0 ? 0 : settings.resamples;
    std::vector<std::vector<double>> rows;
    std::vector<std::optional<std::size_t>> scoreRow(campaigns);
    for (std::size_t c = 0; c < campaigns; ++c)
        if (scores[c]) {
            scoreRow[c] = rows.size();
            rows.push_back(*scores[c]);
        }
    const std::size_t firstSolvedRow = rows.size();
    for (std::size_t c = 0; c < campaigns; ++c) rows.push_back(solvedFlags[c]);
    const std::vector<double> sums = bootstrapSums(rows, resamples, settings.seed, settings.threads);

    std::vector<std::vector<double>> means(campaigns), solvedDrawn(campaigns), ranks(campaigns), diffs(campaigns);
    std::vector<std::size_t> firsts(campaigns, 0);
    std::vector<Standing> drawn(campaigns);
    const double size = static_cast<double>(n);
    for (std::size_t r = 0; r < resamples; ++r) {
        const double* sum = &sums[r * rows.size()];
        for (std::size_t c = 0; c < campaigns; ++c) {
            drawn[c].mean = scoreRow[c] ? std::optional<double>(sum[*scoreRow[c]] / size) : std::nullopt;
            drawn[c].solved = sum[firstSolvedRow + c];
            solvedDrawn[c].push_back(drawn[c].solved);
            if (drawn[c].mean) means[c].push_back(*drawn[c].mean);
        }
        for (std::size_t c = 0; c < campaigns; ++c)
            if (drawn[c].mean && drawn[best].mean) diffs[c].push_back(*drawn[c].mean - *drawn[best].mean);
        const std::vector<std::size_t> place = order(drawn);
        ++firsts[place.front()];
        for (std::size_t at = 0; at < campaigns; ++at) ranks[place[at]].push_back(static_cast<double>(at + 1));
    }

    for (std::size_t at = 0; at < campaigns; ++at) {
        const std::size_t c = ranked[at];
        const SummaryRow& summary = report.summary[c];
        RankingRow row;
        row.campaign = c;
        row.rank = static_cast<int>(at + 1);
        row.solved = summary.solved;
        row.par2Mean = meanPar2(summary);
        if (resamples > 0) {
            const Interval solvedRange = interval(solvedDrawn[c]);
            row.solvedRange = solvedRange;
            const Interval rankRange = interval(ranks[c]);
            row.rankLow = static_cast<int>(rankRange.low);
            row.rankHigh = static_cast<int>(rankRange.high);
            row.firstShare = static_cast<double>(firsts[c]) / static_cast<double>(resamples);
            if (row.par2Mean && !means[c].empty()) row.par2Range = interval(means[c]);
        }
        if (row.par2Mean && points[best].mean) {
            row.diff = c == best ? 0.0 : *row.par2Mean - *points[best].mean;
            if (!diffs[c].empty()) row.diffRange = interval(diffs[c]);
            if (c != best) {
                row.wilcoxonP = wilcoxonP(*scores[c], *scores[best]);
                if (row.diffRange) row.distinguishable = !(row.diffRange->low <= 0 && 0 <= row.diffRange->high);
            }
        }
        if (c != best) {
            long long onlyThis = 0, onlyBest = 0;
            for (std::size_t i = 0; i < n; ++i) {
                onlyThis += solvedFlags[c][i] > solvedFlags[best][i];
                onlyBest += solvedFlags[best][i] > solvedFlags[c][i];
            }
            row.mcnemarP = mcnemarP(onlyThis, onlyBest);
        }
        const ClassScore sat = classScore(report, c, scores[c], known, Status::Sat);
        const ClassScore unsat = classScore(report, c, scores[c], known, Status::Unsat);
        row.satSolved = sat.solved;
        row.satPar2Mean = sat.mean;
        row.unsatSolved = unsat.solved;
        row.unsatPar2Mean = unsat.mean;
        report.ranking.push_back(row);
    }
}
