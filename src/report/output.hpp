// The report folder's tables (runs.csv, summary.csv) and the writing of its
// files into the run's temporary folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report.hpp"

// The text with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD.
std::string validUtf8(std::string_view text);
// A number as the tables write it: at most six decimals, no trailing zeros ("2.09", "13", "0.000637").
std::string formatNumber(double value);

std::string runsCsv(const Report& report);
std::string summaryCsv(const Report& report);

// Writes runs.csv, summary.csv, the plots and index.html into dir, the run's
// temporary folder (see folder.hpp). False with the message in error when a
// file cannot be written; a plot that cannot be drawn only adds a warning.
bool writeReport(const Report& report, const std::string& dir, std::vector<std::string>& warnings, std::string& error);
