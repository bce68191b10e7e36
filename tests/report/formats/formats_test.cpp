// Each solver format on real logs (values read from the logs' own lines) and
// on small logs that show each format's pitfalls.
#include "formats.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "campaign.hpp"
#include "logreader.hpp"
#include "output.hpp"
#include "real_logs.hpp"
#include "run_report.hpp"
#include "rules.hpp"

namespace {

std::string cells(const ::Run& run) { return runCells(run); }

Run readPath(const std::string& path, std::size_t blockSize = 128 << 10) { return judgedRun(path, blockSize); }

Run readText(const std::string& text) {
    TempDir dir;
    writeFile(dir / "log", text);
    return readPath(dir / "log");
}

}  // namespace

TEST(ReportFormats, RealLogsGiveTheValuesTheirLinesState) {
    for (const RealLog& log : realLogs) EXPECT_EQ(cells(readPath(realLogPath(log))), log.cells) << log.path;
}

// Lines cut at every block end must give the same values as whole reads.
TEST(ReportFormats, RealLogsReadInSmallBlocksGiveTheSameValues) {
    for (const RealLog& log : realLogs) EXPECT_EQ(cells(readPath(realLogPath(log), 61)), log.cells) << log.path;
}

TEST(ReportFormats, PitfallsOfEachFormat) {
    struct Case {
        const char* what;
        std::string log;
        const char* cells;
    };
    const std::vector<Case> cases = {
        {"minisat: 'conflict literals' and table rows are not the conflicts",
         "WARNING: for repeatability, setting FPU to use double precision\n"
         "| Conflicts |          ORIGINAL         |\n|      7486 |      47      189      658 |\n"
         "conflict literals     : 170670         (9.90 % deleted)\nconflicts             : 12 (1 /sec)\n",
         "minisat,UNKNOWN,,,,12,,,,ended without an answer"},
        {"glucose's MiniSat-style lines are not minisat's; restarts and last restart are not conflicts",
         "c\nc This is glucose 4.2.1 --  based on MiniSAT (Many thanks to MiniSAT team)\n"
         "c restarts              : 1 (68 conflicts in avg)\nc last restart ## conflicts  :  68 7 \n"
         "c conflicts             : 5 (3 /sec)\nc CPU time              : 0.5 s\ns SATISFIABLE\n",
         "glucose 4.2.1,SAT,0.5,,,5,,,,"},
        {"glucose's parse error comes before its banner",
         "PARSE ERROR! Unexpected char: x\nc\nc This is glucose 4.2.1 --  based on MiniSAT (Many thanks to MiniSAT "
         "team)\n",
         "glucose 4.2.1,ERROR,,,,,,,,parse error"},
        {"cadical: table headers and indented sub-counts are not totals",
         "c CaDiCaL Radically Simplified CDCL SAT Solver\nc Version 1.9.5\n"
         "c          level   conflicts       glue     remaining\nc conflicts:    7   1.0 per second\n"
         "c   backtracked:  9  110.87 %  of conflicts\nc parsed 200 clauses in 0.50 seconds process time\n"
         "c maximum resident set size of process:    2.50    MB\n",
         "cadical 1.9.5,UNKNOWN,,,2.5,7,,,,ended without an answer"},
        {"kissat's lines look like cadical's; the banner decides, and its memory is in bytes",
         "c Kissat SAT Solver\nc Version 4.0.4 8af8e56f\nc conflicts:     7   1.0 per second\n"
         "c maximum-resident-set-size:  2097152 bytes  2 MB\nc process-time:       1m 5s      65.50 seconds\n",
         "kissat 4.0.4,UNKNOWN,65.5,,2,7,,,,ended without an answer at 65.5 s"},
        {"kissat's own parse error", "c Kissat SAT Solver\nkissat: error: x.cnf:1: parse error: expected digit\n",
         "kissat,ERROR,,,,,,,,parse error"},
        {"picosat: labels after the number, only whole labels count",
         "c PicoSAT SAT Solver Version 965\nc 1.5 seconds in library\nc probing 0.0 seconds 0%\n"
         "c 2.5 seconds total run time\nc 47381 learned literals\nc 12 conflicts\n",
         "picosat 965,UNKNOWN,2.5,,,12,,,,ended without an answer at 2.5 s"},
        {"cryptominisat: rounded counts and ratios",
         "c CryptoMiniSat version 5.11.4\nc decisions/conflicts      : 1.21\nc propagations             : 2M "
         "(1215K     props/s)\nc Conflicts in UIP         : 3106 (98750.52 confl/time)\n"
         "c Max Memory (rss) used    : 2048 kB\n",
         "cryptominisat 5.11.4,UNKNOWN,,,2,,,2000000,,ended without an answer"},
        {"runlim's limits are not its measurements, and its status may hold spaces",
         "[runlim] time limit:\t\t60 seconds\n[runlim] real time limit:\t90 seconds\n"
         "[runlim] space limit:\t\t100 MB\n[runlim] status:\t\tout of memory\n[runlim] time:\t\t\t1.5 seconds\n",
         ",MEMOUT,1.5,,,,,,60,runlim: out of memory"},
        {"runlim's lines around an answer",
         "[runlim] time:\t\t\t0.25 seconds\ns UNSATISFIABLE\n[runlim] status:\t\tok\n", ",UNSAT,0.25,,,,,,,"},
        {"an answer stands even when an error line follows it", "s SATISFIABLE\nPARSE ERROR! late\n", ",SAT,,,,,,,,"},
        {"a quorvex-style log without 'c '",
         "CBMC version 5.x 64-bit\nSolver time: \x1b[38;5;106m1.5\x1b[0m s\nUNSATISFIABLE\n",
         "CBMC 5.x,UNSAT,1.5,,,,,,,"},
        {"an unrecognised log keeps its 's ' verdict only", "some solver\nSATISFIABLE\ns UNKNOWN\n", ",UNKNOWN,,,,,,,,the solver answered UNKNOWN"},
        {"an INDETERMINATE answer keeps its word", "s INDETERMINATE\n", ",UNKNOWN,,,,,,,,the solver answered INDETERMINATE"},
        {"the last of two unknown answers gives the word", "s INDETERMINATE\ns UNKNOWN\n",
         ",UNKNOWN,,,,,,,,the solver answered UNKNOWN"},
        {"an UNKNOWN after SAT leaves the claim", "s SATISFIABLE\ns INDETERMINATE\n", ",SAT,,,,,,,,"},
        {"a carriage return before the newline", "c Kissat SAT Solver\r\ns SATISFIABLE\r\n", "kissat,SAT,,,,,,,,"},
        // How a run ended, from the lines of the solver, its runtime, the loader and the shell.
        {"cadical states the limit it runs under",
         "c CaDiCaL Simplified Satisfiability Solver\nc setting time limit to 5 seconds real time (due to '-t 5')\n"
         "c total process time since initialization:         1.00    seconds\n",
         "cadical,TIMEOUT,1,,,,,,5,solver limit 5 s"},
        {"cryptominisat echoes its limit option",
         "c CryptoMiniSat version 5.11.4\nc Executed with command line: cryptominisat5 --maxtime=5 x.cnf\ns INDETERMINATE\n",
         "cryptominisat 5.11.4,TIMEOUT,,,,,,,5,solver limit 5 s"},
        {"--maxtimeout is another option", "c CryptoMiniSat version 5.11.4\nc Executed with command line: x --maxtimeout 5\n",
         "cryptominisat 5.11.4,UNKNOWN,,,,,,,,ended without an answer"},
        {"std::bad_alloc, then runlim names the abort's signal",
         "[runlim] status:\t\tsignal(6)\nterminate called after throwing an instance of 'std::bad_alloc'\n"
         "  what():  std::bad_alloc\n",
         ",MEMOUT,,,,,,,,std::bad_alloc, signal 6"},
        {"a crash cadical reports", "c CaDiCaL Simplified Satisfiability Solver\nc caught signal 11 (SIGSEGV)\n", "cadical,ERROR,,,,,,,,signal 11"},
        {"a crash the shell reports", "Segmentation fault (core dumped)\n", ",ERROR,,,,,,,,segmentation fault"},
        {"a stop signal below any known limit", "c CaDiCaL Simplified Satisfiability Solver\nc caught signal 15 (SIGTERM)\n", "cadical,UNKNOWN,,,,,,,,stopped by signal 15"},
        {"a solver the loader cannot start",
         "cadical: error while loading shared libraries: libx.so.1: cannot open shared object file: No such file or "
         "directory\n",
         ",ERROR,,,,,,,,solver did not start"},
        {"two answers in one log", "s SATISFIABLE\nv 1 0\ns UNSATISFIABLE\n", ",ERROR,,,,,,,,two answers"},
        {"UNKNOWN after an answer keeps the answer", "s SATISFIABLE\ns UNKNOWN\n", ",SAT,,,,,,,,"},
        {"runlim's lines and nothing of the solver", "[runlim] status:\t\tok\n", ",UNKNOWN,,,,,,,,no solver output"},
        {"an empty log", "", ",UNKNOWN,,,,,,,,empty log"},
    };
    for (const Case& c : cases) EXPECT_EQ(cells(readText(c.log)), c.cells) << c.what;
}

