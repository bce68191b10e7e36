// runs.csv's fact cells through the real writer, reader and rule table: a run
// of each rule, written with every reason reworded, read back and judged
// again gives the status and rule its own facts give under each limit.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "campaign.hpp"
#include "output.hpp"
#include "rules.hpp"
#include "summary.hpp"
#include "run_report.hpp"
#include "support.hpp"
#include "table_source.hpp"

namespace {

// Sends a fixed list of runs through judging and the written table, and checks that each verdict
// can be rebuilt from the cells. Both tests draw on that list: caseRun turns an entry into a fresh
// run, then judgeRun fills in its status, rule and reason. The first test writes the table once,
// reads it three times and compares each result with judge on the original facts; the second
// compares literal rows. Runs, saved verdicts and cases are paired by index, so their order has to
// survive the round trip.
struct Case {
    // Also the run's instance, the stem of its log and the key both tests look cases up by, so it
    // must be unique and a rename has to reach them too.
    const char* name;
    // Sets just the fields that differ from a default Run.
    std::function<void(::Run&)> facts;
    bool message = false;  // its reason is its message, which stands as written
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"read error", [](::Run& r) { r.end.readError = "cannot read"; }, true},
        {"solver error", [](::Run& r) { r.end.solverError = "parse error"; }, true},
        {"not started", [](::Run& r) { r.end.notStarted = true; }},
        {"crash signal", [](::Run& r) { r.end.signal = 11; r.time = 1; }, true},
        {"crash message", [](::Run& r) { r.end.crash = "segmentation fault"; r.end.exitStatus = 139; }, true},
        {"two answers", [](::Run& r) { r.end.twoAnswers = true; r.end.answer = Status::Sat; }},
        {"wrapper failure", [](::Run& r) { r.end.wrapperFailure = "signal(11)"; }, true},
        {"runlim out of time", [](::Run& r) { r.end.wrapperLimit = Status::Timeout; r.time = 4.99; }},
        {"runsolver out of memory", [](::Run& r) {
             r.end.wrapperLimit = Status::Memout;
             // Goes into the cell together with the limit, as runsolver:MEMOUT, and starts the
             // reason.
             r.end.wrapper = "runsolver";
             r.time = 3;
         }},
        // A crash signal after a memory message is no crash: the wrapper's verdict still decides.
        {"wrapper verdict, memory message and abort", [](::Run& r) {
             r.end.wrapperLimit = Status::Timeout;
             // The same message and signal come back in a later case without a wrapper limit,
             // where the memory message decides.
             r.end.memoryError = "std::bad_alloc";
             r.end.signal = 6;
             r.time = 4.8;
         }},
        {"over the limit", [](::Run& r) { r.end.answer = Status::Unsat; r.time = 7; }},
        {"memory message, then abort", [](::Run& r) { r.end.memoryError = "std::bad_alloc"; r.end.signal = 6; r.time = 1; },
         true},
        {"solver memout line", [](::Run& r) { r.end.solverMemout = true; r.time = 1.5; }, true},
        {"SIGTERM at the limit", [](::Run& r) { r.end.signal = 15; r.time = 4.8; r.wall = 4.9; }},
        {"SIGTERM early", [](::Run& r) { r.end.signal = 15; r.time = 1.5; r.wall = 1.5; }},
        {"SIGINT early", [](::Run& r) { r.end.signal = 2; r.time = 2.5; r.wall = 2.6; }},
        {"exit status 124", [](::Run& r) { r.end.exitStatus = 124; r.time = 4.7; r.wall = 4.95; }},
        {"solver's printed limit", [](::Run& r) { r.end.limitStated = true; r.printedLimit = 4; r.time = 4.01; }},
        {"solver's TIMEOUT line", [](::Run& r) { r.end.solverTimeout = true; r.time = 1; }},
        {"at the limit", [](::Run& r) { r.time = 4.9; }},
        {"solver's UNKNOWN at the limit", [](::Run& r) { r.end.answer = Status::Unknown; r.time = 4.8; }},
        {"empty log", [](::Run& r) { r.end.empty = true; }},
        {"unfinished", [](::Run& r) { r.end.unfinished = true; r.time = 0.5; }},
        {"SIGUSR1", [](::Run& r) { r.end.signal = 10; r.time = 1; }},
        {"ended early at the limit", [](::Run& r) { r.end.recognised = true; r.time = 4.6; r.wall = 4.7; }},
        {"ended early", [](::Run& r) { r.end.recognised = true; r.end.lineCut = true; r.time = 1.9; }},
        {"SAT", [](::Run& r) { r.end.answer = Status::Sat; r.end.exitStatus = 10; r.time = 1.8; }},
        {"UNSAT, a line cut", [](::Run& r) { r.end.answer = Status::Unsat; r.end.lineCut = true; r.time = 0.1; }},
        {"no output", [](::Run& r) { r.end.noOutput = true; r.time = 0.2; }},
        {"solver's INDETERMINATE", [](::Run& r) {
             r.end.answer = Status::Unknown;
             // Marks the answer as INDETERMINATE, which Status::Unknown alone doesn't tell; the
             // reason and the fact word both depend on it.
             r.end.indeterminate = true;
             r.time = 1.2;
         }},
        {"no answer", [](::Run& r) { r.time = 1; }},
    };
    return all;
}

