// Checked answers: "v" lines read into models, and every answer judged by
// the models, the formulas and the metadata, on small hand-made campaigns.
#include "check.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "formats.hpp"
#include "formula.hpp"
#include "output.hpp"
#include "run_report.hpp"
#include "rules.hpp"
#include "summary.hpp"

namespace {

// A run read from a log's text, line by line, as the campaigns' logs are.
Run logRun(const std::string& instance, const std::string& text) {
    // Holds what the lines have said so far. readLine only adds to it; the run gets its values in
    // finishReading, once the last line is in, and judgeRun then works on those values.
    Reading reading;
    std::istringstream lines(text);
    // getline takes off the newline but leaves a carriage return, so readLine sees "\r" at the end
    // of a line from a Windows-style log.
    for (std::string line; std::getline(lines, line);) readLine(line, reading);
    Run run;
    run.instance = instance;
    // Made up, as there is no file here; warnings quote it, as in "a (result_also.txt)".
    run.log = "result_" + instance + ".txt";
    finishReading(reading, run);
    // No time limit is given from outside, so the status rests on the log's text alone.
    judgeRun(run, std::nullopt);
    return run;
}

// The values of variables 1..n as "+-0".
std::string values(const Model& model, long long n) {
    std::string out;
    // value() is positive for true, negative for false and 0 for a variable the model leaves open.
    // "v 1 -2" with n = 4 gives "+-00".
    for (long long v = 1; v <= n; ++v) out += model.value(v) > 0 ? '+' : model.value(v) < 0 ? '-' : '0';
    return out;
}

// runs.csv less the columns the checks do not touch: campaign,instance,status,reason,model,check.
std::string checkColumns(const Report& report) {
    std::string out;
    for (const Campaign& campaign : report.campaigns)
        for (const Run& run : campaign.runs) {
            out += campaign.label + ',' + run.instance + ',' + statusName(run.status) + ',' + run.reason + ',' +
                   run.modelCheck + ',';
            // An answer that nothing could decide has neither mark and gives an empty last column,
            // which is not the same as "ok".
            out += run.check == Run::Check::Ok ? "ok" : run.check == Run::Check::Wrong ? "wrong" : "";
            out += '\n';
        }
    return out;
}

Campaign campaignOf(const std::string& label, std::vector<std::pair<std::string, std::string>> logs) {
    Campaign campaign;
    campaign.label = label;
    for (const auto& [instance, text] : logs) campaign.runs.push_back(logRun(instance, text));
    return campaign;
}

// Keeps the report with the warnings raised on the way, since the tests look at both after one
// call of check.
struct Checked {
    Report report;
    std::vector<std::string> warnings;
};

// findFormulas, judgeCampaigns, checkAnswers and tally, as the program runs them.
void check(Checked& checked, const std::vector<std::string>& folders, const Metadata& metadata, unsigned threads = 1) {
    // Models are needed only when there are formulas to hold them against. Without folders the
    // model column stays empty, even for a run with "v" lines.
    checked.report.keepModels = !folders.empty();
    if (checked.report.keepModels) checked.report.formulas = findFormulas(folders, checked.warnings);
    judgeCampaigns(checked.report, std::nullopt);
    checkAnswers(checked.report, !folders.empty(), metadata, threads, checked.warnings);
    std::vector<std::string> untimed;  // the logs state no times: not what these tests are about
    // Comes last because the summary counts the marks checkAnswers has set: a wrong answer goes to
    // wrong and not to solved.
    tally(checked.report, untimed);
}

// (x1 or x2) and (not x1 or x3) and (not x2 or not x3)
const std::string small = "p cnf 3 3\n1 2 0\n-1 3 0\n-2 -3 0\n";

}  // namespace

