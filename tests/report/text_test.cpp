// Names as they are shown: in the report's files (valid UTF-8, the bytes
// that are not escaped, read back to the same bytes) and on the terminal
// (controls escaped too). Distinct names must stay distinct where shown.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support.hpp"
#include "text.hpp"

namespace {

struct ShownCase {
    std::string bytes, shown, terminal;
};

// Every case: its file form, its terminal form, and the file form read back.
const std::vector<ShownCase> kShownCases = {
    {"plain", "plain", "plain"},
    {"", "", ""},
    {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
     "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    {"a\xFE", "a\\xFE", "a\\xFE"},
    {"a\xFF", "a\\xFF", "a\\xFF"},
    {"\x80", "\\x80", "\\x80"},
    {"cut \xE2\x82", "cut \\xE2\\x82", "cut \\xE2\\x82"},
    {"\xC0\x80", "\\xC0\\x80", "\\xC0\\x80"},              // overlong
    {"\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},  // surrogate
    {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
    // A backslash that would read as an escape is one itself.
    {"a\\xFE", "a\\x5CxFE", "a\\x5CxFE"},
    {"\\x41\\xab", "\\x5Cx41\\x5Cxab", "\\x5Cx41\\x5Cxab"},
    {"C:\\dir\\x", "C:\\dir\\x", "C:\\dir\\x"},
    {"\\x4", "\\x4", "\\x4"},
    {"\\x4\xFE", "\\x4\\xFE", "\\x4\\xFE"},
    {"\\\xFE", "\\\\xFE", "\\\\xFE"},
    {"\\", "\\", "\\"},
    // Controls stay in the files (CSV quotes them) and are escaped on the terminal.
    {"red \x1B[31mX\x1B[0m", "red \x1B[31mX\x1B[0m", "red \\x1B[31mX\\x1B[0m"},
    {"two\nlines\r\tand\x7F", "two\nlines\r\tand\x7F", "two\\nlines\\r\\tand\\x7F"},
    {std::string("nul\0x", 5), std::string("nul\0x", 5), "nul\\x00x"},
    {"a\\nb", "a\\nb", "a\\x5Cnb"},
    {"\xFE\n", "\\xFE\n", "\\xFE\\n"},
};

TEST(ReportText, NamesShownInFilesAndOnTheTerminal) {
    for (const ShownCase& c : kShownCases) {
        EXPECT_EQ(shownText(c.bytes), c.shown) << c.bytes;
        EXPECT_EQ(terminalText(c.bytes), c.terminal) << c.bytes;
        EXPECT_EQ(shownAsIs(c.bytes), c.shown == c.bytes) << c.bytes;
        EXPECT_EQ(bytesOfShown(c.shown), c.bytes) << c.shown;
    }
}

TEST(ReportText, ShownTextIsReadBackOnlyFromTheEscapesItWrites) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\\xFE", "a\xFE"},
        {"a\\x5C", "a\\"},
        {"a\\x5Cx41", "a\\x41"},
        {"\\x41", "\\x41"},    // ASCII is never escaped: kept
        {"\\xfe", "\\xfe"},    // nor written in lowercase
        {"\\x7F", "\\x7F"},
        {"\\x1B", "\\x1B"},    // the terminal's escapes are not read back
        {"\\xF", "\\xF"},
        {"\\x", "\\x"},
        {"\\xC3\\xA9", "\xC3\xA9"},
        {"\xFE", "\xFE"},      // a byte that is not UTF-8 in a cell keeps its bytes
    };
    for (const auto& [shown, bytes] : cases) EXPECT_EQ(bytesOfShown(shown), bytes) << shown;
}

// Every text of up to four bytes from a small alphabet: distinct bytes are
// shown distinct, valid UTF-8, and read back to themselves.
TEST(ReportText, ShownTextTellsEveryNameApartAndReadsBack) {
    const std::string alphabet[] = {"\\", "x", "5", "C", "F", "\xFE", "\xC3", "\xA9", "\n", "n", "\x1B"};
    std::vector<std::string> texts = {""};
    for (int length = 0; length < 4; ++length) {
        const std::size_t shorter = texts.size();
        for (std::size_t t = 0; t < shorter; ++t)
            if (texts[t].size() == static_cast<std::size_t>(length))
                for (const std::string& letter : alphabet) texts.push_back(texts[t] + letter);
    }
    std::set<std::string> shown, terminal;
    for (const std::string& text : texts) {
        const std::string file = shownText(text);
        EXPECT_TRUE(shown.insert(file).second) << text;
        EXPECT_TRUE(terminal.insert(terminalText(text)).second) << text;
        EXPECT_EQ(bytesOfShown(file), text) << text;
        EXPECT_TRUE(wellFormedUtf8(file)) << text;
        for (const char c : terminalText(text)) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << text;
    }
}

}  // namespace

// The one UTF-8 decoder: a sequence's length and code point, and 0 where the
// bytes are no well-formed sequence (truncated, overlong, a surrogate, past U+10FFFF).
TEST(ReportText, Utf8SequencesDecodedOrRefused) {
    struct Case {
        std::string bytes;
        std::size_t length;
        char32_t code;
    };
    const std::vector<Case> cases = {
        {"a", 1, U'a'},
        {"\xC3\xA9", 2, U'\u00E9'},
        {"\xE2\x82\xAC", 3, U'\u20AC'},
        {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
        {"\xC3", 0, 0xC3},              // cut short
        {"\xC0\xAF", 0, 0xC0},          // overlong '/'
        {"\xE0\x80\xAF", 0, 0xE0},      // overlong
        {"\xED\xA0\x80", 0, 0xED},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 0xF4},  // past U+10FFFF
        {"\x80", 0, 0x80},              // a continuation byte alone
        {"\xE2\x28\xA1", 0, 0xE2},      // a continuation byte missing
    };
    for (const Case& c : cases) {
        char32_t code = 0;
        EXPECT_EQ(decodeUtf8(c.bytes, 0, code), c.length) << terminalText(c.bytes);
        EXPECT_EQ(code, c.code) << terminalText(c.bytes);
        EXPECT_EQ(utf8Length(c.bytes, 0), c.length) << terminalText(c.bytes);
    }
}

TEST(ReportText, TrimmedOfSpacesAndTabsOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" \t cadical 2.1\t ", "cadical 2.1"}, {"a b", "a b"}, {" \t ", ""}, {"", ""},
        {"\r1.5\r", "\r1.5\r"},  // a carriage return is the reader's to take off, not a cell's blank
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(trimmed(text), want) << terminalText(text);
}

TEST(ReportText, ByteOrderMarkOnlyAtTheStart) {
    EXPECT_EQ(withoutByteOrderMark("\xEF\xBB\xBFhash,a"), "hash,a");
    EXPECT_EQ(withoutByteOrderMark("hash,\xEF\xBB\xBF"), "hash,\xEF\xBB\xBF");
    EXPECT_EQ(withoutByteOrderMark("\xEF\xBB"), "\xEF\xBB");
    EXPECT_EQ(withoutByteOrderMark(""), "");
}
