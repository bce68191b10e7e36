// The tables' column lists. A column's place in its list is its place in the
// CSV table and in the page's data alike; a column in only one of them has
// the other's name empty.
#include "table_columns.hpp"

#include <algorithm>
#include <array>

#include "replicates.hpp"
#include "rules.hpp"

namespace {

using S = SummaryRow;
using Stat = Column<SummaryRow>;

// With --replicates, a row's replicates and its solved counts per replicate:
// their mean, sample standard deviation, least and most; none for the VBS.
bool withReplicates(const Report& report) { return report.replicates; }
// Computes the row's replicate figures afresh on each call and lets the function passed in pick
// one of them. A row for which replicateSolved gives nothing yields an empty value, so the pickers
// below never have to deal with a missing set.
Value replicatesOf(const S& r, Value (*of)(const ReplicateSolved&)) {
    const std::optional<ReplicateSolved> solved = replicateSolved(r);
    return solved ? of(*solved) : noValue(Value::Kind::Whole);
}
// This and the four functions after it are the pickers handed to replicatesOf. Both the summary
// and the ranking list use them, so a change to one shows in both tables.
Value replicateCount(const ReplicateSolved& s) { return wholeValue(s.replicates); }
Value replicateMean(const ReplicateSolved& s) { return numberValue(s.mean); }
Value replicateSd(const ReplicateSolved& s) { return numberValue(s.sd); }
Value replicateMin(const ReplicateSolved& s) { return wholeValue(s.min); }
Value replicateMax(const ReplicateSolved& s) { return wholeValue(s.max); }

// par2 and solvedTime stand after the counts in the page's data and before
// unique in summary.csv, which both had before this list: a row in each place.
constexpr Stat kSummary[] = {
    {"campaign", "", [](const Report&, const S& r) { return textValue(r.campaign); }},
    {"instances", "instances", [](const Report&, const S& r) { return wholeValue(r.instances); }},
    {"solved", "solved", [](const Report&, const S& r) { return wholeValue(r.solved); }},
    {"sat", "sat", [](const Report&, const S& r) { return wholeValue(r.sat); }},
    {"unsat", "unsat", [](const Report&, const S& r) { return wholeValue(r.unsat); }},
    {"unknown", "unknown", [](const Report&, const S& r) { return wholeValue(r.unknown); }},
    {"timeout", "timeout", [](const Report&, const S& r) { return wholeValue(r.timeout); }},
    {"memout", "memout", [](const Report&, const S& r) { return wholeValue(r.memout); }},
    {"error", "error", [](const Report&, const S& r) { return wholeValue(r.error); }},
    {"missing", "missing", [](const Report&, const S& r) { return wholeValue(r.missing); }},
    {"", "untimed", [](const Report&, const S& r) { return wholeValue(r.untimed); }},
    {"par2_s", "", [](const Report&, const S& r) { return numberValue(r.par2); }},
    {"solved_time_s", "", [](const Report&, const S& r) { return numberValue(r.solvedTime); }},
    {"unique", "unique", [](const Report&, const S& r) { return wholeValue(r.unique); }},
    {"disagreements", "disagreements", [](const Report&, const S& r) { return wholeValue(r.disagreements); }},
    {"wrong", "wrong", [](const Report&, const S& r) { return wholeValue(r.wrong); }},
    {"certified", "certified", [](const Report& report, const S& r) {
         // Without certifying, the cell is empty and not 0, which would read as a count that was
         // made and found nothing.
         return report.certifying ? wholeValue(r.certified) : noValue(Value::Kind::Whole);
     }},
    {"replicates", "", [](const Report&, const S& r) { return replicatesOf(r, replicateCount); }, withReplicates},
    {"solved_mean", "", [](const Report&, const S& r) { return replicatesOf(r, replicateMean); }, withReplicates},
    {"solved_sd", "", [](const Report&, const S& r) { return replicatesOf(r, replicateSd); }, withReplicates},
    {"solved_min", "", [](const Report&, const S& r) { return replicatesOf(r, replicateMin); }, withReplicates},
    {"solved_max", "", [](const Report&, const S& r) { return replicatesOf(r, replicateMax); }, withReplicates},
    {"", "fastest", [](const Report&, const S& r) { return wholeValue(r.fastest); }},
    {"", "par2", [](const Report&, const S& r) { return numberValue(r.par2); }},
    {"", "par2Mean", [](const Report&, const S& r) { return numberValue(meanPar2(r)); }},
    {"", "solvedTime", [](const Report&, const S& r) { return numberValue(r.solvedTime); }},
};

using R = RankingRow;
using Ranked = Column<RankingRow>;

// The view points into the report, so it must not outlive it. The index is not checked: it has to
// be below the number of campaigns.
std::string_view label(const Report& report, std::size_t campaign) { return report.campaigns[campaign].label; }

// The summary's row of a ranked campaign; none where the report has no summary of it.
const SummaryRow* summaryOf(const Report& report, const R& r) {
    // One index serves both vectors: campaign number c is also row c of the summary. The pointer
    // goes into report.summary and holds only while that vector is left unchanged. Callers must
    // test it for null.
    return r.campaign < report.summary.size() ? &report.summary[r.campaign] : nullptr;
}
// Needs both a summary row and a certifying report. If either is absent the value is empty, so a
// reader can tell a count of zero from no count at all.
Value certifiedOf(const Report& report, const R& r) {
    const SummaryRow* row = summaryOf(report, r);
    return row && report.certifying ? wholeValue(row->certified) : noValue(Value::Kind::Whole);
}
// The ranking row holds no replicate figures of its own. They are reached through the campaign's
// summary row and the overload above, which makes the ranking's numbers agree with the summary's
// for the same campaign. There are two ways to an empty value: no summary row, or a row without
// replicates.
Value replicatesOf(const Report& report, const R& r, Value (*of)(const ReplicateSolved&)) {
    const SummaryRow* row = summaryOf(report, r);
    return row ? replicatesOf(*row, of) : noValue(Value::Kind::Whole);
}

// An entry such as solved_low,solved_high holds two CSV names in one string but a single name for
// the page: its one range value stands for two cells in the table and one item in the page's data.
// Two such names must therefore stay together, low before high, in the order of the range. The
// replicate columns carry withReplicates, which ties them to reports made with replicates, while a
// column such as certified stays in the list and gives empty values instead.
constexpr Ranked kRanking[] = {
    {"", "c", [](const Report&, const R& r) { return wholeValue(static_cast<long long>(r.campaign)); }},
    // An unranked campaign (no score where others have one) has no rank.
    {"rank", "rank", [](const Report&, const R& r) { return r.rank > 0 ? wholeValue(r.rank) : noValue(Value::Kind::Whole); }},
    {"campaign", "", [](const Report& report, const R& r) { return textValue(label(report, r.campaign)); }},
    {"solved", "solved", [](const Report&, const R& r) { return wholeValue(r.solved); }},
    {"solved_low,solved_high", "solvedRange", [](const Report&, const R& r) { return rangeValue(r.solvedRange); }},
    {"par2_mean_s", "par2Mean", [](const Report&, const R& r) { return numberValue(r.par2Mean); }},
    {"par2_low_s,par2_high_s", "par2Range", [](const Report&, const R& r) { return rangeValue(r.par2Range); }},
    {"rank_low", "rankLow", [](const Report&, const R& r) { return wholeValue(r.rankLow); }},
    // Why an unranked campaign has no rank, for the page's tooltip.
    {"", "unranked", [](const Report&, const R& r) { return r.rank > 0 ? noValue(Value::Kind::Text) : textValue(r.unranked); }},
    {"rank_high", "rankHigh", [](const Report&, const R& r) { return wholeValue(r.rankHigh); }},
    {"first_share", "firstShare", [](const Report&, const R& r) { return numberValue(r.firstShare); }},
    {"diff_s", "diff", [](const Report&, const R& r) { return numberValue(r.diff); }},
    {"diff_low_s,diff_high_s", "diffRange", [](const Report&, const R& r) { return rangeValue(r.diffRange); }},
    {"wilcoxon_p", "wilcoxonP", [](const Report&, const R& r) { return pValue(r.wilcoxonP); }},
    {"mcnemar_p", "mcnemarP", [](const Report&, const R& r) { return pValue(r.mcnemarP); }},
    {"distinguishable", "distinguishable", [](const Report&, const R& r) { return flagValue(r.distinguishable); }},
    {"sat_solved", "", [](const Report&, const R& r) { return wholeValue(r.satSolved); }},
    {"sat_par2_mean_s", "", [](const Report&, const R& r) { return numberValue(r.satPar2Mean); }},
    {"unsat_solved", "", [](const Report&, const R& r) { return wholeValue(r.unsatSolved); }},
    {"unsat_par2_mean_s", "", [](const Report&, const R& r) { return numberValue(r.unsatPar2Mean); }},
    {"certified", "", [](const Report& report, const R& r) { return certifiedOf(report, r); }},
    {"replicates", "", [](const Report& report, const R& r) { return replicatesOf(report, r, replicateCount); },
     withReplicates},
    {"solved_mean", "", [](const Report& report, const R& r) { return replicatesOf(report, r, replicateMean); },
     withReplicates},
    {"solved_sd", "", [](const Report& report, const R& r) { return replicatesOf(report, r, replicateSd); },
     withReplicates},
    {"solved_min", "", [](const Report& report, const R& r) { return replicatesOf(report, r, replicateMin); },
     withReplicates},
    {"solved_max", "", [](const Report& report, const R& r) { return replicatesOf(report, r, replicateMax); },
     withReplicates},
};

using P = PairRow;
using Paired = Column<PairRow>;

// The page's data names the campaigns by index, pairs.csv by label.
constexpr Paired kPairs[] = {
    {"", "a", [](const Report&, const P& r) { return wholeValue(static_cast<long long>(r.a)); }},
    {"a", "", [](const Report& report, const P& r) { return textValue(label(report, r.a)); }},
    {"", "b", [](const Report&, const P& r) { return wholeValue(static_cast<long long>(r.b)); }},
    {"b", "", [](const Report& report, const P& r) { return textValue(label(report, r.b)); }},
    {"both", "both", [](const Report&, const P& r) { return wholeValue(r.both); }},
    {"only_a", "onlyA", [](const Report&, const P& r) { return wholeValue(r.onlyA); }},
    {"only_b", "onlyB", [](const Report&, const P& r) { return wholeValue(r.onlyB); }},
    {"a_faster", "aFaster", [](const Report&, const P& r) { return wholeValue(r.aFaster); }},
    {"b_faster", "bFaster", [](const Report&, const P& r) { return wholeValue(r.bFaster); }},
    {"wilcoxon_p", "wilcoxonP", [](const Report&, const P& r) { return pValue(r.wilcoxonP); }},
};

using G = RegressionRow;
using Changed = Column<RegressionRow>;

// An absent status becomes an empty value of the text kind, the same kind as a status that is
// present, so a column holds one kind throughout. Used for the regressions' before and after and
// for the instances' expected and certified answers.
Value statusValue(const std::optional<Status>& status) {
    return status ? textValue(statusName(*status)) : noValue(Value::Kind::Text);
}

// Every page name here is empty, so by this list's rule the columns belong to the CSV table alone.
// A run that is missing on one side has no status there, and statusValue leaves that cell empty.
constexpr Changed kRegressions[] = {
    {"campaign", "", [](const Report& report, const G& r) { return textValue(label(report, r.campaign)); }},
    {"instance", "", [](const Report&, const G& r) { return textValue(r.instance); }},
    {"before", "", [](const Report&, const G& r) { return statusValue(r.before); }},
    {"after", "", [](const Report&, const G& r) { return statusValue(r.after); }},
    {"before_s", "", [](const Report&, const G& r) { return numberValue(r.beforeTime); }},
    {"after_s", "", [](const Report&, const G& r) { return numberValue(r.afterTime); }},
    {"change", "", [](const Report&, const G& r) { return textValue(r.change); }},
};

using I = CheckedInstance;
using Checked = Column<CheckedInstance>;

// Counts that may be unknown: a formula that was not read has no number of variables or clauses,
// and its cell stays empty, while a formula with 0 clauses shows 0.
Value longValue(const std::optional<long long>& value) {
    return value ? wholeValue(*value) : noValue(Value::Kind::Whole);
}

// Each row is drawn from two sources, the report's instance and the check of its formula. The
// cells follow both pointers without testing them, so whoever builds a CheckedInstance must set
// both, with an empty check where there is nothing to tell.
constexpr Checked kInstances[] = {
    {"instance", "", [](const Report&, const I& r) { return textValue(r.row->instance); }},
    {"hash", "", [](const Report&, const I& r) { return textValue(r.check->hash); }},
    {"variables", "", [](const Report&, const I& r) { return longValue(r.check->variables); }},
    {"clauses", "", [](const Report&, const I& r) { return longValue(r.check->clauses); }},
    {"family", "", [](const Report&, const I& r) { return textValue(r.row->family); }},
    {"expected", "", [](const Report&, const I& r) { return statusValue(r.check->expected); }},
    {"formula", "", [](const Report&, const I& r) { return textValue(r.check->formula); }},
    {"problem", "", [](const Report&, const I& r) { return textValue(r.check->problem); }},
    // The answer some run's checked certificate backs: its verified proof, or its verified model.
    {"certified", "", [](const Report&, const I& r) { return statusValue(r.row->certified); }},
};

}  // namespace