TEST(ReportModels, VLinesAreReadIntoTheModel) {
    struct Case {
        const char* log;
        const char* values;  // of variables 1..4
        bool ended;
        // Empty when the "v" lines are well formed. A missing closing 0 is no problem in this
        // sense; it shows in ended alone.
        const char* problem;
    };
    // The twenty-digit literal does not fit 64 bits and is reported like any other text that is no
    // literal, not cut down to some other variable. A sign after the digits, as in "-3-", is
    // refused as well.
    const Case cases[] = {
        {"s SATISFIABLE\nv 1 -2\nv 3 0\n", "+-+0", true, ""},
        {"s SATISFIABLE\nv\t1\t-2 \t-4  0\r\n", "+-0-", true, ""},
        {"s SATISFIABLE\nv 1 -2\n", "+-00", false, ""},  // cut short: no closing 0
        {"s SATISFIABLE\nv 1 x2 0\n", "+000", true, "not a literal in the v lines: 'x2'"},
        {"s SATISFIABLE\nv 1 -3- 0\n", "+000", true, "not a literal in the v lines: '-3-'"},
        {"s SATISFIABLE\nv 1 99999999999999999999 0\n", "+000", true,
         "not a literal in the v lines: '99999999999999999999'"},
        {"s SATISFIABLE\nv 2 -2 0\n", "0000", true, "variable 2 given both values"},
        {"s SATISFIABLE\nv 1 0\nv 2 0\n", "+000", true, "literal 2 after the closing 0"},
        {"v 1 -2 0\ns SATISFIABLE\n", "+-00", true, ""},  // glucose may print the model first
    };
    for (const Case& c : cases) {
        // Inside a TEST body a plain Run would find the member function of that name in
        // testing::Test, so the type needs the leading ::.
        const ::Run run = logRun("x", c.log);
        // The lines below dereference the model, so a missing one has to end the test here.
        ASSERT_TRUE(run.model) << c.log;
        // Trouble in the "v" lines does not change the status; the answer stays SAT until it is
        // checked.
        EXPECT_EQ(run.status, Status::Sat) << c.log;
        EXPECT_TRUE(run.model->seen()) << c.log;
        EXPECT_EQ(run.model->ended(), c.ended) << c.log;
        EXPECT_EQ(run.model->problem, c.problem) << c.log;
        // Values are compared for sound models and for the row with a literal after the closing 0,
        // where those read before the 0 still hold. For the other problems the values column is
        // not tested.
        if (run.model->problem.empty() || std::string(c.problem).find("after") != std::string::npos) {
            EXPECT_EQ(values(*run.model, 4), c.values) << c.log;
        }
    }
    // No "v" line, no model; "vars 3" and "value" lines are not the model's.
    for (const char* log : {"s SATISFIABLE\n", "c vars 3\nvalue 1\ns SATISFIABLE\n"})
        EXPECT_FALSE(logRun("x", log).model) << log;
}

