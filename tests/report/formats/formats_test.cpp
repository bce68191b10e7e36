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

// Joins the ten values the tests compare, in this order: solver with its version, status, CPU
// seconds, wall seconds, memory in MB, conflicts, decisions, propagations, time limit in seconds,
// reason. A value the log does not state leaves its place empty, so "glucose
// 4.2.1,SAT,0.5,,,5,,,," holds a CPU time of 0.5 and 5 conflicts and nothing more. The reason
// stands last and unquoted, so it may hold a comma itself, as in "std::bad_alloc, signal 6".
std::string cells(const ::Run& run) { return runCells(run); }

// blockSize is the number of bytes read at a time, 128 << 10 = 131072 unless a test passes a tiny
// one to make lines straddle blocks.
Run readPath(const std::string& path, std::size_t blockSize = 128 << 10) { return judgedRun(path, blockSize); }

Run readText(const std::string& text) {
    // The text goes through a real file, so a hand-written log takes the same path through reader
    // and judge as a fixture does. dir stays in scope until the returned Run is built, so the file
    // is there for the whole read.
    TempDir dir;
    writeFile(dir / "log", text);
    return readPath(dir / "log");
}

}  // namespace

TEST(ReportFormats, RealLogsGiveTheValuesTheirLinesState) {
    // EXPECT rather than ASSERT, so one log that differs does not hide the ones after it. The path
    // is printed because the cells alone would not tell which log failed.
    for (const RealLog& log : realLogs) EXPECT_EQ(cells(readPath(realLogPath(log))), log.cells) << log.path;
}

// Lines cut at every block end must give the same values as whole reads.
TEST(ReportFormats, RealLogsReadInSmallBlocksGiveTheSameValues) {
    // 61 bytes is less than many solver lines (MiniSat's precision warning alone has 63), so a
    // line may begin in one block and end in the next, or even span three. The expected cells are
    // the same ones as for whole reads.
    for (const RealLog& log : realLogs) EXPECT_EQ(cells(readPath(realLogPath(log), 61)), log.cells) << log.path;
}

// Each row sets the line to be read beside look-alikes, so a pattern made too loose picks up the
// wrong number and fails. In the minisat row 7486 and 170670 both stand near the word "conflict",
// yet only 12 may come out.
TEST(ReportFormats, PitfallsOfEachFormat) {
    struct Case {
        // Printed when the row fails, so it should name the pitfall and not just the solver.
        const char* what;
        std::string log;
        // The expected status also fixes how mixed evidence is weighed. SAT or UNSAT outlasts a
        // later UNKNOWN or error line, but SAT and UNSAT together are an ERROR. Without an answer,
        // a limit the solver states gives TIMEOUT, std::bad_alloc gives MEMOUT even though the
        // abort's signal 6 is reported too, signal 11 gives ERROR, and signal 15 with no known
        // limit stays UNKNOWN.
        const char* cells;
    };
    // Units are brought together before comparing. Memory is divided by 1024: kissat's 2097152
    // bytes and cryptominisat's 2048 kB both become 2 MB. Rounded counts grow by powers of ten:
    // "2M" propagations become 2000000, while the "1215K props/s" in brackets is a rate and is
    // left alone. Of runlim's lines, "time limit" gives the 60 in the limit cell, "real time
    // limit" does not replace it with 90, and "time" gives the 1.5 s used.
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
    // Every row gets its own temporary directory from readText, so no row can read another's log.
    for (const Case& c : cases) EXPECT_EQ(cells(readText(c.log)), c.cells) << c.what;
}