// A compressed log reads as the plain one: an empty log too (compressed, it
// holds no entry at all), and one whose text looks to libarchive's guesses
// like an lzma stream (only the compression its first bytes name is undone).
TEST(ReportFormats, CompressedLogsReadAsPlainOnes) {
    TempDir dir;
    const std::pair<std::string, std::string> tools[] = {
        {"gzip", ".gz"}, {"xz", ".xz"}, {"bzip2", ".bz2"}, {"zstd", ".zst"}, {"lzma", ".lzma"}};
    const std::string texts[] = {"", "s SATISFIABLE\n", "c Kissat SAT Solver\nc 12 conflicts\ns UNSATISFIABLE\n",
                                 std::string("\0\0\0\x02\0@ng output\ns SATISFIABLE\n", 30)};
    int compressed = 0;
    for (const std::string& text : texts) {
        writeFile(dir / "log", text);
        const std::string plain = cells(readPath(dir / "log"));
        for (const auto& [tool, suffix] : tools) {
            std::string probe = "command -v ";
            probe += tool;
            probe += " >/dev/null 2>&1";
            if (std::system(probe.c_str()) != 0) continue;
            const std::string packed = dir / "log" + suffix;
            const std::string command = tool + " -c " + (dir / "log") + " > " + packed;
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            EXPECT_EQ(cells(readPath(packed)), plain) << tool << " of text " << &text - texts;
            ++compressed;
        }
    }
    EXPECT_GT(compressed, 0);
    // lzma has no magic: bytes that start as its streams do but name a
    // dictionary lzma never writes (2 GiB here) are a plain log's.
    writeFile(dir / "log", std::string("\x5d\0\0\x1f\x8b junk\ns SATISFIABLE\n", 25));
    EXPECT_EQ(cells(readPath(dir / "log")), ",SAT,,,,,,,,");
}

