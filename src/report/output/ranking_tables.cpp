// ranking.csv and pairs.csv, from the ranking scoring/ranking.cpp fills; times
// and shares in the tables' number form, p-values in full.
#include "ranking_tables.hpp"

#include <charconv>
#include <cmath>
#include <optional>

#include "csv.hpp"
#include "output.hpp"
#include "text.hpp"

// Builds the text of two CSV tables from a finished report: one row per ranked campaign, and one
// row per compared pair. A row grows from left to right: its first value goes in bare, and each
// later one comes through a helper that puts the comma in front, so the order of the calls has to
// match the order of names in the header. A missing value still gets its comma and leaves the cell
// empty. A p-value that is NaN or infinite is written as an empty cell too.
std::string formatP(double value) {
    return std::isfinite(value) ? shortestDigits(value) : "";
}

namespace {

// The comma comes before the text, so a row's first value must be assigned directly and not passed
// through here.
void cell(std::string& row, const std::string& text) { (row += ',') += text; }
void count(std::string& row, const std::optional<int>& value) { cell(row, value ? std::to_string(*value) : ""); }
void pValue(std::string& row, const std::optional<double>& value) { cell(row, value ? formatP(*value) : ""); }
// Fills two columns, low then high. Without an interval both are still written, empty, so that the
// columns after them keep their places.
void range(std::string& row, const std::optional<Interval>& value) {
    numberCell(row, value ? std::optional<double>(value->low) : std::nullopt);
    numberCell(row, value ? std::optional<double>(value->high) : std::nullopt);
}
std::string label(const Report& report, std::size_t c) { return csvText(shownText(report.campaigns[c].label)); }

}  // namespace

std::string rankingCsv(const Report& report) {
    const std::string par = parColumn(report.scoring);
    std::string out = "rank,campaign,solved,solved_low,solved_high," + par + "_mean_s," + par + "_low_s," + par +
                      "_high_s,rank_low,rank_high,first_share,diff_s,diff_low_s,diff_high_s,wilcoxon_p,mcnemar_p,"
                      "distinguishable,sat_solved,sat_" + par + "_mean_s,unsat_solved,unsat_" + par + "_mean_s,certified" +
                      replicateHeader(report) + "\n";
    for (const RankingRow& ranked : report.ranking) {
        // A rank of 0 marks an unranked campaign: its row starts with an empty cell, and the next
        // comma follows at once.
        std::string row = ranked.rank > 0 ? std::to_string(ranked.rank) : "";
        cell(row, label(report, ranked.campaign));
        count(row, ranked.solved);
        range(row, ranked.solvedRange);
        numberCell(row, ranked.par2Mean);
        range(row, ranked.par2Range);
        count(row, ranked.rankLow);
        count(row, ranked.rankHigh);
        numberCell(row, ranked.firstShare);
        numberCell(row, ranked.diff);
        range(row, ranked.diffRange);
        pValue(row, ranked.wilcoxonP);
        pValue(row, ranked.mcnemarP);
        // Three outcomes: yes, no, or an empty cell where the question was not answered.
        cell(row, ranked.distinguishable ? (*ranked.distinguishable ? "yes" : "no") : "");
        count(row, ranked.satSolved);
        numberCell(row, ranked.satPar2Mean);
        count(row, ranked.unsatSolved);
        numberCell(row, ranked.unsatPar2Mean);
        count(row, ranked.campaign < report.summary.size() ? std::optional<int>(report.summary[ranked.campaign].certified)
                                                           : std::nullopt);
        replicateCells(row, report, report.summary[ranked.campaign]);
        out += row + '\n';
    }
    return out;
}

std::string pairsCsv(const Report& report) {
    std::string out = "a,b,both,only_a,only_b,a_faster,b_faster,wilcoxon_p\n";
    for (const PairRow& pair : report.pairs) {
        // The first label is csvText's result used bare, since no comma may stand before column a.
        std::string row = label(report, pair.a);
        cell(row, label(report, pair.b));
        for (const int value : {pair.both, pair.onlyA, pair.onlyB, pair.aFaster, pair.bFaster}) count(row, value);
        pValue(row, pair.wilcoxonP);
        out += row + '\n';
    }
    return out;
}
