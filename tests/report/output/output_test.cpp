// The tables' cells: shown as valid UTF-8 whatever the names' bytes
// (text_test.cpp), numbers without noise, and RFC 4180 quoting of every text cell.
#include "output.hpp"

#include <gtest/gtest.h>

#include <cmath>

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
              "\"a,b\",\"say \"\"hi\"\"\",s\\xFF,MEMOUT,,,1.5,,,0,\"line\nbreak\",runlim: out of memory,,,\n");
}
