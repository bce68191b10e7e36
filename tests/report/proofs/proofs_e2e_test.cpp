// Proof checkers' verdicts end to end: the real binary on real cadical and
// picosat runs with drat-trim's and lrat-check's output beside them
// (tests/fixtures/report/proofs, see its README and exit-statuses.tsv).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_report.hpp"

namespace fs = std::filesystem;

namespace {

const std::string proofs = std::string(REPORT_FIXTURES_DIR) + "/proofs";
const std::vector<std::string> campaigns = {"cadical-drat", "cadical-binary", "picosat-rup", "cadical-lrat-via-drat-trim",
                                            "faulty"};

// campaign/instance -> the run's row of runs.csv.
std::map<std::string, std::map<std::string, std::string>> rowsByRun(const std::string& path) {
    std::map<std::string, std::map<std::string, std::string>> rows;
    for (auto& row : runsRows(path)) rows[row["campaign"] + "/" + row["instance"]] = row;
    return rows;
}

// runs.csv with its proof column, less the columns that have tests of their own.
std::string proofRuns(const std::string& path) {
    return withoutColumns(readFile(path), {"signal", "exit_status", "wrapper_verdict", "limit_s", "ended", "replicate"});
}

}  // namespace

// Every run's proof status as the fixture's README and exit-statuses.tsv say:
// the checker's exit status 0 verified it and 1 rejected it, but for the
// drat-trim -t 1 run, whose "s TIMEOUT" exited 0; a SAT run has no proof.
TEST(ProofVerdicts, EveryRunAsExitStatusesSay) {
    TempDir dir;
    std::vector<std::string> arguments = {"-q", "-o", dir / "out"};
    arguments.insert(arguments.end(), campaigns.begin(), campaigns.end());
    const RunResult outcome = runReport(arguments, inDirectory(proofs));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto rows = rowsByRun(dir / "out/runs.csv");
    std::ifstream tsv(proofs + "/exit-statuses.tsv");
    std::string line;
    std::getline(tsv, line);  // its header
    int checks = 0, solverRuns = 0;
    std::map<std::string, int> solverExit;
    while (std::getline(tsv, line)) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        ASSERT_EQ(cells.size(), 4u) << line;
        const std::string run = cells[0] + "/" + cells[1];
        const auto row = rows.find(run);
        ASSERT_NE(row, rows.end()) << run;
        const int exit = std::stoi(cells[3]);
        if (cells[2] == "solver") {
            ++solverRuns;
            EXPECT_EQ(row->second.at("status"), exit == 20 ? "UNSAT" : "SAT") << run;
            if (exit == 10) {
                EXPECT_EQ(row->second.at("proof"), "") << run;
            }
            continue;
        }
        ++checks;
        const bool timedOut = cells[2].find("-t 1") != std::string::npos;
        const std::string expected = timedOut ? "TIMEOUT" : exit == 0 ? "VERIFIED" : "REJECTED";
        EXPECT_EQ(row->second.at("proof"), expected) << run << " (" << cells[2] << ")";
        EXPECT_EQ(row->second.at("status"), "UNSAT") << run;
        // The reason names the checker and its verdict line.
        const std::string checker = cells[2].substr(0, cells[2].find(' '));
        EXPECT_TRUE(row->second.at("reason").starts_with(checker + ": ")) << run << ": " << row->second.at("reason");
    }
    EXPECT_EQ(checks, 65);
    // The faulty folder's runs have no solver row of their own.
    EXPECT_EQ(static_cast<int>(rows.size()), solverRuns + 5) << "a proof or a checker's output read as a log";
}