// The field's configurations (tests/fixtures/report/field), a log each, read
// whole and in blocks that cut lines anywhere: the values their lines state.
TEST(ReportFormats, FieldLogsGiveTheValuesTheirLinesState) {
    // Each pair is a path below the field folder, whose first part names the configuration, and
    // the cells expected of it. Empty cells are part of the expectation: sat4j's row has a wall
    // time but no CPU time, lingeling's the reverse, and filling either from the other kind of
    // seconds would fail here.
    const std::vector<std::pair<std::string, std::string>> logs = {
        {"lingeling/result_rand3-n250-s1.txt", "lingeling 1.0.0,SAT,0.9,,2.7,54582,80122,2384542,,"},
        {"lingeling-v/result_rand3-n250-s1.txt", "lingeling 1.0.0,SAT,1,,2.7,54582,80122,2384542,,"},
        {"plingeling-t4/result_rand3-n225-s1.txt", "plingeling 1.0.0,SAT,0.9,1.3,10.8,62264,87815,27560010,,"},
        {"treengeling-t4/result_rand3-n225-s1.txt", "treengeling 1.0.0,SAT,0.86,0.92,6,56133,94912,2632931,,"},
        {"gimsatul-t4/result_php-9.txt", "gimsatul 1.1.3,UNSAT,1.28,1.92,13.75,77269,126016,1022861,,"},
        {"glucose-syrup-t4-stdbuf-oL/result_rand3-n200-s3.txt",
         "glucose-syrup 4.2.1,SAT,0.820218,0.291399,300.92,65849,77528,2316663,,"},
        {"maple-lcm/result_php-8.txt", "Maple_LCM,UNSAT,1.06267,,8,30869,35412,287830,,"},
        {"maplelcmdistchronobt-sc2018/result_rand3-n150-s2.txt", "MapleLCMDistChronoBT,UNSAT,1.073,,12,50945,67648,1290665,,"},
        // CPU time: user 0.075852 s + system 0.172776 s, printed "0.75852s" and "0.172776s".
        {"painless-t4/result_rand3-n250-s1.txt", "painless,SAT,0.248628,0.71537,62.570312,6694,9665,317248,,"},
        {"clasp-stats/result_php-9.txt", "clasp 3.3.5,UNSAT,1.524,1.524,,303633,315428,,,"},
        {"clasp/result_malformed.txt", "clasp 3.3.5,ERROR,0,0,,,,,,parse error"},
        {"sat4j/result_tmp.txt", "sat4j 2.3.4.v20130419,SAT,,0.157,,11,144,2561,,"},
        {"cadical-2.2.0/result_php-8.txt", "cadical 2.2.0,UNSAT,0.27,0.73,5.31,50779,57818,595703,,"},
        {"kissat-4.0.4/result_php-9.txt", "kissat 4.0.4,UNSAT,0.23,,4.300781,27359,40873,688689,,"},
    };
    for (const auto& [path, expected] : logs) {
        // Starting from a std::string makes each + a concatenation; two plain character arrays
        // could not be added.
        const std::string full = std::string(REPORT_FIXTURES_DIR) + "/field/" + path;
        EXPECT_EQ(cells(readPath(full)), expected) << path;
        // Both reads are held against the expected cells and not against each other, so a value
        // that both get wrong in the same way still fails.
        EXPECT_EQ(cells(readPath(full, 61)), expected) << path;
    }
}