TEST(ReportChecks, AnswersAgainstModelsFormulasAndMetadata) {
    TempDir dir;
    // The formula in the subfolder shows that findFormulas also looks below the folder it is
    // given.
    std::filesystem::create_directories(dir / "cnf/deep");
    writeFile(dir / "cnf/small.cnf", small);
    writeFile(dir / "cnf/deep/also.cnf", small);
    writeFile(dir / "cnf/broken.cnf", "p cnf 2 1\n1 x 0\n");
    writeFile(dir / "cnf/nosat.cnf", "p cnf 1 2\n1 0\n-1 0\n");
    Checked checked;
    // small: 1 -2 3 satisfies it; -1 -2 3 leaves clause 1 unsatisfied.
    checked.report.campaigns.push_back(campaignOf(
        "a", {{"small", "s SATISFIABLE\nv 1 -2 3 0\n"}, {"also", "s SATISFIABLE\nv 1 -2 3 0\n"},
              {"broken", "s SATISFIABLE\nv 1 2 0\n"}, {"nosat", "s UNSATISFIABLE\n"},
              {"meta-only", "s SATISFIABLE\n"}, {"late", "s UNKNOWN\n"}}));
    checked.report.campaigns.push_back(campaignOf(
        "b", {{"small", "s SATISFIABLE\nv -1 -2 3 0\n"}, {"also", "s SATISFIABLE\n"}, {"broken", "s UNSATISFIABLE\n"},
              {"nosat", "s SATISFIABLE\nv 1 0\n"}, {"meta-only", "s UNSATISFIABLE\n"}}));
    checked.report.campaigns.push_back(campaignOf(
        "c", {{"small", "s UNSATISFIABLE\n"}, {"also", "s SATISFIABLE\nv 1 -2 3 4 0\n"}, {"nosat", "s UNSATISFIABLE\n"},
              {"meta-only", "s SATISFIABLE\n"}}));
    Metadata metadata;
    // The fields used here are the family, the known result and the place the row came from, which
    // the messages quote.
    metadata.byInstance["meta-only"] = {"fam", Status::Sat, "m.csv:2", ""};
    metadata.byInstance["also"] = {"", Status::Unsat, "m.csv:3", ""};  // a verified model disproves it
    metadata.byInstance["ghost"] = {"", Status::Sat, "m.csv:4", ""};
    check(checked, {dir / "cnf"}, metadata);

    // Traced for small: with -1 -2 3, clause 1 (x1 or x2) is false, so b is wrong. With a's 1 -2 3
    // all three clauses hold, which proves the instance SAT and makes c's UNSAT wrong. For also,
    // c's model sets a variable the formula lacks and is not used, yet the answer is ok because
    // a's model proves it.
    EXPECT_EQ(checkColumns(checked.report),
              "a,small,SAT,,VERIFIED,ok\n"
              "a,also,SAT,,VERIFIED,ok\n"
              "a,broken,SAT,,,\n"  // its formula cannot be read: left unchecked
              "a,nosat,UNSAT,,,\n"  // no model, no metadata: nothing decides
              "a,meta-only,SAT,no formula found,MISSING,\n"  // no formula: its model MISSING, unchecked whatever the metadata says

              "a,late,UNKNOWN,the solver answered UNKNOWN,,\n"
              "b,small,SAT,model: clause 1 unsatisfied,WRONG,wrong\n"
              "b,also,SAT,no model (no v lines),MISSING,ok\n"  // SAT is right, another model proves it
              "b,broken,UNSAT,,,\n"
              "b,nosat,SAT,model: clause 2 unsatisfied,WRONG,wrong\n"
              "b,meta-only,UNSAT,,,\n"
              "c,small,UNSAT,a model of a satisfies the formula,,wrong\n"
              "c,also,SAT,model sets variable 4, the formula has 3,MISSING,ok\n"
              "c,nosat,UNSAT,,,\n"
              "c,meta-only,SAT,no formula found,MISSING,\n");
    // Three campaigns and, as the last row, the virtual best of them.
    ASSERT_EQ(checked.report.summary.size(), 4u);
    const SummaryRow &a = checked.report.summary[0], &b = checked.report.summary[1], &c = checked.report.summary[2],
                     &vbs = checked.report.summary[3];
    EXPECT_EQ(a.solved, 5);
    EXPECT_EQ(a.wrong, 0);
    EXPECT_EQ(b.solved, 3);
    EXPECT_EQ(b.wrong, 2);
    // Wrong answers are left out of sat and unsat: b has 1 SAT, 2 UNSAT and 2 wrong, together its
    // 5 answers.
    EXPECT_EQ(b.sat + b.unsat + b.wrong, 5);
    EXPECT_EQ(c.solved, 3);
    EXPECT_EQ(c.wrong, 1);
    EXPECT_EQ(vbs.wrong, 0);
    EXPECT_EQ(vbs.solved, 5);  // late is solved by none
    // small: only a solves it right, so it is a's alone.
    EXPECT_EQ(a.unique, 1);
    EXPECT_EQ(checked.warnings,
              (std::vector<std::string>{
                  "metadata m.csv:3 gives UNSAT for also, but the model of a (result_also.txt) satisfies its formula; "
                  "the model stands",
                  "1 metadata row matches no instance of the report (by name or formula hash)"}));

    const InstanceCheck& broken = checked.report.checks.at("broken");
    EXPECT_FALSE(broken.problem.empty());
    EXPECT_EQ(broken.formula, dir / "cnf/broken.cnf");
    const InstanceCheck& smallCheck = checked.report.checks.at("small");
    // No metadata row names small; the expected result comes from a's verified model.
    EXPECT_EQ(smallCheck.expected, Status::Sat);
    EXPECT_EQ(smallCheck.variables, 3);
    EXPECT_EQ(smallCheck.clauses, 3);
    EXPECT_EQ(smallCheck.hash.size(), 32u);
    EXPECT_EQ(checked.report.checks.at("late").problem, "no formula found");
    // The metadata's result is recorded as expected, although without a formula the answers
    // themselves are left unmarked.
    EXPECT_EQ(checked.report.checks.at("meta-only").expected, Status::Sat);
    // The metadata's family is the instance's.
    for (const InstanceRow& row : checked.report.instances)
        EXPECT_EQ(row.family, row.instance == "meta-only" ? "fam" : "") << row.instance;
    EXPECT_EQ(wrongAnswers(checked.report),
              (std::vector<std::string>{"b on small: SAT, model: clause 1 unsatisfied",
                                        "b on nosat: SAT, model: clause 2 unsatisfied",
                                        "c on small: UNSAT, a model of a satisfies the formula"}));
    // The models are gone once checked.
    for (const Campaign& campaign : checked.report.campaigns)
        for (const ::Run& run : campaign.runs) EXPECT_FALSE(run.model) << campaign.label << " " << run.instance;
}

