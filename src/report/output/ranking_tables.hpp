// ranking.csv and pairs.csv: the campaigns in rank order with their intervals
// and tests against the best, and every pair of campaigns compared.
#pragma once

#include <string>

#include "report.hpp"

// A p-value as the tables write it: the shortest text that reads back as the same double.
std::string formatP(double value);

std::string rankingCsv(const Report& report);
std::string pairsCsv(const Report& report);