// The formats of the field's solvers, each on the lines that could mislead it
// (lines taken from the field's logs, cut down).
TEST(ReportFormats, PitfallsOfTheFieldFormats) {
    // The error rows keep two reasons apart. "parse error" is for a line that says so or that has
    // lingeling's FILE:LINE: form; "solver error" is for another complaint, such as a file
    // lingeling cannot read. In the clasp row the "s UNKNOWN" that follows the error does not turn
    // ERROR back into UNKNOWN.
    struct Case {
        const char* what;
        // The \x1b[...m sequences in painless's lines are terminal colour codes. They stand
        // between "c" and the text and between a label and its number, so the values can be found
        // only if the codes are skipped.
        std::string log;
        // When a run ends without an answer, the reason also tells how far it came. Treengeling's
        // row has 2.31 s of CPU time and 3.02 s of wall time, and its reason says "at 3.02 s";
        // lingeling's has no wall time, and its reason says "at 2.3 s" from the CPU time.
        const char* cells;
    };
    // Counts printed per thread are summed. Gimsatul's conflicts are 8208 + 24424 = 32632 and its
    // decisions 10452 + 29664 = 40116; painless's table gives 4246 + 0 conflicts, 5919 + 49 = 5968
    // decisions and 213984 + 250 = 214234 propagations. Glucose-syrup prints the sum itself, so
    // its first column, 435365, is taken and the threads' columns are not added to it. Painless's
    // 64072 KB is 64072 / 1024 = 62.5703125 MB, which the cells show as 62.570312.
    const std::vector<Case> cases = {
        {"lingeling: its seconds are CPU time; its signal is in capitals, its UNKNOWN a comment",
         "c Lingeling SAT Solver\nc Version 1.0.0 \n"
         "c  S    2.0     240     1046    103106   17783    124     2    7    10   7803    -0    3  28   993     98\n"
         "c CAUGHT SIGNAL 15 SIGTERM\nc s UNKNOWN\nc    2.295 100% all\n"
         "c        113410 conflicts,       49419.8 confs/sec\n"
         "c        174618 decisions,       76092.0 decis/sec,      1.5 decis/conflict\n"
         "c       4720547 propagations,  2057038.3 props/sec,     27.0 props/decision\nc 2.3 seconds, 4.2 MB\n",
         "lingeling 1.0.0,UNKNOWN,2.3,,4.2,113410,174618,4720547,,stopped by signal 15 at 2.3 s"},
        {"lingeling's parse error is FILE:LINE:", "c Lingeling SAT Solver\n../formulas/malformed.cnf:3: expected digit\n",
         "lingeling,ERROR,,,,,,,,parse error"},
        {"lingeling's own error, with or without 'c '", "c Lingeling SAT Solver\n*** lingeling error: can not read 'x.cnf'\n",
         "lingeling,ERROR,,,,,,,,solver error"},
        {"plingeling: its seconds are wall time, two counts share a line, the winner line is no answer",
         "c Plingeling Parallel SAT Solver\nc - W    2.6 worker 1 is the WINNER with result 10\ns SATISFIABLE\n"
         "c 194089 decisions, 142986 conflicts, 55936.0 conflicts/sec\nc 62037260 propagations, 2.4 megaprops/sec\n"
         "c 2.5 process time, 24% utilization\nc\nc 2.6 seconds, 19.6 MB\n",
         "plingeling,SAT,2.5,2.6,19.6,142986,194089,62037260,,"},
        {"plingeling's error is a comment", "c Plingeling Parallel SAT Solver\nc *** plingeling error: parse error: expected digit\n",
         "plingeling,ERROR,,,,,,,,parse error"},
        {"treengeling: a worker's counts and a round's seconds and MB are not the run's",
         "c Treengeling Cube and Conquer SAT Solver\nc prun: 5 child conflicts, 6 decisions, 7 propagations\n"
         "c (7 43) 2.0 sec, 7 MB, 24 nodes +8 -6 s0, vars[193..231..231]\nc s UNKNOWN\n"
         "c 3.02 wall clock time, 2.31 process time\nc 144803 conflicts, 47927 conflicts per second\n"
         "c     229 100% scheduled jobs     3.02 seconds, 10 MB\n",
         "treengeling,UNKNOWN,2.31,3.02,10,144803,,,,the solver answered UNKNOWN at 3.02 s"},
        {"treengeling's parse error", "c Treengeling Cube and Conquer SAT Solver\n"
         "c *** parse error in '../formulas/malformed.cnf' at line 4: expected digit or '-'\nc result 20\n",
         "treengeling,ERROR,,,,,,,,parse error"},
        {"gimsatul: each thread's counts add up; sub-counts are not counts",
         "c GimSATul SAT Solver\nc Version 1.1.3\nc0 conflicts:       8208      18969.74 per second\n"
         "c0 decisions:      10452          1.27 per conflict\nc0   heap-decisions:    4449   42.57 % decisions\n"
         "c1 conflicts:      24424      42373.38 per second\nc1 decisions:     29664          1.21 per conflict\n"
         "s SATISFIABLE\nc process-time:                 0.83 seconds\nc wall-clock-time:              0.75 seconds\n"
         "c maximum-resident-set-size:      8.79 MB\n",
         "gimsatul 1.1.3,SAT,0.83,0.75,8.79,32632,40116,,,"},
        {"gimsatul's parse error", "c GimSATul SAT Solver\ngimsatul: parse error: at line 3 in 'x.cnf': failed to parse literal\n",
         "gimsatul,ERROR,,,,,,,,parse error"},
        {"glucose-syrup: its own name; the progress header is no count, the Total column is",
         "c\nc This is glucose-syrup 4.2.1 (glucose in many threads) --  based on MiniSAT (Many thanks to MiniSAT team)\n"
         "c | Conflicts |          ORIGINAL         |          LEARNT          | Progress |\n"
         "c Total Memory so far : 301.46Mb\nc real time : 2.81822 s\nc cpu time  : 9.06676 s\n"
         "c | Conflicts     |          435365 |     130288 |      93601 |\n"
         "c | Decisions     |          513834 |     153920 |     111141 |\n"
         "c | Avg_Trail     |                 |         72 |         72 |\ns UNSATISFIABLE\n",
         "glucose-syrup 4.2.1,UNSAT,9.06676,2.81822,301.46,435365,513834,,,"},
        {"Maple_LCM is named as itself, not as glucose or minisat",
         "c This is COMiniSatPS.\nc WARNING: for repeatability, setting FPU to use double precision\n"
         "c ============================[ Problem Statistics ]=============================\n"
         "c conflicts             : 28210          (56004 /sec)\nc conflict literals     : 319109  (24.35 % deleted)\n"
         "c Memory used           : 7.00 MB\nc CPU time              : 0.503713 s\ns SATISFIABLE\n",
         "Maple_LCM,SAT,0.503713,,7,28210,,,,"},
        {"MapleLCMDistChronoBT is named as itself",
         "c This is MapleLCMDistChronoBT.\nc WARNING: for repeatability, setting FPU to use double precision\n"
         "c backtracks            : 2481           (NCB 100% , CB 0%)\nc CPU time              : 0.017092 s\ns SATISFIABLE\n",
         "MapleLCMDistChronoBT,SAT,0.017092,,,,,,,"},
        {"painless: no banner but its first line; colour codes; unpadded microseconds; a row per thread",
         "Parameters: help: 0; details: ; input.cnf : x.cnf; c: 4; t: -1;\n"
         "c\x1b[32m[0.71] The winner is Lingeling(2, 0) \x1b[0m\n"
         "| ID           | Conflicts         | Propagations      | Restarts       | Decisions         |\n"
         "| K0           | 4246              | 213984            | 43             | 5919              |                   \n"
         "| L0           | 0                 | 250               | 0              | 49                |                   \n"
         "s SATISFIABLE\nc\x1b[32m[0.72] Resolution time: 0.715370 s\x1b[0m\n"
         "\x1b[1m\x1b[34mCPU Time (User):        \x1b[0m\x1b[32m      0.75852s (30.50%)\x1b[0m\n"
         "\x1b[1m\x1b[34mCPU Time (System):      \x1b[0m\x1b[33m     0.172776s (69.49%)\x1b[0m\n"
         "\x1b[1m\x1b[34mMaximum Resident Set Size:  \x1b[0m\x1b[35m    64072 KB (0.259% of total)\x1b[0m\n",
         "painless,SAT,0.248628,0.71537,62.570312,4246,5968,214234,,"},
        {"a parameters line after the first is no banner", "some solver\nParameters: c: 4;\ns SATISFIABLE\n", ",SAT,,,,,,,,"},
        {"clasp: its error, then its UNKNOWN",
         "c clasp version 3.3.5\nc Reading from x.cnf\n*** ERROR: (clasp): parse error in line 4: invalid constraint operator\n"
         "s UNKNOWN\nc Time           : 0.000s (Solving: 0.00s 1st Model: 0.00s Unsat: 0.00s)\nc CPU Time       : 0.000s\n",
         "clasp 3.3.5,ERROR,0,0,,,,,,parse error"},
        {"clasp --stats: choices are its decisions; lemmas' conflicts are not the run's",
         "c clasp version 3.3.5\ns UNSATISFIABLE\nc Time           : 0.093s (Solving: 0.09s 1st Model: 0.00s Unsat: 0.09s)\n"
         "c CPU Time       : 0.092s\nc Choices        : 25353   \nc Conflicts      : 24411    (Analyzed: 24410)\n"
         "c   Conflict     : 24410    (Average Length:   17.9 Ratio: 100.00%) \n",
         "clasp 3.3.5,UNSAT,0.092,0.093,,24411,25353,,,"},
        {"SAT4J: tabs before its colons; only a wall time",
         "c SAT4J: a SATisfiability library for Java (c) 2004-2013 Artois University and CNRS\nc version 2.3.4.v20130419\n"
         "c conflicts\t\t: 11\nc decisions\t\t: 144\nc propagations\t\t: 2561\nc learnt constraints\t: 10\ns SATISFIABLE\n"
         "c Total wall clock time (in seconds) : 0.157\n",
         "sat4j 2.3.4.v20130419,SAT,,0.157,,11,144,2561,,"},
    };
    // A failure names the pitfall, and the remaining rows still run.
    for (const Case& c : cases) EXPECT_EQ(cells(readText(c.log)), c.cells) << c.what;
}

