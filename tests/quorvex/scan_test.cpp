// The line scanning primitives, case by case.
#include "scan.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs the scanning primitives on small tables of inputs. Functions that edit their text get a
// fresh copy of each row's text, and the tests compare what is left and, for those that return a
// piece, the piece as well. eatEvery is measured against a loop of eatString calls, so eatString's
// own test is the ground it stands on. The lookups are judged by their return value alone.
struct EditCase {
    std::string text;
    std::string returned;  // what a get-primitive returns
    std::string left;      // the text afterwards
};

TEST(Primitives, EatStringRemovesOneOccurrencePerCall) {
    std::string text = "a--b--c";
    EXPECT_TRUE(eatString(text, "--"));
    EXPECT_EQ(text, "ab--c");
    EXPECT_TRUE(eatString(text, "--"));
    EXPECT_EQ(text, "abc");
    EXPECT_FALSE(eatString(text, "--"));
    EXPECT_EQ(text, "abc");
    // An empty pattern counts as found but removes nothing, so a loop that runs until eatString
    // returns false would never end on one.
    EXPECT_TRUE(eatString(text, ""));
    EXPECT_EQ(text, "abc");
    std::string withNul("x\0y--", 5);
    EXPECT_TRUE(eatString(withNul, "--"));  // the text is searched past a NUL
    EXPECT_EQ(withNul, std::string("x\0y", 3));
}

TEST(Primitives, EatEveryMatchesRepeatedEatString) {
    const char* patterns[] = {"\x1b[0m", "ab", "aab", "\x1b[38;5;106m"};
    // Made of the patterns' own bytes, so that whole and partial matches turn up in random text.
    const std::string alphabet = "ab\x1b[0m38;5;16";
    unsigned seed = 7;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // Lengths cycle from 0 to 39, giving 500 texts of each length, the empty one included.
        int length = round % 40;
        for (int i = 0; i < length; ++i) {
            // Unsigned arithmetic wraps, so the sequence is the same in every run. The index comes
            // from the upper bits because the low bits of such a generator repeat after short
            // periods.
            seed = seed * 1103515245u + 12345u;
            text += alphabet[(seed >> 16) % alphabet.size()];
        }
        for (const char* pattern : patterns) {
            std::string expected = text;
            // A removal can join its neighbours into a new match: "aabb" without "ab" is "ab",
            // which goes too and leaves nothing. A single pass that never looks back would leave
            // "ab".
            while (eatString(expected, pattern)) {
            }
            std::string actual = text;
            eatEvery(actual, pattern);
            ASSERT_EQ(actual, expected) << "pattern " << pattern << " text " << text;
        }
    }
}

TEST(Primitives, EatSpacesTakesTheCLocaleWhiteSpaceOnly) {
    // Only leading white space goes; the blank after "12" stays. The byte 0xa0, a no-break space
    // in Latin-1, and a NUL both stop the scan.
    for (const EditCase& c : std::vector<EditCase>{{" \t 12 ", "", "12 "},
                                                   {" \t\n\v\f\r", "", ""},
                                                   {"", "", ""},
                                                   {"12", "", "12"},
                                                   {"\xa0x", "", "\xa0x"},
                                                   {std::string("\0 a", 3), "", std::string("\0 a", 3)}}) {
        std::string text = c.text;
        eatSpaces(text);
        EXPECT_EQ(text, c.left) << c.text;
    }
}

TEST(Primitives, EatNondigits) {
    // Everything before the first digit goes, a sign or point included, so ".5" leaves "5" and
    // "-3" leaves "3". Text without a digit is used up entirely.
    for (const EditCase& c : std::vector<EditCase>{
             {"c 1.5", "", "1.5"}, {".5", "", "5"}, {"-3", "", "3"}, {"abc", "", ""}, {"7x", "", "7x"}}) {
        std::string text = c.text;
        eatNondigits(text);
        EXPECT_EQ(text, c.left) << c.text;
    }
}

// Any number of points is taken, so "12.5.1" comes back whole and the result need not be a valid
// number. A sign or an exponent letter ends the run.
TEST(Primitives, GetDigitsTakesDigitsAndPoints) {
    for (const EditCase& c :
         std::vector<EditCase>{{"12.5.1 s", "12.5.1", " s"}, {"-1", "", "-1"}, {"", "", ""}, {"1e5", "1", "e5"}}) {
        std::string text = c.text;
        EXPECT_EQ(getDigits(text), c.returned) << c.text;
        EXPECT_EQ(text, c.left) << c.text;
    }
}