// The fault of each file in faulty/, whole: each rejected or out of time, and
// still UNSAT, the reason naming the checker's line.
TEST(ProofVerdicts, TheFaultyProofsWhole) {
    TempDir dir;
    const RunResult outcome = runReport({"-q", "-o", dir / "out", "faulty"}, inDirectory(proofs));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(proofRuns(dir / "out/runs.csv"),
              "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,"
              "model,check,family,rule,proof\n"
              "faulty,php-10,cadical sc2021,UNSAT,2.93,2.93,16.56,319668,365834,4543518,result_php-10.txt,"
              "drat-trim: s TIMEOUT,,,,Answer,TIMEOUT\n"
              "faulty,php-6,cadical sc2021,UNSAT,0,0,15.07,137,174,1600,result_php-6.txt,lrat-check: c NOT VERIFIED,,,,"
              "Answer,REJECTED\n"
              "faulty,php-7,cadical sc2021,UNSAT,0,0,15.07,994,1221,13143,result_php-7.txt,drat-trim: s NOT VERIFIED,,,,"
              "Answer,REJECTED\n"
              "faulty,uf120-u00,cadical sc2021,UNSAT,0,0,15.07,398,415,9006,result_uf120-u00.txt,"
              "drat-trim: s NOT VERIFIED,,,,Answer,REJECTED\n"
              "faulty,uf60-u00,cadical sc2021,UNSAT,0,0,15.07,61,61,879,result_uf60-u00.txt,drat-trim: s NOT VERIFIED,,,,"
              "Answer,REJECTED\n");
}

// The checker's lines after the solver's in one log: read as the checker's
// (its "s TIMEOUT" and "c verification time" are not the solver's), the
// solver's counts and times kept.
TEST(ProofVerdicts, TheCheckersLinesAfterTheSolversInTheLog) {
    TempDir dir;
    const RunResult outcome = runReport({"-q", "-o", dir / "out", "in-log"}, inDirectory(proofs));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(proofRuns(dir / "out/runs.csv"),
              "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,"
              "model,check,family,rule,proof\n"
              "in-log,cadical-drat-php-5,cadical sc2021,UNSAT,0,0,15.07,32,35,290,result_cadical-drat-php-5.txt,"
              "drat-trim: s VERIFIED,,,,Answer,VERIFIED\n"
              "in-log,cadical-lrat-via-drat-trim-php-6,cadical sc2021,UNSAT,0,0,15.07,137,174,1600,"
              "result_cadical-lrat-via-drat-trim-php-6.txt,lrat-check: c VERIFIED,,,,Answer,VERIFIED\n"
              "in-log,faulty-php-10,cadical sc2021,UNSAT,2.93,2.93,16.56,319668,365834,4543518,result_faulty-php-10.txt,"
              "drat-trim: s TIMEOUT,,,,Answer,TIMEOUT\n"
              "in-log,picosat-rup-php-5,,UNSAT,,,,,,,result_picosat-rup-php-5.txt,drat-trim: s NOT VERIFIED,,,,Answer,"
              "REJECTED\n");
}

// A rejected proof makes no answer wrong: picosat's sound RUP proofs, all
// rejected, leave its UNSAT answers standing and solved, none wrong, under --cnf too.
TEST(ProofVerdicts, ARejectedProofIsNoWrongAnswer) {
    TempDir dir;
    const RunResult outcome = runReport({"-q", "-o", dir / "out", "--cnf", "formulas", "picosat-rup"}, inDirectory(proofs));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    int rejected = 0;
    for (auto& row : runsRows(dir / "out/runs.csv")) {
        EXPECT_NE(row["check"], "wrong") << row["instance"];
        rejected += row["proof"] == "REJECTED";
    }
    EXPECT_EQ(rejected, 14);
    const std::string summary = readFile(dir / "out/summary.csv");
    EXPECT_NE(summary.find("\npicosat-rup,18,18,3,15,0,0,0,0,0,"), std::string::npos) << summary;
    // Certified: the one verified proof (triv-empty-clause) and the three verified models.
    EXPECT_NE(summary.find("\npicosat-rup,18,18,3,15,0,0,0,0,0,,,18,0,0,4\n"), std::string::npos) << summary;
    std::map<std::string, std::string> certified;
    std::istringstream instances(readFile(dir / "out/instances.csv"));
    std::string line;
    std::getline(instances, line);
    EXPECT_TRUE(line.ends_with(",problem,certified")) << line;
    while (std::getline(instances, line)) certified[line.substr(0, line.find(','))] = line.substr(line.rfind(',') + 1);
    for (const auto& [instance, answer] : certified)
        EXPECT_EQ(answer, instance == "triv-empty-clause" ? "UNSAT" : instance.starts_with("uf50-s") ? "SAT" : "") << instance;
    EXPECT_EQ(certified.size(), 18u);
}

