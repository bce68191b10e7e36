// BenchExec's result files as campaigns, end to end: the sample whole, its
// cut plain and compressed, every kind of status, a report of them read back,
// and faulty files named with their line and their own exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_report.hpp"

namespace {

const std::string fixtures = std::string(REPORT_FIXTURES_DIR) + "/benchexec";
const std::string sample = fixtures + "/mathsat.2015-05-27_1004.results.xml";

const std::string runsHeader =
    "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,check,"
    "family\n";
const std::string summaryHeader =
    "campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s,unique,"
    "disagreements,wrong\n";

// The sample's lines up to its first run: the root with its limit, the columns, the system.
std::string sampleHead() {
    const std::string text = readFile(sample);
    return text.substr(0, text.find("  <run "));
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return "<no " + from + ">";
    return text.replace(at, from.size(), to);
}

}  // namespace

// The sample as BenchExec wrote it: its benchmark names the campaign, its tool
// and version the solver, its 10 s limit scores PAR-2 (two unsolved: 40 s).
TEST(ReportBenchExec, TheSampleIsACampaign) {
    TempDir dir;
    const RunResult outcome = runReport({"-q", "-o", dir / "out", sample});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"),
              runsHeader +
                  "mathsat,ie-local-interpolant.smt2,MathSAT 5.3.5,UNSAT,0.125825,0.128309,18.621094,,,,,,,,\n"
                  "mathsat,new-cast-encoding_sat.smt2,MathSAT 5.3.5,SAT,0.008967,0.011605,5.257812,,,,,,,,\n"
                  "mathsat,other-cast-encoding.smt2,MathSAT 5.3.5,UNKNOWN,0.009091,0.01001,4.371094,,,,,"
                  "the solver answered UNKNOWN at 0.0100098 s,,,\n"
                  "mathsat,smtinterpol-NPE-LAInterpolor-color_unsat.smt2,MathSAT 5.3.5,ERROR,0.02087,0.035109,2.75,,,,,"
                  "BenchExec: ERROR,,,\n");
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"), summaryHeader +
                                                     "mathsat,4,2,1,1,1,0,0,1,0,40.134792,0.134792,2,0,0\n"
                                                     "VBS,4,2,1,1,1,0,0,1,0,40.134792,0.134792,2,0,0\n");
    // -t sets the limit instead of the file's.
    ASSERT_EQ(runReport({"-q", "-o", dir / "five", "-t", "5", sample}).status, 0);
    EXPECT_NE(readSummaryCsv(dir / "five/summary.csv").find("\nmathsat,4,2,1,1,1,0,0,1,0,20.134792,"), std::string::npos);
}

// The cut of the sample, plain, bzip2 and gzip: the same runs. Unlabelled,
// the three share the benchmark's name, which a report refuses.
TEST(ReportBenchExec, CompressedFilesReadAsThePlainOne) {
    TempDir dir;
    const RunResult outcome = runReport({"-q", "-o", dir / "out", "plain=" + fixtures + "/cut.results.xml",
                                         "bz2=" + fixtures + "/cut.results.xml.bz2",
                                         "gz=" + fixtures + "/cut.results.xml.gz"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    std::string expected = runsHeader;
    for (const char* label : {"plain", "bz2", "gz"})
        expected += std::string(label) +
                    ",ie-local-interpolant.smt2,MathSAT 5.3.5,UNSAT,0.125825,0.128309,18.621094,,,,,,,,\n" + label +
                    ",new-cast-encoding_sat.smt2,MathSAT 5.3.5,SAT,0.008967,0.011605,5.257812,,,,,,,,\n";
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), expected);
    const RunResult twice = runReport({"-q", "-o", dir / "twice", fixtures + "/cut.results.xml", fixtures + "/cut.results.xml.gz"});
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(twice.err, "quorvex-report: two campaigns are labelled 'mathsat' (" + fixtures + "/cut.results.xml and " +
                             fixtures + "/cut.results.xml.gz); name one with LABEL=DIR\n");
}

