// Reading a log through the keyword filter must give the run that reading
// every line gives: on every real log of the fixtures, and on logs mixed from
// their lines in any order, where each kind of line meets each state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "campaign.hpp"
#include "fields.hpp"
#include "formats.hpp"
#include "formula.hpp"
#include "logreader.hpp"
#include "rules.hpp"
#include "support.hpp"

namespace {

namespace fs = std::filesystem;

// Everything the run's row, judgement and model check are made from.
std::string facts(const Run& run) {
    std::string out = std::string(run.solver) + '|' + statusName(run.status) + '|' + run.reason + '|';
    for (const auto& value : {run.time, run.wall, run.memoryMb, run.printedLimit})
        out += value ? std::to_string(*value) + '|' : "-|";
    for (const auto& count : {run.conflicts, run.decisions, run.propagations})
        out += count ? std::to_string(*count) + '|' : "-|";
    const RunEnd& end = run.end;
    for (const RareText* text : {&end.wrapper, &end.wrapperFailure, &end.memoryError, &end.crash, &end.solverError,
                                 &end.readError})
        out += std::string(text->view()) + '|';
    out += end.signal ? std::to_string(*end.signal) : "-";
    out += end.answer ? statusName(*end.answer) : "-";
    out += end.wrapperLimit ? statusName(*end.wrapperLimit) : "-";
    for (const bool flag : {bool(end.twoAnswers), bool(end.notStarted), bool(end.solverTimeout), bool(end.solverMemout),
                            bool(end.limitStated), bool(end.noOutput), bool(end.empty), bool(end.recognised),
                            bool(end.unfinished), bool(end.lineCut)})
        out += flag ? '1' : '0';
    // A checker's output after the solver's lines.
    out += "|proof " + std::to_string(run.proof.checker) + '.' + std::to_string(run.proof.line);
    for (std::size_t f = 0; f < fieldColumns().size(); ++f) out += "|field " + std::string(fieldValue(run, f));
    if (run.model) {
        const Model& model = *run.model;
        out += "|model " + std::to_string(model.largest()) + ' ' + model.problem + ' ' + (model.ended() ? "ended" : "");
        for (long long variable = 1; variable <= std::min<long long>(model.largest(), 5000); ++variable)
            out += static_cast<char>('0' + model.value(variable) + 1);
    }
    return out;
}

// The reference: every line to readLine, as if there were no filter.
Run everyLine(const std::string& path) {
    LogReader reader;
    LogFile file;
    EXPECT_TRUE(file.open(path)) << path;
    Reading reading;
    reader.forEachLine(file, LineFilter{}, [&](std::string_view line) { readLine(line, reading); });
    Run run;
    finishReading(reading, run);
    judgeRun(run, std::nullopt);
    return run;
}

// As campaigns read it: through the opener (a small log whole, a large one
// streamed), and in small blocks, so that the reading settles at a block's end.
std::vector<Run> filtered(const std::string& path) {
    std::vector<Run> runs(3);
    LogOpener opener;
    opener.read(path, {}, runs[0]);
    for (const std::size_t blockSize : {std::size_t{7}, std::size_t{64}}) {
        LogReader reader(blockSize);
        LogFile file;
        EXPECT_TRUE(file.open(path)) << path;
        readRun(reader, file, runs[blockSize == 7 ? 1 : 2]);
    }
    for (Run& run : runs) judgeRun(run, std::nullopt);
    return runs;
}

std::vector<std::string> fixtureLogs() {
    std::vector<std::string> logs;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(REPORT_FIXTURES_DIR).parent_path())) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        // Logs of every kind, plain: the compressed ones hold the same lines.
        if (extension == ".txt" || extension == ".log" || extension == ".out" || extension == ".runexec")
            logs.push_back(entry.path().string());
    }
    std::sort(logs.begin(), logs.end());
    return logs;
}

void expectSameRuns(const std::string& path, const std::string& what) {
    const std::string expected = facts(everyLine(path));
    for (const Run& run : filtered(path)) ASSERT_EQ(facts(run), expected) << what;
}

// Models are read only with formulas to check them: both ways.
class ModelsRead : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { readModels(GetParam()); }
    void TearDown() override { readModels(true); }
};

}  // namespace

TEST(FilteredReading, EachFilterIsAKeywordSearch) {
    // A pattern Hyperscan refused would make one pass every line: right, but slow unseen.
    const std::vector<const LineFilter*> filters = everyLinesWanted();
    EXPECT_EQ(filters.size(), formatRegistry().size() + 1);
    for (const LineFilter* filter : filters) EXPECT_FALSE(filter->passesEveryLine());
}

TEST_P(ModelsRead, EveryFixtureLogGivesTheRunOfReadingEveryLine) {
    const std::vector<std::string> logs = fixtureLogs();
    ASSERT_GT(logs.size(), 100u);
    for (const std::string& log : logs) expectSameRuns(log, log);
}

// Lines of every fixture in random order, some behind runsolver's timestamp or
// without their newline: each line kind after each other kind, banners late,
// wrappers' lines inside the solver's.
TEST_P(ModelsRead, LogsMixedFromFixtureLinesGiveTheRunOfReadingEveryLine) {
    std::vector<std::string> pool;
    for (const std::string& log : fixtureLogs()) {
        const std::string text = readFile(log);
        std::size_t from = 0;
        while (from < text.size()) {
            std::size_t end = text.find('\n', from);
            if (end == std::string::npos) end = text.size();
            pool.push_back(text.substr(from, std::min<std::size_t>(end - from, 300)));
            from = end + 1;
        }
    }
    std::sort(pool.begin(), pool.end());
    pool.erase(std::unique(pool.begin(), pool.end()), pool.end());
    ASSERT_GT(pool.size(), 1000u);
    std::mt19937_64 random(GetParam() ? 7 : 11);
    TempDir dir;
    const std::string path = dir / "result_mixed.txt";
    for (int i = 0; i < 1500; ++i) {
        std::string log;
        const int lines = 1 + static_cast<int>(random() % 40);
        for (int j = 0; j < lines; ++j) {
            if (random() % 9 == 0) log += "0.51/0.60\t";
            if (random() % 13 == 0) log += '\n';  // an empty line: position without content
            log += pool[random() % pool.size()];
            if (j + 1 < lines || random() % 2 == 0) log += random() % 11 == 0 ? "\r\n" : "\n";
        }
        writeFile(path, log);
        expectSameRuns(path, "mixed log " + std::to_string(i) + ":\n" + log);
    }
}

// --field's patterns join the filter by their literal: the values, and the
// times they give, are those of matching every line.
TEST(FilteredReading, FieldsGiveWhatReadingEveryLineGives) {
    readModels(false);  // else every line is read
    useFields({{"mb", "([0-9.]+) MB"},
               {"seconds", "c .*?([0-9.]+) seconds"},
               {"time_s", "[Tt]ime: +([0-9.]+)"},
               {"wall_s", "real time : +([0-9.]+)"},
               {"version", "[Vv]ersion:? (\\S+)"},
               {"last_answer", "^s (\\w+)"}});
    for (const LineFilter* filter : everyLinesWanted()) EXPECT_FALSE(filter->passesEveryLine());
    std::size_t valued = 0;
    for (const std::string& log : fixtureLogs()) {
        expectSameRuns(log, log);
        if (!fieldValue(everyLine(log), 0).empty()) ++valued;
    }
    EXPECT_GT(valued, 50u);  // the patterns do match: the comparison is not of empty values
    useFields({});
    readModels(true);
}

INSTANTIATE_TEST_SUITE_P(FilteredReading, ModelsRead, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Models" : "NoModels"; });
