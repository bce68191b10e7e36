// Every table's column list, one row per column (columns.hpp): summary.csv
// and families.csv, ranking.csv and pairs.csv, regressions.csv and
// instances.csv, and the page's data of the same rows, are all written from
// these lists and their headers made from them.
#pragma once

#include <span>

#include "columns.hpp"

// summary.csv's columns and the page's summary rows (a campaign's, then VBS).
std::span<const Column<SummaryRow>> summaryColumns();
// families.csv's after its family: summary.csv's up to its times.
std::span<const Column<SummaryRow>> familyColumns();
// ranking.csv's columns and the page's ranking rows.
std::span<const Column<RankingRow>> rankingColumns();
// pairs.csv's columns and the page's pairs (arrays in the columns' order).
std::span<const Column<PairRow>> pairColumns();
// regressions.csv's columns.
std::span<const Column<RegressionRow>> regressionColumns();
// An instance with what its formula and the metadata tell (an empty check where nothing was read).
struct CheckedInstance {
    const InstanceRow* row;
    const InstanceCheck* check;
};
// instances.csv's columns.
std::span<const Column<CheckedInstance>> instanceColumns();