// An UNSAT run with no checker output is MISSING; an empty output, or one cut
// before its verdict, is NO VERDICT; the output compressed, in a folder or an
// archive, is read as the plain one; a proof beside the log is never a log.
TEST(ProofVerdicts, SideFilesInFoldersAndArchives) {
    TempDir dir;
    const fs::path campaign = dir / "c";
    fs::create_directories(campaign);
    const std::string drat = proofs + "/cadical-drat/";
    for (const char* instance : {"php-5", "php-6", "php-7", "php-8", "uf50-s00"})
        fs::copy_file(drat + "result_" + instance + ".txt", campaign / ("result_" + std::string(instance) + ".txt"));
    // php-5: none; php-6: empty; php-7: cut before its verdict; php-8: gzip'd.
    writeFile(campaign / "result_php-6.check", "");
    const std::string real = readFile(drat + "result_php-7.check.txt");
    writeFile(campaign / "result_php-7.check.txt", real.substr(0, real.find("\rs VERIFIED")));
    ASSERT_EQ(std::system(("gzip -c " + drat + "result_php-8.check.txt > " + (campaign / "result_php-8.check.txt.gz").string()).c_str()), 0);
    fs::copy_file(proofs + "/faulty/uf60-u00.drat", campaign / "php-8.drat");
    ASSERT_EQ(std::system(("cd " + dir.path() + " && tar czf c.tar.gz c").c_str()), 0);
    for (const std::string source : {"c", "c.tar.gz"}) {
        const RunResult outcome = runReport({"-q", "-o", dir / ("out-" + source), source}, inDirectory(dir.path()));
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const auto rows = rowsByRun(dir / ("out-" + source + "/runs.csv"));
        ASSERT_EQ(rows.size(), 5u) << source;
        const std::string label = rows.begin()->second.at("campaign");
        const std::map<std::string, std::pair<std::string, std::string>> expected = {
            {"php-5", {"MISSING", ""}},
            {"php-6", {"NO VERDICT", "checker: no verdict line"}},
            {"php-7", {"NO VERDICT", "drat-trim: no verdict line"}},
            {"php-8", {"VERIFIED", "drat-trim: s VERIFIED"}},
            {"uf50-s00", {"", ""}},
        };
        for (const auto& [instance, proof] : expected) {
            const auto& row = rows.at(label + "/" + instance);
            EXPECT_EQ(row.at("proof"), proof.first) << source << " " << instance;
            EXPECT_EQ(row.at("reason"), proof.second) << source << " " << instance;
        }
    }
}