// A compressed log reads as the plain one: an empty log too (compressed, it
// holds no entry at all), and one whose text looks to libarchive's guesses
// like an lzma stream (only the compression its first bytes name is undone).
TEST(ReportFormats, CompressedLogsReadAsPlainOnes) {
    TempDir dir;
    // Each tool is paired with the suffix its output gets here. The same program name is used for
    // the probe and for the command.
    const std::pair<std::string, std::string> tools[] = {
        {"gzip", ".gz"}, {"xz", ".xz"}, {"bzip2", ".bz2"}, {"zstd", ".zst"}, {"lzma", ".lzma"}};
    // The last text holds NUL bytes, so its length of 30 is given; built from the pointer alone,
    // the string would end at the first NUL and be empty. The count leaves out the literal's
    // closing NUL and must change with the text.
    const std::string texts[] = {"", "s SATISFIABLE\n", "c Kissat SAT Solver\nc 12 conflicts\ns UNSATISFIABLE\n",
                                 std::string("\0\0\0\x02\0@ng output\ns SATISFIABLE\n", 30)};
    // Counts the packed logs that were really read, at most 4 texts times 5 tools = 20.
    int compressed = 0;
    for (const std::string& text : texts) {
        writeFile(dir / "log", text);
        // The plain log's cells are the yardstick for every packed copy, so this test does not
        // depend on what those cells are, only on their being equal.
        const std::string plain = cells(readPath(dir / "log"));
        for (const auto& [tool, suffix] : tools) {
            // "command -v" is the shell's own lookup and exits with non-zero for a tool that is
            // not installed. Such a tool is passed over, so the test also runs on machines with
            // only some of the five.
            std::string probe = "command -v ";
            probe += tool;
            probe += " >/dev/null 2>&1";
            if (std::system(probe.c_str()) != 0) continue;
            // The / binds before the +, so this is the path of "log" with the suffix appended, for
            // example "log.gz". The next text writes over it.
            const std::string packed = dir / "log" + suffix;
            // -c sends the packed bytes to standard output and leaves the input file in place.
            // Without it the first tool would replace "log", and the next one would find nothing
            // to pack.
            const std::string command = tool + " -c " + (dir / "log") + " > " + packed;
            // ASSERT ends the test here, because after a failed command there is no sound file to
            // compare.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            // text is a reference into the array, so subtracting the array's start gives its
            // index, 0 to 3, for the message.
            EXPECT_EQ(cells(readPath(packed)), plain) << tool << " of text " << &text - texts;
            ++compressed;
        }
    }
    // With none of the tools installed the loops would compare nothing and still pass; this makes
    // that case fail.
    EXPECT_GT(compressed, 0);
    // lzma has no magic: bytes that start as its streams do but name a
    // dictionary lzma never writes (2 GiB here) are a plain log's.
    writeFile(dir / "log", std::string("\x5d\0\0\x1f\x8b junk\ns SATISFIABLE\n", 25));
    // The log is taken as plain text: its first line names no solver, and the "s " line after it
    // still gives SAT. The length of 25 passed above keeps the bytes that follow the NULs.
    EXPECT_EQ(cells(readPath(dir / "log")), ",SAT,,,,,,,,");
}

