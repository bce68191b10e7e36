// The row list sorts and writes as sorting std::string rows would: bytes as
// unsigned values, a prefix first, long shared beginnings and NUL bytes included.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "table.hpp"

namespace {

// Checks RowList against a plain model. One helper feeds rows in singly and returns the text
// sortAndWrite puts on a stream; the other sorts a copy with std::sort and ends each row with a
// newline. The tests compare the two as whole strings, so a lost, doubled or misplaced row shows
// up.
std::string written(const std::vector<std::string>& rows) {
    RowList list;
    for (const std::string& row : rows) list.push_back(row);
    EXPECT_EQ(list.size(), rows.size());
    std::ostringstream out;
    list.sortAndWrite(out);
    return out.str();
}

std::string expected(std::vector<std::string> rows) {
    std::sort(rows.begin(), rows.end());
    std::string all;
    for (const std::string& row : rows) all += row + '\n';
    return all;
}

TEST(RowList, SortsAsStringsDo) {
    const std::string nul(1, '\0');
    // Exactly 16 bytes, so the rows built from it agree up to that length and differ only after
    // it, or stop short of it.
    const std::string sixteen = "bench0123456789,";
    const std::vector<std::string> fixed = {
        "", "a", "a" + nul, "a" + nul + nul, "b", "\xff", "\x7f", "x,1", "x-1", "x+1", "X",
        sixteen, sixteen + "a", sixteen + nul, sixteen + "\xff", sixteen.substr(0, 15), sixteen.substr(0, 8),
        "bench0123456789" + nul, std::string(3 << 20, 'z'), std::string(3 << 20, 'z') + "a",
    };
    EXPECT_EQ(written(fixed), expected(fixed));
    EXPECT_EQ(written({}), "");

    // Random rows from a few bytes, most sharing their first sixteen or more.
    std::mt19937 random(5);
    // The explicit length 5 keeps the NUL and what follows; the bare literal would end after "ab".
    const std::string alphabet = std::string("ab\0\xff,", 5);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> rows;
        const int count = std::uniform_int_distribution<int>(0, 3000)(random);
        // Runs from 0 to 24, so the common beginning falls below, at and above sixteen bytes.
        const std::size_t shared = std::uniform_int_distribution<std::size_t>(0, 24)(random);
        for (int i = 0; i < count; ++i) {
            std::string row = std::string(shared, 'q');
            const int length = std::uniform_int_distribution<int>(0, 20)(random);
            for (int k = 0; k < length; ++k)
                row += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
            rows.push_back(row);
        }
        EXPECT_EQ(written(rows), expected(rows)) << "round " << round;
    }
}

TEST(RowList, ClearEmptiesIt) {
    RowList list;
    // "b" sorts after "a", so a row surviving clear() would appear as a second line.
    list.push_back("b");
    list.clear();
    list.push_back("a");
    std::ostringstream out;
    list.sortAndWrite(out);
    EXPECT_EQ(out.str(), "a\n");
}

}  // namespace
