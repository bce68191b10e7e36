// The column lists' writers: each kind of value in its one CSV form and its
// one form in the page's data, empty and null where it cannot be had, and a
// table's header and rows made from the same list so they cannot fall out of step.
#include "columns.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "table_columns.hpp"

namespace {

struct KindCase {
    const char* what;
    Value value;
    const char* csv;
    const char* json;
};

}  // namespace

TEST(Columns, EachKindInEachOutput) {
    const std::vector<KindCase> cases = {
        {"count", wholeValue(42), "42", "42"},
        {"rank none", wholeValue(std::optional<int>()), "", "null"},
        {"seconds", numberValue(2.0900001), "2.09", "2.0900001"},
        {"seconds, six decimals at most", numberValue(1.0 / 3.0), "0.333333", "0.333333333"},
        {"seconds none", numberValue(std::nullopt), "", "null"},
        {"seconds past the double's range", numberValue(HUGE_VAL), "", "null"},
        {"p-value in full", pValue(0.1 + 0.2), "0.30000000000000004", "0.3"},
        {"p-value nan", pValue(std::nan("")), "", "null"},
        {"text quoted where CSV needs it", textValue("a,b"), "\"a,b\"", "\"a,b\""},
        {"text that is not UTF-8", textValue("\xFE"), "\\xFE", "\"\\\\xFE\""},
        // A range is two cells even when it cannot be had: the columns after it keep their places.
        {"range", rangeValue(Interval{1.5, 2.25}), "1.5,2.25", "[1.5,2.25]"},
        {"range none", rangeValue(std::nullopt), ",", "null"},
        {"flag", flagValue(true), "yes", "1"},
        {"flag no", flagValue(false), "no", "0"},
        {"flag none", flagValue(std::nullopt), "", "null"},
    };
    for (const KindCase& c : cases) {
        std::string csv;
        appendCsvValue(csv, c.value);
        EXPECT_EQ(csv, c.csv) << c.what;
        std::string json;
        JsonWriter writer(json);
        writeJsonValue(writer, c.value);
        EXPECT_EQ(json, c.json) << c.what;
    }
}

TEST(Columns, HeaderAndRowsFromOneList) {
    Report report;
    for (const std::string label : {"a", "b,c"}) report.campaigns.emplace_back().label = label;
    RankingRow row;
    row.campaign = 1;
    row.rank = 2;
    row.solved = 7;
    row.distinguishable = false;
    row.wilcoxonP = 0.25;
    const std::string table = csvTable(rankingColumns(), report, std::vector<RankingRow>{row});
    const std::string header = table.substr(0, table.find('\n') + 1);
    EXPECT_EQ(header,
              "rank,campaign,solved,solved_low,solved_high,par2_mean_s,par2_low_s,par2_high_s,rank_low,rank_high,"
              "first_share,diff_s,diff_low_s,diff_high_s,wilcoxon_p,mcnemar_p,distinguishable,sat_solved,"
              "sat_par2_mean_s,unsat_solved,unsat_par2_mean_s,certified\n");
    // As many cells as header names, the ranges' empty ends included.
    EXPECT_EQ(table.substr(header.size()), "2,\"b,c\",7,,,,,,,,,,,,0.25,,no,0,,0,,\n");
    // The page's data takes the keyed columns only, the campaign by index.
    std::string json;
    JsonWriter writer(json);
    writeJsonObject(writer, rankingColumns(), report, row);
    EXPECT_EQ(json, R"({"c":1,"rank":2,"solved":7,"solvedRange":null,"par2Mean":null,"par2Range":null,)"
                    R"("rankLow":null,"unranked":null,"rankHigh":null,"firstShare":null,"diff":null,"diffRange":null,)"
                    R"("wilcoxonP":0.25,"mcnemarP":null,"distinguishable":0})");
}

TEST(Columns, FamiliesTakeTheSummarysColumnsUpToItsTimes) {
    EXPECT_EQ(csvHeader(familyColumns(), Report{}),
              "campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s\n");
    // Each CSV name and each key at most once in a list.
    const auto unique = [](const auto& columns) {
        std::vector<std::string_view> csv, keys;
        for (const auto& column : columns) {
            if (!column.csv.empty()) csv.push_back(column.csv);
            if (!column.key.empty()) keys.push_back(column.key);
        }
        std::ranges::sort(csv);
        std::ranges::sort(keys);
        return std::ranges::adjacent_find(csv) == csv.end() && std::ranges::adjacent_find(keys) == keys.end();
    };
    EXPECT_TRUE(unique(summaryColumns()));
    EXPECT_TRUE(unique(rankingColumns()));
    EXPECT_TRUE(unique(pairColumns()));
    EXPECT_TRUE(unique(regressionColumns()));
    EXPECT_TRUE(unique(instanceColumns()));
}
