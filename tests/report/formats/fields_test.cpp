// --field's pieces: the literal every match must hold (the prefilter's
// keyword), the names a field may not take, and the run's values carried
// with its log path.
#include <gtest/gtest.h>

#include <algorithm>

#include "fields.hpp"
#include "formats.hpp"
#include "output.hpp"
#include "report.hpp"
#include "runs_columns.hpp"

TEST(Fields, RequiredLiteral) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {":total-time +([0-9.]+)", ":total-time"},
        {"c process-time: +([0-9.]+) seconds", "c process-time:"},
        {"^c restarts: +([0-9]+)", "c restarts:"},
        {"([0-9.]+) MB", " MB"},
        {"time\\.s=(\\d+)", "time.s="},        // an escaped character is itself
        {"colou?r=(\\d+)", "colo"},            // the character a quantifier makes optional leaves the run
        {"ab{0,2}cd(x)", "cd"},                 // so does one before a counted quantifier
        {"ab{x(\\d)", "a"},                     // a plain '{' is given up on, not read as a literal
        {"(x|y)z+ wall (\\d)", " wall "},       // an alternation inside a group is outside the literal
        {"a|b(c)", ""},                         // at the top it leaves no literal
        {"(a+)+$", ""},
        {"^(.*)$", ""},
        {"[|]total(\\d)", "total"},             // a class's '|' is no alternation
        {"[]x]yz(1)", "yz"},
        {"(?i)TIME: (\\d+)", ""},               // options change what matches
        {"(?:TIME|time): (\\d+)", ": "},
        {"\\Qa|b\\E(c)", ""},                   // quoting: given up on
        {"\\x41BC(d)", ""},                     // an escape with an argument: given up on
        {"\\d+ conflicts(\\d)", " conflicts"},
        {"(*UTF)abc(d)", ""},
    };
    for (const auto& [pattern, literal] : cases) EXPECT_EQ(requiredLiteral(pattern), literal) << pattern;
}

// The names a field may not take are runs.csv's columns, as its header is
// written from its column list: every one of them, no other, each once.
TEST(Fields, ReservedNamesAreRunsCsvColumns) {
    useFields({});
    const std::string table = runsCsv(Report{});
    std::string header = table.substr(0, table.find('\n'));
    std::vector<std::string> columns;
    for (std::size_t from = 0;;) {
        const std::size_t comma = header.find(',', from);
        columns.push_back(header.substr(from, comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    const std::span<const std::string_view> names = runsColumnNames();
    EXPECT_EQ(columns, std::vector<std::string>(names.begin(), names.end()));
    ASSERT_EQ(runsColumns().size(), names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(runsColumns()[k].csv, names[k]);
        EXPECT_NE(runsColumns()[k].append, nullptr) << names[k];
        EXPECT_EQ(std::count(names.begin(), names.end(), names[k]), 1) << names[k];
    }
    for (const std::string& column : columns) {
        std::vector<FieldAsked> fields;
        std::string error;
        const bool taken = addField(column + "=(x)", names, fields, error);
        EXPECT_EQ(taken, column == "time_s" || column == "wall_s" || column == "memory_mb") << column << ": " << error;
    }
    std::vector<FieldAsked> fields;
    std::string error;
    EXPECT_TRUE(addField("solver_version=c Version (\\S+)", names, fields, error)) << error;
    EXPECT_TRUE(addField("_x2=a=(b)", names, fields, error)) << error;  // the pattern is what follows the first '='
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[1].pattern, "a=(b)");
}

// The values travel with the log path, through copies and moves, at no cost in the run.
TEST(Fields, ValuesTravelWithTheLogPath) {
    useFields({{"a", "a=(\\w*)"}, {"time_s", "t=([0-9.]+)"}, {"b", "b=(\\w+)"}});
    ASSERT_EQ(fieldColumns(), (std::vector<std::string>{"a", "b"}));
    std::vector<std::string> values;
    for (const char* line : {"a=first t=1.5", "b=one", "a=last", "b=x t=oops", "t=2"}) matchFields(line, values);
    ::Run run;
    run.log = "logs/result_x.txt";
    finishFields(values, run);
    EXPECT_EQ(run.time, 2.0);
    const ::Run copied = run;
    ::Run moved = std::move(run);
    for (const ::Run* each : {&copied, static_cast<const ::Run*>(&moved)}) {
        EXPECT_EQ(each->log.view(), "logs/result_x.txt");
        EXPECT_EQ(fieldValue(*each, 0), "last");
        EXPECT_EQ(fieldValue(*each, 1), "x");
        EXPECT_EQ(fieldValue(*each, 2), "");
    }
    // The log's own time wins.
    ::Run timed;
    timed.time = 0.25;
    finishFields(values, timed);
    EXPECT_EQ(timed.time, 0.25);
    EXPECT_EQ(fieldValue(timed, 0), "last");  // an empty path still carries them
    EXPECT_TRUE(timed.log.empty());
    useFields({});
}

// The second text of a CompactText: one pointer still, kept through copies and
// +=, let go when the text is given anew.
TEST(Fields, CompactTextCarriesASecondText) {
    EXPECT_EQ(sizeof(CompactText), sizeof(void*));
    CompactText text("logs/result_x.txt");
    EXPECT_EQ(text.attached(), "");
    text.attach(std::string_view("a\0b", 3));
    EXPECT_EQ(text.view(), "logs/result_x.txt");
    EXPECT_EQ(text.attached(), std::string_view("a\0b", 3));
    text += ".gz";
    EXPECT_EQ(text.view(), "logs/result_x.txt.gz");
    EXPECT_EQ(text.attached(), std::string_view("a\0b", 3));
    CompactText copy;
    copy = text;
    EXPECT_EQ(copy.attached(), std::string_view("a\0b", 3));
    text.attach("");
    EXPECT_EQ(text.attached(), "");
    EXPECT_EQ(text.view(), "logs/result_x.txt.gz");
    copy = "other";
    EXPECT_EQ(copy.attached(), "");
    CompactText none;
    none.attach("v");
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.attached(), "v");
}
