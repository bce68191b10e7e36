// ranking.csv and pairs.csv: the campaigns in rank order with their intervals
// and tests against the best, and every pair of campaigns compared.
#pragma once

#include <string>

#include "report.hpp"

std::string rankingCsv(const Report& report);
std::string pairsCsv(const Report& report);
