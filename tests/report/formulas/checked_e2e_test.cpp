// Checked answers end to end: the real binary on real cadical, picosat and
// cryptominisat5 logs of small formulas (tests/fixtures/report/checked, see
// its README), with --cnf and --meta; whole tables, standard error, exit status.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_report.hpp"

namespace fs = std::filesystem;

namespace {

const std::string checked = std::string(REPORT_FIXTURES_DIR) + "/checked";
const std::string tryHelp = "Try 'quorvex-report --help' for more information.\n";

// The fixture's three campaigns with its formulas and metadata, run in the
// fixture folder so that the formulas' paths are the short relative ones.
RunResult runChecked(const std::string& out, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"-q", "-o", out, "--cnf", "formulas", "--meta", "meta.csv"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    for (const char* campaign : {"cadical", "picosat", "cryptominisat"}) arguments.push_back(campaign);
    return runReport(arguments, inDirectory(checked));
}

// Every file of a report folder, by name.
std::map<std::string, std::string> folderFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : listDirectory(folder)) files[name] = readFile(folder + "/" + name);
    return files;
}

}  // namespace

// cut15's formula cannot be read: --keep-unchecked scores it, as every report did before instances were left out.
TEST(CheckedEndToEnd, RealLogsAgainstTheirFormulasAndMetadata) {
    TempDir dir;
    const RunResult outcome = runChecked(dir / "out", {"--keep-unchecked"});
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "quorvex-report: warning: metadata meta.csv:3 gives UNSAT for sat25, but the model of cadical "
              "(result_sat25.txt) satisfies its formula; the model stands\n"
              "quorvex-report: warning: 1 metadata row matches no instance of the report (by name or formula hash)\n"
              "quorvex-report: disagreement on php5: SAT by picosat, UNSAT by cadical, cryptominisat\n"
              "quorvex-report: disagreement on sat30: SAT by cadical, cryptominisat, UNSAT by picosat\n"
              "quorvex-report: wrong answer: cadical on sat20: SAT, model: clause 60 unsatisfied\n"
              "quorvex-report: wrong answer: picosat on php5: SAT, no model (no v lines); metadata: UNSAT "
              "(meta.csv:4)\n"
              "quorvex-report: wrong answer: picosat on sat30: UNSAT, a model of cadical satisfies the formula\n");
    // Wrong answers are still errors of the solvers, not of the run: exit status 0.
    EXPECT_EQ(outcome.status, 0);
    // cut15's formula cannot be decompressed: its answers stay unchecked. cryptominisat5 takes
    // no clause spanning lines (sat20); its sat25 log has no model, which the others' models cover.
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"),
              "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,"
              "model,check,family\n"
              "cadical,cut15,cadical sc2021,SAT,0,0,3.54,,,0,result_cut15.txt,,,,\n"
              "cadical,php5,cadical sc2021,UNSAT,0,0,3.6,32,35,290,result_php5.txt,,,ok,pigeonhole\n"
              "cadical,sat20,cadical sc2021,SAT,0,0,3.45,,,0,result_sat20.txt,model: clause 60 unsatisfied,WRONG,"
              "wrong,random-3sat\n"
              "cadical,sat25,cadical sc2021,SAT,0,0,3.54,,,0,result_sat25.txt,,VERIFIED,ok,random-3sat\n"
              "cadical,sat30,cadical sc2021,SAT,0,0,3.62,1,17,35,result_sat30.txt,,VERIFIED,ok,\n"
              "picosat,cut15,picosat 965,SAT,0,,0,0,7,15,result_cut15.txt,,,,\n"
              "picosat,php5,picosat 965,SAT,0,,0,30,39,469,result_php5.txt,no model (no v lines); metadata: UNSAT "
              "(meta.csv:4),MISSING,wrong,pigeonhole\n"
              "picosat,sat20,picosat 965,SAT,0,,0,2,14,31,result_sat20.txt,,VERIFIED,ok,random-3sat\n"
              "picosat,sat25,picosat 965,SAT,0,,0,1,12,30,result_sat25.txt,,VERIFIED,ok,random-3sat\n"
              "picosat,sat30,picosat 965,UNSAT,0,,0,0,12,30,result_sat30.txt,a model of cadical satisfies the "
              "formula,,wrong,\n"
              "cryptominisat,cut15,cryptominisat 5.11.4,SAT,0,,5.503906,3,12,27,result_cut15.txt,,,,\n"
              "cryptominisat,php5,cryptominisat 5.11.4,UNSAT,0,,5.457031,31,34,289,result_php5.txt,,,ok,pigeonhole\n"
              "cryptominisat,sat20,cryptominisat 5.11.4,ERROR,,,,,,,result_sat20.txt,solver error,,,random-3sat\n"
              "cryptominisat,sat25,cryptominisat 5.11.4,SAT,0,,5.539062,1,12,32,result_sat25.txt,no model (no v "
              "lines),MISSING,ok,random-3sat\n"
              "cryptominisat,sat30,cryptominisat 5.11.4,SAT,0,,5.558594,5,21,74,result_sat30.txt,,VERIFIED,ok,\n");
    // A wrong answer is not solved, nor SAT or UNSAT: the counts still add up to the instances.
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"),
              "campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s,unique,"
              "disagreements,wrong\n"
              "cadical,5,4,3,1,0,0,0,0,0,,0,0,2,1\n"
              "picosat,5,3,3,0,0,0,0,0,0,,0,1,2,2\n"
              "cryptominisat,5,4,3,1,0,0,0,1,0,,0,0,2,0\n"
              "VBS,5,5,4,1,0,0,0,0,0,,0,1,2,0\n");
    EXPECT_EQ(readInstancesCsv(dir / "out/instances.csv"),
              "instance,hash,variables,clauses,family,expected,formula,problem\n"
              "cut15,,,,,,formulas/random/cut15.cnf.xz,cannot decompress: Lzma library error:  No progress is "
              "possible\n"
              "php5,7bbdf8b52ed6320deb469e51c5661d73,20,45,pigeonhole,UNSAT,formulas/crafted/php5.cnf.gz,\n"
              "sat20,0a31b771a274b3ad598ea6fcd4688aa3,20,60,random-3sat,SAT,formulas/random/sat20.cnf,\n"
              "sat25,590a8cc1ebb3ff7f0e935c7fc994f8b4,25,75,random-3sat,SAT,formulas/random/sat25.cnf.bz2,\n"
              "sat30,8dc4d7ec9d1eeb536243c37e66dd4d14,30,90,,SAT,formulas/random/sat30.cnf.xz,\n");
    // The metadata's families make the families table, a wrong answer unsolved there too.
    const std::string families = readFile(dir / "out/families.csv");
    EXPECT_NE(families.find("\npigeonhole,picosat,1,0,0,0,0,0,0,0,0,,0\n"), std::string::npos) << families;
    EXPECT_NE(families.find("\nrandom-3sat,cadical,2,1,1,0,0,0,0,0,0,,0\n"), std::string::npos) << families;
    // The page: the wrong answers' section, and the summary's column in red where it is not 0.
    const std::string page = readFile(dir / "out/index.html");
    EXPECT_NE(page.find("<section id=\"wrong\">"), std::string::npos);
    EXPECT_NE(page.find("<tr><td class=\"text\">picosat</td><td class=\"text\">sat30</td><td class=\"text\">UNSAT</td>"
                        "<td class=\"text wrap\">a model of cadical satisfies the formula</td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<td class=\"alert\" title=\"answers a model or the metadata disproves\">2</td>"),
              std::string::npos);
}

