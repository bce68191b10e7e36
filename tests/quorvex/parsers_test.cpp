// Arithmetic and table-line reading of the reductions mode.
#include <gtest/gtest.h>

#include <climits>

#include "modes.hpp"

namespace {

// Calls the arithmetic and the table-line readers of the reductions mode directly, without running
// the program. A zero denominator must give 0 rather than infinity or NaN, and the two line
// readers must take the same three fields from the same line.
TEST(Reductions, PercentMultipliesFirstAndZeroDenominatorGivesZero) {
    EXPECT_EQ(lratio(1.0, 0.0), 0.0);
    EXPECT_EQ(lratio(3.0, 2.0), 1.5);
    EXPECT_EQ(percent(30, 80), 37.5);
    EXPECT_EQ(percent(5, 0), 0.0);
    EXPECT_EQ(percent(-1, 1000), -0.1);
    // 100.0 * a first: exact where a / b * 100 would not be.
    EXPECT_EQ(percent(7, 100), 100.0 * 7 / 100);
    // The product must be formed in floating point; 100 * LLONG_MAX would overflow a 64-bit
    // integer.
    EXPECT_EQ(percent(LLONG_MAX, LLONG_MAX), 100.0);
}

TEST(Reductions, TableLineFields) {
    struct Case {
        std::string line;
        std::string variables, clauses, sixth;
    };
    for (const Case& c : std::vector<Case>{{"c |-   500   900  3  0.50  12  150", "500", "900", "150"},
                                           {"c |s\t1 2 3 4 5 6 7", "1", "2", "6"},
                                           {"c |-", "", "", ""},
                                           {"c |- x 500 900", "", "", ""},
                                           {"c |- 500 x 900 1 1 1", "500", "", ""},
                                           {"c |-  1.5.2  2  3 4 5 6", "1.5.2", "2", "6"}}) {
        // Starting from "old" exposes a field the reader leaves untouched. Reading stops at the
        // first word that is no number: "c |- 500 x 900 1 1 1" gives 500 and two empty fields.
        TableLineCounts pre{"old", "old", "old"};
        parse_preLine(c.line, pre);
        EXPECT_EQ(pre.variables, c.variables) << c.line;
        EXPECT_EQ(pre.clauses, c.clauses) << c.line;
        EXPECT_EQ(pre.sixthCount, c.sixth) << c.line;
        TableLineCounts post{"old", "old", "old"};
        parse_postLine(c.line, post);
        EXPECT_EQ(std::string(post.variables) + "|" + std::string(post.clauses) + "|" + std::string(post.sixthCount),
                  c.variables + "|" + c.clauses + "|" + c.sixth);
    }
}

}  // namespace
