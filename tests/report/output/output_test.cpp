// The tables' cells: valid UTF-8 whatever the names' bytes, numbers without
// noise, and RFC 4180 quoting of every text cell.
#include "output.hpp"

#include <gtest/gtest.h>

#include <cmath>

TEST(ReportOutput, ValidUtf8ReplacesEachBadByte) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\x80", "\xEF\xBF\xBD"},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
        {std::string("nul\0x", 5), std::string("nul\0x", 5)},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(validUtf8(in), out) << in;
}

TEST(ReportOutput, NumbersKeepWhatMatters) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0"},         {13.0, "13"},        {2.09, "2.09"},    {0.000637, "0.000637"},
        {0.1 + 0.2, "0.3"}, {1e9, "1000000000"}, {-0.0000001, "0"},
        // No table holds inf or nan: an empty cell, as a value not known.
        {HUGE_VAL, ""}, {-HUGE_VAL, ""}, {std::nan(""), ""},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(formatNumber(value), text) << value;
}

TEST(ReportOutput, RunsTableQuotesTextAndLeavesUnstatedValuesEmpty) {
    Report report;
    Campaign campaign;
    campaign.label = "a,b";
    ::Run run;
    run.instance = "say \"hi\"";
    run.solver = std::string("s\xFF");
    run.status = Status::Memout;
    run.memoryMb = 1.5;
    run.propagations = 0;
    run.log = "line\nbreak";
    run.reason = "runlim: out of memory";
    campaign.runs.push_back(run);
    report.campaigns.push_back(campaign);
    EXPECT_EQ(runsCsv(report),
              "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,check,family\n"
              "\"a,b\",\"say \"\"hi\"\"\",s\xEF\xBF\xBD,MEMOUT,,,1.5,,,0,\"line\nbreak\",runlim: out of memory,,,\n");
}