TEST(CheckedEndToEnd, OneThreadAndManyWriteTheSameReport) {
    TempDir dir;
    const RunResult one = runChecked(dir / "one", {"-j", "1"});
    const RunResult many = runChecked(dir / "many", {"-j", "8"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(many.status, 0);
    EXPECT_EQ(one.err, many.err);
    const auto a = folderFiles(dir / "one"), b = folderFiles(dir / "many");
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [name, text] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        EXPECT_TRUE(text == b.at(name)) << name << " differs";
    }
    EXPECT_TRUE(a.count("instances.csv"));
}

TEST(CheckedEndToEnd, MetadataKeyedByTheFormulasHash) {
    TempDir dir;
    // sat30's hash, as instances.csv names it; php5's, which meta.csv names too (its row
    // by name wins); a hash that matches nothing.
    writeFile(dir / "meta.csv",
            "hash,family,result\n"
            "8dc4d7ec9d1eeb536243c37e66dd4d14,uniform,unsat\n"
            "7bbdf8b52ed6320deb469e51c5661d73,php,UNSATISFIABLE\n"
            "00000000000000000000000000000000,none,sat\n");
    const RunResult outcome = runReport(
        {"-q", "-o", dir / "out", "--cnf", "formulas", "--keep-unchecked", "--meta", dir / "meta.csv", "--meta",
         "meta.csv", "cadical", "cryptominisat"},
        inDirectory(checked));
    EXPECT_EQ(outcome.err,
              "quorvex-report: warning: metadata meta.csv:3 gives UNSAT for sat25, but the model of cadical "
              "(result_sat25.txt) satisfies its formula; the model stands\n"
              "quorvex-report: warning: metadata " + (dir / "meta.csv") +
                  ":2 gives UNSAT for sat30, but the model of cadical (result_sat30.txt) satisfies its formula; the "
                  "model stands\n"
                  "quorvex-report: warning: 2 metadata rows match no instance of the report (by name or formula hash)\n"
                  "quorvex-report: wrong answer: cadical on sat20: SAT, model: clause 60 unsatisfied\n");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(readInstancesCsv(dir / "out/instances.csv"),
              "instance,hash,variables,clauses,family,expected,formula,problem\n"
              "cut15,,,,,,formulas/random/cut15.cnf.xz,cannot decompress: Lzma library error:  No progress is "
              "possible\n"
              "php5,7bbdf8b52ed6320deb469e51c5661d73,20,45,pigeonhole,UNSAT,formulas/crafted/php5.cnf.gz,\n"
              // No model of sat20 stands here: the metadata's SAT is expected.
              "sat20,0a31b771a274b3ad598ea6fcd4688aa3,20,60,random-3sat,SAT,formulas/random/sat20.cnf,\n"
              "sat25,590a8cc1ebb3ff7f0e935c7fc994f8b4,25,75,random-3sat,SAT,formulas/random/sat25.cnf.bz2,\n"
              "sat30,8dc4d7ec9d1eeb536243c37e66dd4d14,30,90,uniform,SAT,formulas/random/sat30.cnf.xz,\n");
    const std::string runs = readRunsCsv(dir / "out/runs.csv");
    EXPECT_NE(runs.find("\ncadical,php5,cadical sc2021,UNSAT,0,0,3.6,32,35,290,result_php5.txt,,,ok,pigeonhole\n"),
              std::string::npos)
        << runs;
}

TEST(CheckedEndToEnd, AtMostTenWrongAnswersAreNamed) {
    TempDir dir;
    fs::create_directories(dir / "cnf");
    fs::create_directories(dir / "c");
    for (int i = 0; i < 12; ++i) {
        std::string name = "x";
        name += std::to_string(10 + i);
        writeFile(dir / ("cnf/" + name + ".cnf"), "p cnf 2 2\n1 0\n-2 0\n");
        writeFile(dir / ("c/result_" + name + ".txt"),
                "c Solver time: 0.5 s\ns SATISFIABLE\nv " + std::string(i % 2 ? "1 2" : "-1 -2") + " 0\n");
    }
    const RunResult outcome = runReport({"-q", "-o", dir / "out", "--cnf", dir / "cnf", dir / "c"});
    std::string expected;
    for (int i = 0; i < 10; ++i) {
        expected += "quorvex-report: wrong answer: c on x" + std::to_string(10 + i) + ": SAT, model: clause ";
        expected += i % 2 ? "2" : "1";
        expected += " unsatisfied\n";
    }
    expected += "quorvex-report: \u2026 and 2 more wrong answers (runs.csv)\n";
    EXPECT_EQ(outcome.err, expected);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"),
              "campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s,unique,"
              "disagreements,wrong\n"
              "c,12,0,0,0,0,0,0,0,0,,0,0,0,12\n"
              // Every run of each instance is wrong: so is the VBS's.
              "VBS,12,0,0,0,0,0,0,0,0,,0,0,0,12\n");
}

