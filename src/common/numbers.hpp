// Numbers as the programs' texts write them, in one place. Each output has
// promised its own form (the tables six decimals, the reasons six significant
// digits, the page's data and the plots nine, p-values in full, the page's
// seconds two decimals, the paper's p-values two digits), so each form is its
// own named function rather than one formatter with a mode. Which form a
// table's cell takes is its kind's (report/output/columns.hpp).
#pragma once

#include <string>

// A number as the tables write it: at most six decimals, no trailing zeros
// ("2.09", "13", "0.000637"), "-0" as "0"; empty for inf and nan, which no table holds.
std::string formatNumber(double value);
// At most `decimals` decimals, no trailing zeros and no lone point ("1.04", "640").
std::string trimmedDecimals(double value, int decimals);
// Exactly `decimals` decimals ("12.50").
std::string fixedDecimals(double value, int decimals);
// Seconds as the page's tables show them: two decimals, one from a thousand on ("12.50", "1234.5").
std::string pageSeconds(double value);
// Two significant digits, trailing zeros kept ("0.050", "0.12"): the paper's p-values.
std::string twoDigits(double value);
// A number to six significant digits in its shortest form ("5", "0.5", "1e+06"):
// seconds as the reasons and standard error give them.
std::string sixDigits(double value);
// The same to nine ("2.09", "1e+07"), as the page's data and the plots' files
// give it: enough to order runs and tell ties.
std::string nineDigits(double value);
void appendNineDigits(std::string& into, double value);
// The shortest text that reads back as the same double ("0.0123", "1e-07"): p-values in full.
std::string shortestDigits(double value);
// A whole number's digits, appended.
void appendWhole(std::string& into, long long value);