TEST(ReportChecks, MetadataAloneAndNothingAtAll) {
    // Builds new campaigns at each call, because check changes the report it is given.
    const auto campaigns = [] {
        return std::vector<Campaign>{campaignOf("a", {{"x", "s SATISFIABLE\nv 1 0\n"}, {"y", "s UNSATISFIABLE\n"}}),
                                     campaignOf("b", {{"x", "s UNSATISFIABLE\n"}, {"y", "s SATISFIABLE\n"}})};
    };
    {
        // Neither formulas nor metadata: nothing checked, no instances.csv, summary as before.
        Checked checked;
        checked.report.campaigns = campaigns();
        check(checked, {}, Metadata{});
        EXPECT_FALSE(checked.report.checked);
        EXPECT_TRUE(checked.report.checks.empty());
        EXPECT_EQ(checkColumns(checked.report), "a,x,SAT,,,\na,y,UNSAT,,,\nb,x,UNSAT,,,\nb,y,SAT,,,\n");
        // The two campaigns contradict each other on x, but with nothing to decide between them
        // both of a's answers count as solved.
        EXPECT_EQ(checked.report.summary[0].solved, 2);
        EXPECT_TRUE(checked.warnings.empty());
    }
    {
        // Metadata without formulas: its results decide; no formula, no model column.
        Checked checked;
        checked.report.campaigns = campaigns();
        Metadata metadata;
        metadata.byInstance["x"] = {"f1", Status::Unsat, "m.csv:2", ""};
        // Without formulas no hash is worked out, so this row can match nothing and is the one the
        // warning counts.
        metadata.byHash["0123456789abcdef0123456789abcdef"] = {"f2", Status::Sat, "m.csv:3", ""};
        check(checked, {}, metadata);
        EXPECT_TRUE(checked.report.checked);
        EXPECT_EQ(checkColumns(checked.report),
                  "a,x,SAT,metadata: UNSAT (m.csv:2),,wrong\na,y,UNSAT,,,\nb,x,UNSAT,,,ok\nb,y,SAT,,,\n");
        // No folder was given, so a formula that was not found is no problem to report.
        EXPECT_EQ(checked.report.checks.at("y").problem, "");
        EXPECT_EQ(checked.report.checks.at("x").family, "f1");
        EXPECT_EQ(checked.warnings,
                  (std::vector<std::string>{"1 metadata row matches no instance of the report (by name or formula hash)"}));
        std::string instances = withoutColumns(instancesCsv(checked.report), {"certified"});
        EXPECT_EQ(instances,
                  "instance,hash,variables,clauses,family,expected,formula,problem\n"
                  "x,,,,f1,UNSAT,,\n"
                  "y,,,,,,,\n");
    }
}