TEST(Primitives, DigitsUntilStopCharacter) {
    struct Case {
        std::string text;
        char stop;
        std::string returned;
        std::string left;
    };
    // The stop character itself stays in the text. Another non-digit ends the run as well: "12a"
    // with a blank as stop leaves "a". Both variants must leave the same rest.
    for (const Case& c : std::vector<Case>{{"1024 512", ' ', "1024", " 512"},
                                           {"3.25", '.', "3", ".25"},
                                           {"3.25 x", '.', "3", ".25 x"},
                                           {"12a", ' ', "12", "a"},
                                           {" 7", ' ', "", " 7"},
                                           {"", ' ', "", ""}}) {
        std::string eaten = c.text;
        eatDigitsUntil(eaten, c.stop);
        EXPECT_EQ(eaten, c.left) << c.text;
        std::string taken = c.text;
        EXPECT_EQ(getDigitsUntil(taken, c.stop), c.returned) << c.text;
        EXPECT_EQ(taken, c.left) << c.text;
    }
}

TEST(Primitives, GetCharsUntil) {
    // Without the stop character the whole text is taken; a text that starts with it yields an
    // empty piece and stays as it was.
    for (const EditCase& c : std::vector<EditCase>{{"-s out", "-s", " out"}, {"-v", "-v", ""}, {" x", "", " x"}}) {
        std::string text = c.text;
        EXPECT_EQ(getCharsUntil(text, ' '), c.returned) << c.text;
        EXPECT_EQ(text, c.left) << c.text;
    }
}

// A substring search rather than a comparison for equality. In "aab" the search for "ab" must
// start again at the second "a" after its first attempt fails. An empty line matches nothing, not
// even the empty word, which a non-empty line does contain.
TEST(Primitives, EqSearchesUpToTheFirstNul) {
    EXPECT_TRUE(eq("c Solver time: 1", "Solver time"));
    EXPECT_TRUE(eq("aab", "ab"));
    EXPECT_TRUE(eq("xaab", "ab"));
    EXPECT_FALSE(eq("solver time", "Solver time"));
    EXPECT_FALSE(eq("", "x"));
    EXPECT_FALSE(eq("", ""));
    EXPECT_TRUE(eq("a", ""));
    // The length 14 covers "ab", the NUL and the eleven bytes of the keyword, which is therefore
    // present in the string but out of reach through c_str().
    std::string line("ab\0Solver time", 14);
    EXPECT_FALSE(eq(line.c_str(), "Solver time"));
}

TEST(Primitives, ValueStart) {
    struct Case {
        std::string line;
        std::size_t start;
    };
    // The result is the index after the colour code if there is one, else after the colon, else 0.
    // In the first row the colon is at index 13, giving 14; in the second, three bytes and an
    // eleven-byte colour code also give 14. The last row shows that a NUL does not end this
    // search.
    for (const Case& c : std::vector<Case>{{"c Solver time: 0.5", 14},
                                           {"x: \x1b[38;5;106m7\x1b[0m", 14},
                                           {"no value here", 0},
                                           {"a:", 2},
                                           {"", 0},
                                           {std::string("a\0:1", 4), 3}}) {
        EXPECT_EQ(valueStart(c.line), c.start) << c.line;
    }
}

TEST(Primitives, NumbersReadAsTheCLibraryReadsThem) {
    struct Case {
        std::string line;
        std::size_t index;
        double value;
    };
    // Leading white space is skipped and trailing text ignored, hexadecimal is accepted, and text
    // without a number gives 0. An index equal to the line's length is allowed and also gives 0.
    for (const Case& c : std::vector<Case>{{"t: 1.5s", 2, 1.5},
                                           {"  \t-2e3x", 0, -2000.0},
                                           {"0x10", 0, 16.0},
                                           {"abc", 0, 0.0},
                                           {"x", 1, 0.0},
                                           {"+.5", 0, 0.5}}) {
        EXPECT_EQ(numberAt(c.line, c.index), c.value) << c.line;
    }
    EXPECT_TRUE(std::isinf(numberAt("1e999", 0)));
    // NaN is unequal to itself, so it cannot be a row of the table above, which compares with
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(numberAt("nan", 0)));
}

}  // namespace
