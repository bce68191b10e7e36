// The number forms the outputs promise, each its own function: a case table
// per form, so that folding two forms into one shows here first.
#include "numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

struct NumberCase {
    double value;
    const char* table;     // formatNumber
    const char* six;       // sixDigits
    const char* nine;      // nineDigits
    const char* shortest;  // shortestDigits
};

TEST(Numbers, EachFormAsItsOutputWritesIt) {
    const std::vector<NumberCase> cases = {
        {0.0, "0", "0", "0", "0"},
        {13.0, "13", "13", "13", "13"},
        {2.09, "2.09", "2.09", "2.09", "2.09"},
        {0.1 + 0.2, "0.3", "0.3", "0.3", "0.30000000000000004"},
        {1e6, "1000000", "1e+06", "1000000", "1e+06"},
        {1234567.891, "1234567.891", "1.23457e+06", "1234567.89", "1234567.891"},
        {0.000637, "0.000637", "0.000637", "0.000637", "0.000637"},
        {-0.0000001, "0", "-1e-07", "-1e-07", "-1e-07"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(formatNumber(c.value), c.table) << c.value;
        EXPECT_EQ(sixDigits(c.value), c.six) << c.value;
        EXPECT_EQ(nineDigits(c.value), c.nine) << c.value;
        std::string appended = "x";
        appendNineDigits(appended, c.value);
        EXPECT_EQ(appended, std::string("x") + c.nine) << c.value;
        EXPECT_EQ(shortestDigits(c.value), c.shortest) << c.value;
    }
    // A value past 63 digits is written whole, not cut to the first 63 (a log may state 1e70 s).
    EXPECT_EQ(formatNumber(1e70).size(), 71u);
    EXPECT_EQ(formatNumber(1e70).substr(0, 17), "10000000000000000");
    EXPECT_EQ(fixedDecimals(1e70, 2).size(), 74u);
    // No table holds inf or nan.
    for (const double odd : {HUGE_VAL, -HUGE_VAL, std::nan("")}) EXPECT_EQ(formatNumber(odd), "") << odd;
}

TEST(Numbers, DecimalsTrimmedOrFixed) {
    const std::vector<std::tuple<double, int, std::string, std::string>> cases = {
        {1.0, 2, "1", "1.00"},
        {1.04, 2, "1.04", "1.04"},
        {44.70, 2, "44.7", "44.70"},
        {1234.56, 1, "1234.6", "1234.6"},
        {640.0, 0, "640", "640"},
        // 1e22 is a double exactly; the buffers hold the longest double's digits.
        {1e22, 1, std::string("1").append(22, '0'), std::string("1").append(22, '0').append(".0")},
    };
    for (const auto& [value, decimals, trimmed, fixed] : cases) {
        EXPECT_EQ(trimmedDecimals(value, decimals), trimmed) << value;
        EXPECT_EQ(fixedDecimals(value, decimals), fixed) << value;
    }
    std::string whole = "n=";
    appendWhole(whole, -9223372036854775807LL - 1);
    EXPECT_EQ(whole, "n=-9223372036854775808");
}

TEST(Numbers, PageSecondsAndPaperDigits) {
    const std::vector<std::tuple<double, std::string>> seconds = {
        {0.0, "0.00"}, {12.5, "12.50"}, {999.994, "999.99"}, {1000.0, "1000.0"}, {1234.56, "1234.6"}};
    for (const auto& [value, text] : seconds) EXPECT_EQ(pageSeconds(value), text) << value;
    // Two significant digits with their trailing zeros, as a p-value's precision reads.
    const std::vector<std::tuple<double, std::string>> two = {
        {0.05, "0.050"}, {0.123, "0.12"}, {1.0, "1.0"}, {0.001, "0.0010"}, {0.996, "1.0"}};
    for (const auto& [value, text] : two) EXPECT_EQ(twoDigits(value), text) << value;
}