// --certified on a small set, scored by hand. faulty's three UNSAT answers
// (php-7 and uf60-u00 rejected, php-10's check out of time) and cadical's two
// verified proofs and one verified model, four instances, a 10 s limit:
// without it both solve 3 (faulty PAR-2 0 + 2.93 + 0 + 20, cadical 20, VBS
// all 4 in 2.93); with it faulty solves none (PAR-2 4 x 20 = 80), its
// statuses kept and its checks "uncertified", and the VBS loses php-10.
TEST(ProofVerdicts, CertifiedScoresByHand) {
    TempDir dir;
    const auto copy = [&](const std::string& campaign, std::initializer_list<const char*> instances) {
        fs::create_directories(dir / campaign);
        for (const char* instance : instances)
            for (const char* suffix : {".txt", ".check.txt"}) {
                const std::string name = "result_" + std::string(instance) + suffix;
                if (fs::exists(proofs + "/" + campaign + "/" + name)) fs::copy_file(proofs + "/" + campaign + "/" + name, dir / (campaign + "/" + name));
            }
    };
    copy("faulty", {"php-7", "php-10", "uf60-u00"});
    copy("cadical-drat", {"php-7", "uf60-u00", "uf50-s00"});
    const std::string runsHeader =
        "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,"
        "check,family,rule,proof\n";
    const std::string cadicalRuns =
        "cadical-drat,php-7,cadical sc2021,UNSAT,0,0,15.07,994,1221,13143,result_php-7.txt,drat-trim: s VERIFIED,,,,"
        "Answer,VERIFIED\n"
        "cadical-drat,uf50-s00,cadical sc2021,SAT,0,0,15.07,,,0,result_uf50-s00.txt,,VERIFIED,ok,,Answer,\n"
        "cadical-drat,uf60-u00,cadical sc2021,UNSAT,0,0,15.07,61,61,879,result_uf60-u00.txt,drat-trim: s VERIFIED,,,,"
        "Answer,VERIFIED\n";
    const auto faultyRuns = [](const std::string& check) {
        return "faulty,php-10,cadical sc2021,UNSAT,2.93,2.93,16.56,319668,365834,4543518,result_php-10.txt,"
               "drat-trim: s TIMEOUT,," + check + ",,Answer,TIMEOUT\n"
               "faulty,php-7,cadical sc2021,UNSAT,0,0,15.07,994,1221,13143,result_php-7.txt,drat-trim: s NOT VERIFIED,," +
               check + ",,Answer,REJECTED\n"
               "faulty,uf60-u00,cadical sc2021,UNSAT,0,0,15.07,61,61,879,result_uf60-u00.txt,drat-trim: s NOT VERIFIED,," +
               check + ",,Answer,REJECTED\n";
    };
    const std::string summaryHeader =
        "campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s,unique,"
        "disagreements,wrong,certified\n";
    const std::string rankingHeader =
        "rank,campaign,solved,solved_low,solved_high,par2_mean_s,par2_low_s,par2_high_s,rank_low,rank_high,first_share,"
        "diff_s,diff_low_s,diff_high_s,wilcoxon_p,mcnemar_p,distinguishable,sat_solved,sat_par2_mean_s,unsat_solved,"
        "unsat_par2_mean_s,certified\n";
    struct Case {
        std::vector<std::string> more;
        std::string runs, summary, ranking;
    };
    const Case cases[] = {
        {{},
         runsHeader + faultyRuns("") + cadicalRuns,
         summaryHeader + "faulty,4,3,0,3,0,0,0,0,1,22.93,2.93,1,0,0,0\n"
                         "cadical-drat,4,3,1,2,0,0,0,0,1,20,0,1,0,0,3\n"
                         "VBS,4,4,1,3,0,0,0,0,0,2.93,2.93,2,0,0,3\n",
         rankingHeader + "1,cadical-drat,3,1,4,5,0,15,1,2,0.5647,0,0,0,,,,1,0,2,6.666667,3\n"
                         "2,faulty,3,1,4,5.7325,0,15,1,2,0.4353,0.7325,-12.8025,15,0.654720846018577,1,no,0,20,3,0.976667,0\n"},
        {{"--certified"},
         runsHeader + faultyRuns("uncertified") + cadicalRuns,
         summaryHeader + "faulty,4,0,0,3,0,0,0,0,1,80,0,0,0,0,0\n"
                         "cadical-drat,4,3,1,2,0,0,0,0,1,20,0,3,0,0,3\n"
                         "VBS,4,3,1,3,0,0,0,0,0,20,0,3,0,0,3\n",
         rankingHeader + "1,cadical-drat,3,1,4,5,0,15,1,1,0.9949,0,0,0,,,,1,0,2,0,3\n"
                         "2,faulty,0,0,0,20,20,20,2,2,0.0051,15,5,20,0.08326451666355036,0.25000000000000006,yes,0,20,0,20,0\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"-q", "-t", "10", "--cnf", proofs + "/formulas", "-o", dir / "out"};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        arguments.insert(arguments.end(), {"faulty", "cadical-drat"});
        const RunResult outcome = runReport(arguments, inDirectory(dir.path()));
        const std::string label = c.more.empty() ? "plain" : c.more[0];
        EXPECT_EQ(outcome.status, 0) << label;
        EXPECT_EQ(outcome.err,
                  "quorvex-report: warning: campaign faulty has no log of 1 instance of the 4; they count as unsolved\n"
                  "quorvex-report: warning: campaign cadical-drat has no log of 1 instance of the 4; they count as unsolved\n")
            << label;
        EXPECT_EQ(proofRuns(dir / "out/runs.csv"), c.runs) << label;
        EXPECT_EQ(readFile(dir / "out/summary.csv"), c.summary) << label;
        EXPECT_EQ(readFile(dir / "out/ranking.csv"), c.ranking) << label;
    }
}

// A report of a report: runs.csv's proof cells and reasons give the proof
// facts again, so the proof column, the reasons and the certified counts,
// with --certified too, are those of the logs (NO VERDICT with and without a
// named checker among them).
TEST(ProofVerdicts, ARunsCsvReadBackKeepsTheProofs) {
    TempDir dir;
    const fs::path campaign = dir / "c";
    fs::create_directories(campaign);
    for (const char* name : {"result_php-5.txt", "result_php-5.check.txt", "result_php-6.txt", "result_php-7.txt"})
        fs::copy_file(proofs + "/cadical-drat/" + name, campaign / name);
    writeFile(campaign / "result_php-6.check", "");
    const std::string real = readFile(proofs + "/cadical-drat/result_php-7.check.txt");
    writeFile(campaign / "result_php-7.check.txt", real.substr(0, real.find("\rs VERIFIED")));
    for (const std::vector<std::string>& more : {std::vector<std::string>{}, std::vector<std::string>{"--certified"}}) {
        std::vector<std::string> first = {"-q", "-t", "10", "-o", dir / "logs", "faulty", "cadical-lrat-via-drat-trim", campaign};
        first.insert(first.end(), more.begin(), more.end());
        ASSERT_EQ(runReport(first, inDirectory(proofs)).status, 0);
        std::vector<std::string> again = {"-q", "-t", "10", "-o", dir / "again", dir / "logs/runs.csv"};
        again.insert(again.end(), more.begin(), more.end());
        const RunResult outcome = runReport(again);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::string label = more.empty() ? "plain" : more[0];
        EXPECT_EQ(readFile(dir / "again/runs.csv"), readFile(dir / "logs/runs.csv")) << label;
        EXPECT_EQ(readFile(dir / "again/summary.csv"), readFile(dir / "logs/summary.csv")) << label;
        const std::string runs = readFile(dir / "again/runs.csv");
        EXPECT_NE(runs.find(",checker: no verdict line,"), std::string::npos) << label;
        EXPECT_NE(runs.find(",drat-trim: no verdict line,"), std::string::npos) << label;
        // The same runs against that report as a baseline: read by the same rule, nothing changed.
        std::vector<std::string> against = first;
        against[4] = dir / "against";
        against.insert(against.begin(), {"--baseline", dir / "logs"});
        const RunResult compared = runReport(against, inDirectory(proofs));
        EXPECT_EQ(compared.status, 0) << compared.err;
        EXPECT_EQ(readFile(dir / "against/regressions.csv"), "campaign,instance,before,after,before_s,after_s,change\n")
            << label;
    }
}

// --certified without --cnf checks no model: every SAT answer is unsolved, and a warning says why.
TEST(ProofVerdicts, CertifiedWithoutFormulasSaysWhySatIsUnsolved) {
    TempDir dir;
    const RunResult outcome = runReport({"-q", "--certified", "-o", dir / "out", "cadical-drat"}, inDirectory(proofs));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err,
              "quorvex-report: warning: --certified without --cnf: 3 SAT answers count as unsolved, as no model is "
              "checked\n");
    EXPECT_NE(readFile(dir / "out/summary.csv").find("\ncadical-drat,18,15,3,15,0,0,0,0,0,"), std::string::npos)
        << readFile(dir / "out/summary.csv");
}