::Run caseRun(const Case& c) {
    ::Run run;
    run.instance = c.name;
    run.log = std::string(c.name) + ".log";
    // Works on a new Run at each call, so a run judged or reworded earlier can't leak into the
    // expected verdict.
    c.facts(run);
    return run;
}

}  // namespace

TEST(RunsFacts, EveryRuleReadBackFromItsCellsWhateverItsReasonSays) {
    constexpr double made = 5;
    Report written;
    Campaign campaign;
    campaign.label = "c";
    campaign.limit = made;
    std::vector<Verdict> asMade;
    for (const Case& c : cases()) {
        ::Run run = caseRun(c);
        // Has to come before the rewording, since judging sets the reason too.
        judgeRun(run, made);
        // The rule saved here tells later whether a message still decides, and so whether the
        // reworded text should come back.
        asMade.push_back({run.status, run.rule, run.reason.str()});
        // A reader that took its facts from the reason's wording would now reach another verdict.
        run.reason = std::string("reworded ") + c.name;
        campaign.runs.push_back(run);
    }
    written.campaigns.push_back(campaign);
    // Every rule but the bookkeeping one is among the cases.
    for (int rule = 1; rule <= static_cast<int>(Rule::NoAnswer); ++rule) {
        // A new rule numbered up to NoAnswer fails here until some case yields it under the 5 s
        // limit.
        bool met = false;
        for (const Verdict& verdict : asMade) met = met || verdict.rule == static_cast<Rule>(rule);
        EXPECT_TRUE(met) << ruleName(static_cast<Rule>(rule));
    }
    TempDir dir;
    const std::string path = dir / "runs.csv";
    writeFile(path, runsCsv(written));
    // The 7 s run is past the limit under 5 and 2 but within it under 10; the 4.9 s run is just
    // short of 5, past 2 and far from 10.
    for (const double again : {made, 2.0, 10.0}) {
        const CampaignSource source{"", path, TableKind::Runs, false};
        std::vector<Campaign> campaigns;
        Report report;
        std::vector<std::string> warnings;
        std::string error;
        ASSERT_TRUE(readTable(source, TableSettings{}, campaigns, report, warnings, error)) << error;
        // Fatal, because campaigns[0] is indexed below.
        ASSERT_EQ(campaigns.size(), 1u);
        report.campaigns = campaigns;
        judgeCampaigns(report, again, &warnings);
        // front() is evaluated only when the check fails, so it isn't called on an empty list.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        // Taken from the report, which judgeCampaigns worked on; the local campaigns still hold
        // the runs as read. The leading :: is needed because a plain Run in a test body names a
        // member of gtest's Test.
        const std::vector<::Run>& back = report.campaigns[0].runs;
        ASSERT_EQ(back.size(), cases().size());
        for (std::size_t k = 0; k < cases().size(); ++k) {
            const Case& c = cases()[k];
            const ::Run& run = back[k];
            const Verdict expected = judge(caseRun(c), again);
            const std::string where = std::string(c.name) + " under -t " + std::to_string(again);
            // What runs.csv does not keep: the answer of a run that was over the limit.
            if (std::string(c.name) == "over the limit" && again == 10) {
                // Judged at 5 s, this 7 s run was written as over the limit, without its UNSAT.
                // Under 10 s the time no longer decides and no answer is left to find, while the
                // original facts still hold one. Under 2 s it is over the limit again and needs no
                // exception.
                EXPECT_EQ(run.status, Status::Unknown) << where;
                EXPECT_EQ(run.rule, Rule::NoAnswer) << where;
                continue;
            }
            EXPECT_EQ(statusName(run.status), std::string(statusName(expected.status))) << where;
            EXPECT_EQ(ruleName(run.rule), ruleName(expected.rule)) << where;
            // A message stands as written while it decides; any other reason is the table's again.
            if (c.message && run.rule == asMade[k].rule)
                EXPECT_EQ(run.reason, std::string("reworded ") + c.name) << where;
            else
                EXPECT_EQ(run.reason, expected.reason) << where;
        }
    }
}