// The list is a constant of the program, so the span stays valid for as long as the program runs.
// The same holds for the other lists given out below.
std::span<const Column<SummaryRow>> summaryColumns() { return kSummary; }

// Gives out a leading part of kSummary and no list of its own, so the two tables cannot drift
// apart. A column added to kSummary before solved_time_s therefore appears among the family
// columns as well, and one added after it does not.
std::span<const Column<SummaryRow>> familyColumns() {
    // Searches by CSV name, and that name has to stay in kSummary: if it were renamed there, the
    // search would stop at the end of the array and the length worked out below would go past it.
    const auto last = std::ranges::find(kSummary, std::string_view("solved_time_s"), &Stat::csv);
    // The 1 keeps the found column itself. With solved_time_s at index 12, counted from 0, the
    // span holds the first 13 entries, among them untimed, which has a page name but no CSV name.
    return std::span<const Stat>(kSummary).first(static_cast<std::size_t>(last - std::begin(kSummary)) + 1);
}

// Holds the columns for every kind of report. Which of them apply to a given one, such as those
// for replicates, is settled by whoever writes the table from the list.
std::span<const Column<RankingRow>> rankingColumns() { return kRanking; }

// Each campaign of a pair has two entries, an index for the page and a label for the CSV table, so
// the number of entries is larger than the number of columns in either output.
std::span<const Column<PairRow>> pairColumns() { return kPairs; }

std::span<const Column<RegressionRow>> regressionColumns() { return kRegressions; }

std::span<const Column<CheckedInstance>> instanceColumns() { return kInstances; }