// certified counts what a checked certificate backs: where nothing could
// certify an answer (no formula to check a model against, no checker's
// output), it is not measured, and its cells are empty, not 0.
TEST(ProofVerdicts, CertifiedIsEmptyWhereNothingCouldCertify) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string certified;  // each campaign's cell, then the VBS's
    };
    const std::vector<Case> cases = {
        {"no formulas, no checker output", {std::string(REPORT_FIXTURES_DIR) + "/replicates/sat/seed1"}, ""},
        // Its 15 UNSAT answers, each proof verified; its 3 SAT ones have no model checked.
        {"checker output beside the logs", {proofs + "/cadical-drat"}, "15"},
        {"formulas only", {"--cnf", proofs + "/formulas", std::string(REPORT_FIXTURES_DIR) + "/replicates/sat/seed1"}, "0"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<std::string> arguments = {"-q", "-o", dir / "out"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const RunResult outcome = runReport(arguments);
        ASSERT_EQ(outcome.status, 0) << c.what << outcome.err;
        for (const auto& row : runsRows(dir / "out/summary.csv"))
            if (row.at("campaign") != "VBS") {
                EXPECT_EQ(row.at("certified"), c.certified) << c.what;
            }
        for (const auto& row : runsRows(dir / "out/ranking.csv")) EXPECT_EQ(row.at("certified"), c.certified) << c.what;
    }
}