TEST(ReportFormats, QuorvexStyleSolverNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"c krelvo SAT solver", "krelvo"},           {"c zendrel 2.1", "zendrel 2.1"},
        {"c reduce: a CNF simplifier", "reduce"},    {"CBMC version 5.x 64-bit x86_64 linux", "CBMC 5.x"},
        {"c \x1b[38;5;106m64\x1b[0m variables", ""},
    };
    for (const auto& [banner, name] : cases) EXPECT_EQ(quorvexSolverName(banner), name) << banner;
}

TEST(ReportCampaigns, InstanceNamesAndWhichEntriesAreLogs) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"result_php7.txt", "php7"},           {"simp_php7.log", "php7"},     {"php7.out", "php7"},
        {"result_simp_php7.txt", "simp_php7"}, {"result_a.txt.txt", "a.txt"}, {"plain", "plain"},
        {"result_php7.cnf.log", "php7.cnf"},
    };
    for (const auto& [file, instance] : names) EXPECT_EQ(instanceName(file), instance) << file;
    for (const char* log : {"result_a.txt", "a.log", "x.cnf.log", "noext"}) EXPECT_TRUE(logName(log)) << log;
    for (const char* other : {".hidden", "table.csv", "php6.cnf", "rand100.cnf.xz", "rand60.cnf.bz2", "x.cnf.gz"})
        EXPECT_FALSE(logName(other)) << other;
}