// Only a SAT answer's verified model proves the instance SAT: an earlier
// report's row that is no SAT answer (here TIMEOUT, over its limit) with
// VERIFIED in its model column proves nothing, and marks no UNSAT wrong.
TEST(ReportChecks, AVerifiedModelCountsOnlyForASatAnswer) {
    // The two rounds differ in the earlier row's status, reason and time; VERIFIED and Ok stay the
    // same, so a different outcome for b comes from the status.
    for (const Status status : {Status::Timeout, Status::Sat}) {
        Checked checked;
        // Built by hand, since a row of an earlier report carries the result of its model check
        // but no model to check again.
        Campaign earlier;
        earlier.label = "earlier";
        earlier.kind = CampaignKind::Runs;
        ::Run late;
        late.instance = "x";
        late.status = status;
        late.reason = status == Status::Sat ? "" : "over the 5 s limit";
        late.time = status == Status::Sat ? 1.0 : 9.0;
        late.modelCheck = "VERIFIED";
        late.check = Run::Check::Ok;
        earlier.runs.push_back(late);
        checked.report.campaigns = {earlier, campaignOf("b", {{"x", "s UNSATISFIABLE\n"}})};
        Metadata metadata;
        // The row gives a family and no result. It decides nothing, but some metadata has to be
        // there, as without folders and metadata no checking takes place.
        metadata.byInstance["x"] = {"f1", std::nullopt, "m.csv:2", ""};
        check(checked, {}, metadata);
        const bool sat = status == Status::Sat;
        EXPECT_EQ(checkColumns(checked.report),
                  std::string("earlier,x,") + statusName(status) + "," + late.reason.str() + ",VERIFIED,ok\n" +
                      (sat ? "b,x,UNSAT,a model of earlier satisfies the formula,,wrong\n" : "b,x,UNSAT,,,\n"))
            << statusName(status);
        EXPECT_EQ(checked.report.checks.at("x").expected, sat ? std::optional(Status::Sat) : std::nullopt);
    }
}

TEST(ReportChecks, TheThreadsChangeNothing) {
    TempDir dir;
    std::filesystem::create_directories(dir / "cnf");
    std::vector<std::pair<std::string, std::string>> a, b;
    for (int i = 0; i < 40; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        // Every fifth formula, 8 of the 40, is a contradiction; the others are satisfied by both
        // models used below.
        writeFile(dir / ("cnf/" + name + ".cnf"), i % 5 == 0 ? std::string("p cnf 1 2\n1 0\n-1 0\n") : small);
        a.emplace_back(name, i % 3 == 0 ? "s SATISFIABLE\nv -1 2 -3 0\n" : "s SATISFIABLE\nv 1 -2 3 0\n");
        // b answers UNSAT on 10 instances. On 8 of them a's model satisfies the formula, so those
        // are wrong; 0 and 20 fall on contradictions.
        b.emplace_back(name, i % 4 == 0 ? "s UNSATISFIABLE\n" : "s SATISFIABLE\nv 1 -2 3 0\n");
    }
    std::string first;
    for (const unsigned threads : {1u, 2u, 8u}) {
        Checked checked;
        // Rebuilt for each thread count, because checking drops the models.
        checked.report.campaigns = {campaignOf("a", a), campaignOf("b", b)};
        check(checked, {dir / "cnf"}, Metadata{}, threads);
        const std::string out = runsCsv(checked.report) + summaryCsv(checked.report) + instancesCsv(checked.report);
        // The single-threaded round comes first and sets the text that the rounds with 2 and 8
        // threads must repeat exactly.
        if (first.empty())
            first = out;
        else
            EXPECT_EQ(out, first) << threads << " threads";
    }
    // Three empty outputs would also be equal, so the text itself has to hold this.
    EXPECT_NE(first.find(",wrong,certified\n"), std::string::npos);
}
