// ranking.csv and pairs.csv, from the ranking scoring/ranking.cpp fills,
// written from their column lists (table_columns.cpp).
#include "ranking_tables.hpp"

#include "table_columns.hpp"

std::string rankingCsv(const Report& report) { return csvTable(rankingColumns(), report, report.ranking); }

std::string pairsCsv(const Report& report) { return csvTable(pairColumns(), report, report.pairs); }