TEST(ReportFormats, QuorvexStyleSolverNames) {
    // The name is the first word, without a colon at its end, and a number is added only where a
    // version is stated: "krelvo SAT solver" gives just "krelvo", "CBMC version 5.x" drops the
    // word "version". The last banner begins with a coloured number, as a statistics line does,
    // and must give no name at all.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"c krelvo SAT solver", "krelvo"},           {"c zendrel 2.1", "zendrel 2.1"},
        {"c reduce: a CNF simplifier", "reduce"},    {"CBMC version 5.x 64-bit x86_64 linux", "CBMC 5.x"},
        {"c \x1b[38;5;106m64\x1b[0m variables", ""},
    };
    for (const auto& [banner, name] : cases) EXPECT_EQ(quorvexSolverName(banner), name) << banner;
}

TEST(ReportCampaigns, InstanceNamesAndWhichEntriesAreLogs) {
    // One prefix and one ending are taken off, not as many as there are. "result_simp_php7.txt"
    // keeps its "simp_", and "result_a.txt.txt" becomes "a.txt". A ".cnf" before the ending stays
    // part of the name.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"result_php7.txt", "php7"},           {"simp_php7.log", "php7"},     {"php7.out", "php7"},
        {"result_simp_php7.txt", "simp_php7"}, {"result_a.txt.txt", "a.txt"}, {"plain", "plain"},
        {"result_php7.cnf.log", "php7.cnf"},
    };
    for (const auto& [file, instance] : names) EXPECT_EQ(instanceName(file), instance) << file;
    // The last ending decides here, so "x.cnf.log" is a log in spite of its ".cnf", and a name
    // without an ending counts as one too.
    for (const char* log : {"result_a.txt", "a.log", "x.cnf.log", "noext"}) EXPECT_TRUE(logName(log)) << log;
    // For a compressed file the ending below the compression counts: "rand100.cnf.xz" is a formula
    // and not a log, so formulas kept beside the logs do not become runs.
    for (const char* other : {".hidden", "table.csv", "php6.cnf", "rand100.cnf.xz", "rand60.cnf.bz2", "x.cnf.gz"})
        EXPECT_FALSE(logName(other)) << other;
}