TEST(CheckedEndToEnd, FormulaFoldersAndMetadataFilesOnTheCommandLine) {
    TempDir dir;
    fs::create_directories(dir / "c");
    writeFile(dir / "c/result_x.txt", "c Solver time: 0.5 s\ns SATISFIABLE\n");
    writeFile(dir / "nokey.csv", "name,result\nx,sat\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
        int status;
    };
    const Case cases[] = {
        {{"--cnf", dir / "missing"},
         "quorvex-report: formula folder '" + (dir / "missing") + "' is not a directory\n" + tryHelp, 2},
        {{"--cnf"}, "quorvex-report: option '--cnf' needs an argument\n" + tryHelp, 2},
        {{"--meta", dir / "nokey.csv"},
         "quorvex-report: " + (dir / "nokey.csv") + ": no instance or hash column in its header row (name,result)\n", 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"-q", "-o", dir / "out"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        if (c.arguments.size() > 1) arguments.push_back(dir / "c");
        const RunResult outcome = runReport(arguments);
        EXPECT_EQ(outcome.err, c.err) << c.arguments[0];
        EXPECT_EQ(outcome.status, c.status) << c.arguments[0];
        EXPECT_FALSE(fs::exists(dir / "out")) << c.arguments[0];
    }
    // A metadata file that cannot be read stops the run before any log is read.
    const RunResult outcome = runReport({"-q", "-o", dir / "out", "--meta", dir / "absent.csv", dir / "c"});
    EXPECT_TRUE(outcome.err.starts_with("quorvex-report: ")) << outcome.err;
    EXPECT_NE(outcome.err.find("absent.csv"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.status, 1);
    // Without --cnf and --meta nothing is checked and no instances.csv is written.
    EXPECT_EQ(runReport({"-q", "-o", dir / "out", dir / "c"}).status, 0);
    EXPECT_FALSE(fs::exists(dir / "out/instances.csv"));
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"),
              "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,"
              "model,check,family\n"
              "c,x,,SAT,,,,,,,result_x.txt,,,,\n");
}

// "v" lines naming variables 2^30 and 2^40 cost their literals, not a quarter
// of a GB each: eight such logs, one instance with a formula, report in a few
// MB; the model of the instance without a formula is not kept, and MISSING.
TEST(CheckedEndToEnd, HugeModelVariablesCostNoMemory) {
    TempDir dir;
    fs::create_directories(dir / "camp");
    fs::create_directories(dir / "cnf");
    for (int i = 1; i <= 8; ++i)
        writeFile(dir / "camp/result_f" + std::to_string(i) + ".txt",
                "c CaDiCaL Version 1.5\ns SATISFIABLE\nv 1 -2 1073741824 -1099511627776 0\n");
    writeFile(dir / "cnf/f1.cnf", "p cnf 2 1\n1 2 0\n");
    const RunResult outcome = runReport({"-q", "-o", dir / "out", "--cnf", dir / "cnf", dir / "camp"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_LT(outcome.peakMb, 200.0);
    std::string runs =
        "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,check,family\n"
        "camp,f1,cadical,SAT,,,,,,,result_f1.txt,\"model sets variable 1099511627776, the formula has 2\",MISSING,,\n";
    for (int i = 2; i <= 8; ++i)
        runs += "camp,f" + std::to_string(i) + ",cadical,SAT,,,,,,,result_f" + std::to_string(i) +
                ".txt,no formula found,MISSING,,\n";
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), runs);
}