// The cells as written: each fact in its column, empty where the end lacks it.
TEST(RunsFacts, CellsNameTheEndsFacts) {
    Report report;
    Campaign campaign;
    campaign.label = "c";
    campaign.limit = 5;
    // Rows come out in this order, not the list's: SAT is last here. A name that matches no case
    // adds no row, so the comparison below fails.
    for (const char* name : {"runsolver out of memory", "SIGTERM at the limit", "exit status 124",
                             "solver's printed limit", "ended early", "solver's INDETERMINATE", "SAT"}) {
        for (const Case& c : cases())
            if (std::string(c.name) == name) {
                ::Run run = caseRun(c);
                judgeRun(run, *campaign.limit);
                // Leaves the third cell of each row empty.
                run.log = "";
                campaign.runs.push_back(run);
            }
    }
    report.campaigns.push_back(campaign);
    // Less the proof column, which has tests of its own.
    const std::string table = withoutColumns(runsCsv(report), {"proof"});
    // Skips the header line. After the rule come the signal, exit status, wrapper verdict, limit
    // and fact words, then a cell empty in all these rows. The limit cell holds the campaign's 5
    // for the stopped runs but the solver's own 4 for the printed limit. Several fact words share
    // one cell, split by spaces, as in "no-answer-line line-cut".
    EXPECT_EQ(table.substr(table.find('\n') + 1),
              "c,runsolver out of memory,,MEMOUT,3,,,,,,,runsolver: out of memory,,,,WrapperVerdict,,,runsolver:MEMOUT,,,\n"
              "c,SIGTERM at the limit,,TIMEOUT,4.8,4.9,,,,,,stopped by signal 15 at the 5 s limit,,,,Stopped,15,,,5,,\n"
              "c,exit status 124,,TIMEOUT,4.7,4.95,,,,,,stopped with exit status 124 at the 5 s limit,,,,Stopped,,124,,5,,\n"
              "c,solver's printed limit,,TIMEOUT,4.01,,,,,,,solver limit 4 s,,,,SolverLimit,,,,4,,\n"
              "c,ended early,,UNKNOWN,1.9,,,,,,,ended without an answer at 1.9 s; a line was cut at 64 MiB,,,,EndedEarly,,,,,"
              "no-answer-line line-cut,\n"
              "c,solver's INDETERMINATE,,UNKNOWN,1.2,,,,,,,the solver answered INDETERMINATE at 1.2 s,,,,NoAnswer,,,,,"
              "answered-indeterminate,\n"
              "c,SAT,,SAT,1.8,,,,,,,,,,,Answer,,10,,,,\n");}