// Each status BenchExec writes, in a run of the sample's kind: the tools'
// answers, BenchExec's own verdicts and errors (the reason names it), a late
// answer; instances named as their logs would be. A report of them read back
// gives the same runs.
TEST(ReportBenchExec, EveryStatusGivesItsFacts) {
    const struct Case {
        const char* value;   // the status column
        const char* cpu;     // the cputime column
        const char* wall;    // the walltime column, in seconds
        const char* status;  // as judged
        const char* reason;
    } cases[] = {
        {"sat", "0.5s", "1.25", "SAT", ""},
        {"true", "0.5s", "1.25", "SAT", ""},
        {"unsat", "0.5s", "1.25", "UNSAT", ""},
        {"false", "0.5s", "1.25", "UNSAT", ""},
        {"false(unreach-call)", "0.5s", "1.25", "UNSAT", ""},
        {"unknown", "0.5s", "1.25", "UNKNOWN", "the solver answered UNKNOWN at 1.25 s"},
        {"done", "0.5s", "1.25", "UNKNOWN", "the solver answered UNKNOWN at 1.25 s"},
        {"", "0.5s", "1.25", "UNKNOWN", "no answer"},
        {"TIMEOUT", "10.02s", "1.25", "TIMEOUT", "BenchExec: out of time"},
        {"TIMEOUT (true)", "10.02s", "1.25", "TIMEOUT", "BenchExec: out of time"},
        {"OUT OF MEMORY", "3.5s", "1.25", "MEMOUT", "BenchExec: out of memory"},
        {"OUT OF JAVA MEMORY", "3.5s", "1.25", "MEMOUT", "BenchExec: out of memory"},
        {"ERROR (1)", "0.5s", "1.25", "ERROR", "BenchExec: ERROR (1)"},
        {"KILLED BY SIGNAL 9", "0.5s", "1.25", "ERROR", "BenchExec: KILLED BY SIGNAL 9"},
        {"EXCEPTION", "0.5s", "1.25", "ERROR", "BenchExec: EXCEPTION"},
        {"sat", "12.5 s", "12.6", "TIMEOUT", "over the 10 s limit"},
    };
    std::string text = sampleHead();
    const std::size_t count = sizeof cases / sizeof cases[0];
    for (std::size_t k = 0; k < count; ++k) {
        const std::string task = std::string(k < 9 ? "t0" : "t") + std::to_string(k + 1);
        text += "  <run files=\"[../tasks/" + task + ".cnf.xz]\" name=\"../tasks/" + task + ".cnf.xz\">\n"
                "    <column title=\"status\" value=\"" + cases[k].value + "\"/>\n"
                "    <column title=\"cputime\" value=\"" + cases[k].cpu + "\"/>\n"
                "    <column title=\"walltime\" value=\"" + cases[k].wall + "s\"/>\n"
                "    <column title=\"memory\" value=\"3145728B\"/>\n"
                "  </run>\n";
    }
    text += "</result>\n";
    TempDir dir;
    writeFile(dir / "all.results.xml", text);
    RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "all.results.xml"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const auto rows = runsRows(dir / "out/runs.csv");
    ASSERT_EQ(rows.size(), count);
    for (std::size_t k = 0; k < count; ++k) {
        const Case& c = cases[k];
        EXPECT_EQ(rows[k].at("instance"), std::string(k < 9 ? "t0" : "t") + std::to_string(k + 1)) << c.value;
        EXPECT_EQ(rows[k].at("status"), c.status) << c.value;
        EXPECT_EQ(rows[k].at("reason"), c.reason) << c.value;
        EXPECT_EQ(rows[k].at("wall_s"), c.wall) << c.value;
        EXPECT_EQ(rows[k].at("memory_mb"), "3") << c.value;
    }
    EXPECT_EQ(rows[8].at("time_s"), "10.02");
    outcome = runReport({"-q", "-o", dir / "again", "-t", "10", dir / "out/runs.csv"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(readFile(dir / "again/runs.csv"), readFile(dir / "out/runs.csv"));
    EXPECT_EQ(readSummaryCsv(dir / "again/summary.csv"), readSummaryCsv(dir / "out/summary.csv"));
}

// Faulty files: XML that is not well-formed, no BenchExec result, a file cut
// short or corrupt are refused with the file and the line (exit 1); values
// that are no numbers are left empty with a warning naming the run's line.
TEST(ReportBenchExec, FaultyFilesAreNamed) {
    const std::string text = readFile(sample);
    const struct Case {
        const char* name;
        std::string text;
        int status;
        const char* err;  // % for the file's path
    } cases[] = {
        {"closes", replaced(text, "  </run>", "  </rn>"), 1, "quorvex-report: %:20: </rn> closes <run>\n"},
        {"cut", text.substr(0, text.find("  <run files=\"[other")), 1,
         "quorvex-report: %:28: the file ends inside <result>\n"},
        {"cut-tag", text.substr(0, text.find("title=\"walltime\" value=\"0.01160")), 1,
         "quorvex-report: %:24: the file ends inside a markup\n"},
        {"root", "<?xml version=\"1.0\"?>\n<table>\n</table>\n", 1,
         "quorvex-report: %:2: not a BenchExec result: its root element is <table>, not <result>\n"},
        {"empty", "", 1, "quorvex-report: %:1: no element\n"},
        {"text", "campaign,instance\n", 1, "quorvex-report: %:1: text outside the root element\n"},
        {"entity", replaced(text, "options=\"\"", "options=\"&nbsp;\""), 1,
         "quorvex-report: %:2: unknown entity &nbsp;\n"},
        {"huge", replaced(text, "options=\"\"", "options=\"" + std::string(3 << 20, 'x') + "\""), 1,
         "quorvex-report: %:2: a markup longer than 1024 KiB\n"},
        {"gz", std::string("\x1f\x8b\x08\x00garbage", 11), 1, nullptr},
        {"values",
         replaced(replaced(replaced(replaced(text, "value=\"0.125825s\"", "value=\"fast\""), "value=\"19525632\"",
                                    "value=\"much\""),
                           "name=\"other-cast-encoding.smt2\"", "name=\"\""),
                  "timelimit=\"10 s\"", "timelimit=\"ten\""),
         0,
         "quorvex-report: warning: %:2: timelimit 'ten' is not a number of seconds; no limit is taken from it\n"
         "quorvex-report: warning: %:13: cputime 'fast' is not a number of seconds; left empty\n"
         "quorvex-report: warning: %:13: memory 'much' is not a number of bytes; left empty\n"
         "quorvex-report: warning: %:29: a run without a name; left out\n"
         "quorvex-report: warning: campaign mathsat: 1 solved run states no time; its PAR-2 and time solved are left "
         "empty\n"
         "quorvex-report: warning: VBS: 1 instance is solved only by runs that state no time; its PAR-2 and time "
         "solved are left empty\n"},
        {"none", replaced(text, text.substr(text.find("  <run "), text.find("  <column title=\"cputime\" value=\"0.16") - text.find("  <run ")), ""), 0,
         "quorvex-report: warning: %: no run in the result file\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string file = dir / (std::string(c.name) + ".results.xml" + (std::string(c.name) == "gz" ? ".gz" : ""));
        writeFile(file, c.text);
        const RunResult outcome = runReport({"-q", "-o", dir / "out", file});
        EXPECT_EQ(outcome.status, c.status) << c.name << ": " << outcome.err;
        if (!c.err) {
            EXPECT_EQ(outcome.err.rfind("quorvex-report: cannot read " + file + ": ", 0), 0u) << outcome.err;
            continue;
        }
        std::string expected = c.err;
        for (std::size_t at = expected.find('%'); at != std::string::npos; at = expected.find('%', at))
            expected.replace(at, 1, file);
        EXPECT_EQ(outcome.err, expected) << c.name;
    }
}
