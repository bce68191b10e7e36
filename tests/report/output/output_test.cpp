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
    run.rule = Rule::WrapperVerdict;
    campaign.runs.push_back(run);
    // A run no rule judged (a kept status read back) has an empty rule cell.
    run.rule = Rule::Unjudged;
    run.instance = "kept";
    campaign.runs.push_back(run);
    report.campaigns.push_back(campaign);
    EXPECT_EQ(runsCsv(report),
              "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,check,family,rule,"
              "signal,exit_status,wrapper_verdict,limit_s,ended,proof,replicate\n"
              "\"a,b\",\"say \"\"hi\"\"\",s\\xFF,MEMOUT,,,1.5,,,0,\"line\nbreak\",runlim: out of memory,,,,WrapperVerdict,,,,,,,\n"
              "\"a,b\",kept,s\\xFF,MEMOUT,,,1.5,,,0,\"line\nbreak\",runlim: out of memory,,,,,,,,,,,\n");
}

// runs.csv's rule column names each rule as the enum does; a name read back gives the rule again.
TEST(ReportOutput, EveryRuleHasItsNameAndIsReadBackByIt) {
    const std::vector<std::pair<Rule, std::string_view>> cases = {
        {Rule::ReadError, "ReadError"},     {Rule::SolverError, "SolverError"},     {Rule::NotStarted, "NotStarted"},
        {Rule::Crash, "Crash"},             {Rule::TwoAnswers, "TwoAnswers"},       {Rule::WrapperFailure, "WrapperFailure"},
        {Rule::WrapperVerdict, "WrapperVerdict"}, {Rule::OverLimit, "OverLimit"},   {Rule::MemoryMessage, "MemoryMessage"},
        {Rule::Stopped, "Stopped"},         {Rule::SolverLimit, "SolverLimit"},     {Rule::AtLimit, "AtLimit"},
        {Rule::EmptyLog, "EmptyLog"},       {Rule::Unfinished, "Unfinished"},       {Rule::OtherSignal, "OtherSignal"},
        {Rule::EndedEarly, "EndedEarly"},   {Rule::Answer, "Answer"},               {Rule::NoOutput, "NoOutput"},
        {Rule::NoAnswer, "NoAnswer"},
    };
    EXPECT_EQ(cases.size(), static_cast<std::size_t>(Rule::NoAnswer)) << "every rule but Unjudged";
    for (const auto& [rule, name] : cases) {
        EXPECT_EQ(ruleName(rule), name);
        EXPECT_EQ(ruleNamed(name), rule) << name;
    }
    EXPECT_EQ(ruleName(Rule::Unjudged), "");
    for (const std::string_view other : {"", "stopped", "Stopped ", "Unjudged", "STATUS"})
        EXPECT_EQ(ruleNamed(other), std::nullopt) << other;
}
