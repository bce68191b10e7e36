// Throughput benchmark: generates a campaign of verbose logs as real runs
// print them (minisat-style progress tables, cadical-style statistics,
// simplifier tables, model-checker output), then times each table mode next
// to cat of the same files and to ripgrep counting the lines that hold that
// mode's keywords, on one core (taskset -c 0) and on all, warm cache; then,
// when run as root, cold cache (the page cache dropped before every run).
// cat is left out where its argument list would not fit (100,000 small logs).
//
//   quorvex_bench <quorvex> <campaign dir> [megabytes] [logs] [runs] [quorvex-report]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "timing.hpp"

namespace fs = std::filesystem;

namespace {

// Escape sequences that wrap the numbers in the keyword lines, so a mode that reads those numbers
// has to get past them. Their escape byte is also one of the literals ripgrep searches for in the
// -p row.
const std::string colour = "\x1b[38;5;106m";
const std::string reset = "\x1b[0m";

// The four kinds of log a campaign holds, with the lines between the few the tables read.
enum Kind { Minisat, Cadical, Simplifier, ModelChecker, kinds };

// Builds one line without its newline, which the caller adds. The counter belongs to the caller
// and goes up before use, so the first line of a log is 1 and the patterns that depend on the line
// number restart with each log.
std::string fillerLine(std::mt19937& random, Kind kind, long& line) {
    char text[256];
    // Draws 0 to limit - 1, so limit must be above zero.
    auto n = [&](int limit) { return static_cast<int>(random() % limit); };
    ++line;
    switch (kind) {
        case Minisat:  // a progress table: a bar on nearly every line
            if (line % 40 == 0)
                return "===============================================================================";
            std::snprintf(text, sizeof text, "| %9ld | %7d %8d %8d | %8d %8d %6d.%02d | %3d.%03d %% |", line * 100,
                          n(900000), n(9000000), n(90000000), n(900000), n(90000), n(100), n(100), n(100), n(1000));
            break;
        case Cadical:
            // Four equally likely shapes: a table row or one of three bracketed messages. The draw
            // of 3 falls to the default branch.
            switch (n(4)) {
                case 0:
                    // The index must stay within the seven letters of the literal, hence n(7). A
                    // draw of 12345 for the time column prints as 123.45.
                    std::snprintf(text, sizeof text, "c %c %7.2f %4d %3d %5d %8d %7d %4d%% %3d %8d %6d %4d%%",
                                  "-+rLRbe"[n(7)], n(100000) / 100.0, n(200), n(99), n(9999), n(9000000), n(900000),
                                  n(100), n(99), n(9000000), n(99999), n(100));
                    break;
                case 1:
                    std::snprintf(text, sizeof text, "c [reduce-%d] removed %d learned, kept %d, glue limit %d",
                                  n(1000), n(90000), n(90000), n(9));
                    break;
                case 2:
                    std::snprintf(text, sizeof text, "c [probe-%d] probed %d literals, failed %d, equivalences %d",
                                  n(1000), n(100000), n(100), n(50));
                    break;
                default:
                    std::snprintf(text, sizeof text, "c [vivify-%d] checked %d candidates, strengthened %d in %d.%03ds",
                                  n(500), n(100000), n(1000), n(3), n(1000));
            }
            break;
        case Simplifier:  // half the lines are the pre/post lines of its table
            if (line % 2 == 0)
                std::snprintf(text, sizeof text, "c |%c %8d %9d %4d %5d.%02d %6d %7d", line % 4 == 0 ? '-' : 's',
                              n(900000), n(9000000), n(99), n(99), n(100), n(99999), n(999999));
            else
                std::snprintf(text, sizeof text, "c [elim-%d] eliminated %d vars, resolvents %d, occurrence limit %d",
                              n(300), n(60000), n(200000), n(1000));
            break;
        default:
            if (n(2) == 0)
                std::snprintf(text, sizeof text,
                              "Unwinding loop main.%d iteration %d file prog.c line %d function main thread 0", n(40),
                              n(100), n(4000));
            else
                std::snprintf(text, sizeof text, "size of program expression: %d steps, slicing removed %d assignments",
                              n(900000), n(50000));
    }
    // snprintf cuts a longer line at 255 characters and ends it with a null, so the conversion to
    // a string stays within the buffer.
    return text;
}

// The few lines the tables read, per kind of log.
std::string keywordLines(Kind kind, int index) {
    // Sizes that differ from log to log: index 3 gives 1021 and 4087. Only the simplifier and
    // model-checker logs use them.
    std::string v = std::to_string(1000 + index * 7), c = std::to_string(4000 + index * 29);
    switch (kind) {
        // Every kind's text must end in a newline and have a first line that can stand alone,
        // because generate() also puts that first line in the middle of the log.
        case Minisat:
            return "restarts              : 46\nconflicts             : 10495          (265079 /sec)\n"
                   "decisions             : 13010          (0.00 % random) (328602 /sec)\n"
                   "propagations          : 121703         (3073929 /sec)\nMemory used           : 13.00 MB\n"
                   "CPU time              : 0.039592 s\n\nUNSATISFIABLE\n";
        case Cadical:
            return "c Simplifier time: " + colour + "0.25" + reset + " s\nc Conflicts: " + colour + "1200" + reset +
                   "\nc Propagations: " + colour + "45000" + reset + "\nc C2V ratio: 4.1\nc Search decisions: " +
                   colour + "800" + reset + "\nc All decisions: " + colour + "950" + reset + "\nc MDM calls: " +
                   colour + "12" + reset + "\nc Solver time: " + colour + "3.5" + reset +
                   " s\ns SATISFIABLE\nc VERIFIED\n";
        case Simplifier:
            // The Read line and the row marked - carry the same sizes, and the row marked s
            // carries smaller ones. Index 2 gives 1014 and 4058 before, 902 and 3002 after.
            return "c | Read " + colour + v + reset + " variables and " + colour + c + reset + " clauses\nc |-  " + v +
                   "  " + c + "  3  0.50  12  150\nc |s  " + std::to_string(900 + index) + "  " +
                   std::to_string(3000 + index) +
                   "  2  0.40  10  120\nc Tried redundancies      : 80\nc Original redundancies   : 30\n"
                   "c Learnt redundancies     : 12\n";
        default:
            return "0.412 " + v + " variables, " + c + " clauses\nSolver time: " + colour + "1.75" + reset +
                   " s\nMDM calls: " + colour + "9" + reset +
                   "\nUNSATISFIABLE\nRuntime decision procedure: 2.25s\nVERIFICATION SUCCESSFUL\n";
    }
}

// Fills each log with filler up to its share of the bytes and puts the keyword lines in the middle
// and at the end. The number of logs divides the total, so it must be at least 1.
void generate(const fs::path& dir, std::size_t totalBytes, int logs) {
    fs::create_directories(dir);
    // A fixed seed, so that a campaign made again by the same build with the same arguments holds
    // the same logs.
    std::mt19937 random(42);
    const std::size_t perLog = totalBytes / logs;
    for (int i = 0; i < logs; ++i) {
        // The kinds take turns: log 0 is Minisat, log 5 is Cadical, and any four logs in a row
        // hold one of each.
        const Kind kind = static_cast<Kind>(i % kinds);
        std::string content;
        // The extra 4096 bytes leave room for the last filler line and the keyword lines, which go
        // past perLog, so the string need not grow again.
        content.reserve(perLog + 4096);
        const std::string keys = keywordLines(kind, i);
        long line = 0;
        while (content.size() < perLog / 2) content += fillerLine(random, kind, line) + "\n";
        content += keys.substr(0, keys.find('\n') + 1);  // a size or read line midway
        while (content.size() < perLog) content += fillerLine(random, kind, line) + "\n";
        // The full set comes after the size is reached, so a log ends slightly above perLog and
        // its first keyword line appears twice.
        content += keys;
        char name[64];
        // The prefix must match the one main() counts and hands to cat. Four digits are a minimum:
        // log 12345 simply gets a longer name.
        std::snprintf(name, sizeof name, "result_bench%04d.txt", i);
        // The temporary stream is closed at the end of the statement, so each log is written out
        // before the next one starts.
        std::ofstream(dir / name, std::ios::binary) << content;
    }
}

// ripgrep exits 1 when nothing matched, which is no failure here.
Sample timed(const std::vector<std::string>& words) { return timeCommand(words, 1); }

// Takes the command by value, so the row it came from stays unpinned and can be used again for the
// all-cores pass.
std::vector<std::string> pinned(bool oneCore, std::vector<std::string> command) {
    if (oneCore) command.insert(command.begin(), {"taskset", "-c", "0"});
    return command;
}

// Empties the page cache (root only): dirty pages are written first so that all can go.
void dropCaches() {
    sync();
    std::ofstream control("/proc/sys/vm/drop_caches");
    // The value 3 asks the kernel to drop directory entries and inodes as well as cached file
    // pages.
    control << "3\n";
    // The stream buffers the write, so without this flush a refusal by the kernel would show only
    // after the check below. That check also catches a file that did not open.
    control.flush();
    if (!control) {
        std::fprintf(stderr, "cannot drop the page cache\n");
        std::exit(1);
    }
}

// What one benchmark row runs: the program and the ripgrep search it is compared with.
struct Row {
    std::string label;
    // Kept without taskset; pinned() adds it for the one-core pass.
    std::vector<std::string> command;
    std::vector<std::string> keywords;  // ripgrep's literals; empty: no ripgrep column
};

}  // namespace

// Makes or reuses the campaign, measures it, builds the table rows, then runs them all with a warm
// cache and, as root, again with a cold one.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <quorvex> <campaign dir> [megabytes] [logs] [runs] [quorvex-report]\n",
                     argv[0]);
        return 2;
    }
    const std::string quorvex = argv[1];
    const fs::path dir = argv[2];
    const std::size_t megabytes = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000;
    const int logs = argc > 4 ? std::atoi(argv[4]) : 1000;
    const int runs = argc > 5 ? std::atoi(argv[5]) : 5;
    const std::string report = argc > 6 ? argv[6] : "";

    // The name carries the generator's version. Changing what generate() writes calls for a new
    // name, or folders made earlier are reused as they are, whatever size and log count are asked
    // for.
    const fs::path marker = dir / ".generated-v2";
    if (fs::exists(marker)) {
        std::printf("reusing the campaign in %s\n", dir.c_str());
    } else {
        // Deletes the whole folder, with whatever else it holds, so the campaign needs a folder of
        // its own.
        fs::remove_all(dir);
        std::printf("generating %zu MB in %d logs in %s\n", megabytes, logs, dir.c_str());
        generate(dir, megabytes * 1000000, logs);
        // Written last, so a generation cut short leaves no marker and the next run starts over.
        std::ofstream(marker) << "v2\n";
    }
    // The run's peak RSS counts the benchmark's own memory, which the child
    // holds until its exec: the list of files for cat is made only when cat
    // runs, so that 100,000 paths never stand in a quorvex row's figure.
    std::size_t count = 0;
    std::uintmax_t bytes = 0, argumentBytes = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Skips the marker, which lies in the same folder. Count and bytes come from the logs on
        // disk, so the printed figures hold for a reused campaign too.
        if (name.rfind("result_bench", 0) == 0) {
            ++count;
            bytes += entry.file_size();
            // What one argument costs exec: the path, its null and its pointer. With paths of 40
            // bytes that is 49 on a 64-bit system, so 1,000 logs take 49,000 bytes and 100,000
            // take 4.9 million, past the limit.
            argumentBytes += entry.path().native().size() + 1 + sizeof(char*);
        }
    }
    // Past about a megabyte of arguments exec fails (E2BIG): no cat column then.
    const bool withCat = argumentBytes < (1u << 20);
    // Without files this would read standard input, so each run of it below is guarded by withCat.
    std::vector<std::string> cat = {"cat"};
    if (withCat) {
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("result_bench", 0) == 0) cat.push_back(entry.path().string());
        // Directory order is unspecified; sorting from the second element keeps the program name
        // first.
        std::sort(cat.begin() + 1, cat.end());
    }

    // The texts each mode's parser looks for; ripgrep is given these, the
    // mode's line filter fewer and shorter pieces of them.
    const std::vector<std::string> solverKeys = {"Solver time", "Simplifi", "total", "simplify",
                                                 "CPU time",    "SATISFIABLE", "VERIFIED"};
    const std::vector<std::string> statsKeys = {"Solver time",      "C2V ratio",     "Conflicts", "Propagations",
                                                "Search decisions", "All decisions", "MDM calls"};
    const std::vector<std::string> bmcKeys = {"clauses",  "Solver time",  "Simplifier time", "MDM calls",
                                              "Decisions", "Runtime decision procedure", "TIMEOUT",
                                              "simplification time", "simplify", "VERIFICATION", "UNKNOWN",
                                              "SATISFIABLE", "VERIFIED"};
    // The bar alone matches 39 of 40 filler lines in the Minisat logs and half of those in the
    // Simplifier logs, so this search has far more lines to count than the others.
    const std::vector<std::string> redsKeys = {"redundancies", "clauses", "|", "\x1b"};
    auto mode = [&](const char* option) { return std::vector<std::string>{quorvex, dir.string(), option, "b"}; };
    std::vector<Row> rows = {{"-s", mode("-s"), solverKeys},
                             {"-stats", mode("-stats"), statsKeys},
                             {"-bmc", mode("-bmc"), bmcKeys},
                             {"-p", mode("-p"), redsKeys},
                             {"all five",
                              {quorvex, dir.string(), "-s", "b", "-stats", "b", "-bmc", "b", "-p", "b", "-cnf", "b"},
                              {}}};
    // The report looks for more: its answers, messages, wrappers and banners; ripgrep gets a like number.
    const std::vector<std::string> reportKeys = {
        "SATISFIABLE", "UNKNOWN",  "INDETERMINATE", "caught signal ", "error",     "ERROR",    "not found",
        "bad_alloc",   "of memory", "Segmentation",  "Aborted",        "TIMEOUT",   "MEMOUT",   "[runlim] ",
        "runsolver ",  "cputime",   "memory=",       "c CaDiCaL ",     "conflicts:", "CPU time", "Solver time"};
    // The report's output goes to the parent folder: for /data/camp it is /data/bench-report,
    // outside the files the rows read.
    if (!report.empty())
        rows.push_back(
            {"quorvex-report", {report, "-q", "-o", (dir.parent_path() / "bench-report").string(), dir.string()}, reportKeys});

    // Searches for all of a row's keywords at once as plain text and counts matching lines, so a
    // line with two keywords counts once. The ignore and hidden options keep ripgrep from skipping
    // files by its default rules.
    auto ripgrep = [&](const Row& row) {
        std::vector<std::string> grep = {"rg", "-c", "-F", "--no-ignore", "--hidden"};
        for (const std::string& k : row.keywords) grep.insert(grep.end(), {"-e", k});
        grep.push_back(dir.string());
        return grep;
    };

    if (withCat) timed(cat);  // warm the cache
    // A string the generated logs do not contain, so ripgrep reads them to the end. This fills the
    // cache even where cat is left out.
    timed({"rg", "-c", "-F", "--no-ignore", "--hidden", "-e", "zzzz", dir.string()});
    std::printf("%zu logs, %.1f MB, median of %d alternating runs, warm cache\n\n", count, bytes / 1e6, runs);
    std::printf("| mode | cores | time (s) | MB/s | ratio to cat | ripgrep (s) | ratio to ripgrep | peak RSS (MB) |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    // Declared outside the loops because the cat row at the end takes its median over the runs of
    // every row.
    std::vector<double> catTimes;
    for (bool oneCore : {true, false}) {
        for (const Row& row : rows) {
            const std::vector<std::string> command = pinned(oneCore, row.command);
            const std::vector<std::string> search = pinned(oneCore, ripgrep(row));
            const std::vector<std::string> reading = pinned(oneCore, cat);
            // An untimed run, so the first measured one does not pay for loading the program.
            timed(command);
            std::vector<double> times, catRatios, grepTimes, grepRatios;
            long peak = 0;
            // The commands run back to back within a round, so a slow spell of the machine tends
            // to hit both sides of a ratio. The median is taken over the rounds' ratios: 0.30,
            // 0.40 and 0.50 s against 0.20, 0.40 and 0.25 s give 1.5, 1.0 and 2.0, so 1.50 is
            // printed, not 0.40 / 0.25 = 1.60.
            for (int run = 0; run < runs; ++run) {
                double catSeconds = 0;
                if (withCat) catTimes.push_back(catSeconds = timed(reading).seconds);
                Sample q = timed(command);
                times.push_back(q.seconds);
                if (withCat) catRatios.push_back(q.seconds / catSeconds);
                // The highest peak of the runs, not their median.
                peak = std::max(peak, q.peakKb);
                if (!row.keywords.empty()) {
                    Sample g = timed(search);
                    grepTimes.push_back(g.seconds);
                    grepRatios.push_back(q.seconds / g.seconds);
                }
            }
            const double t = median(times);
            char catCell[32] = "";
            if (withCat) std::snprintf(catCell, sizeof catCell, "%.2f", median(catRatios));
            // Stands for two empty cells: the bar in it is the separator between the two ripgrep
            // columns, so a row without keywords keeps the table's width.
            char grepCells[64] = " | ";
            if (!grepTimes.empty())
                std::snprintf(grepCells, sizeof grepCells, "%.3f | %.2f", median(grepTimes), median(grepRatios));
            // 1000 MB in 0.5 s prints as 2000 MB/s, and a peak of 51200 kB as 50.0 MB.
            std::printf("| %s | %s | %.3f | %.0f | %s | %s | %.1f |\n", row.label.c_str(), oneCore ? "1" : "all", t,
                        bytes / 1e6 / t, catCell, grepCells, peak / 1024.0);
            // Shows each row as soon as it is measured, even when the output goes to a file or
            // pipe.
            std::fflush(stdout);
        }
    }
    if (withCat) {
        const double c = median(catTimes);
        std::printf("| cat | 1 | %.3f | %.0f | 1.00 | | | |\n", c, bytes / 1e6 / c);
    }

    // Cold cache: every run, ripgrep's too, starts from an empty page cache.
    if (geteuid() != 0) {
        std::printf("\ncold cache skipped: dropping the page cache needs root\n");
        return 0;
    }
    // Keeps the slow cold runs between 1 and 3: 5 asked for become 3, and 0 becomes 1.
    const int coldRuns = std::max(1, std::min(runs, 3));
    std::printf("\nthe same, cold cache (page cache dropped before each run), median of %d\n\n", coldRuns);
    std::printf("| mode | cores | time (s) | MB/s | ripgrep (s) | ratio to ripgrep | peak RSS (MB) |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (bool oneCore : {true, false}) {
        for (const Row& row : rows) {
            std::vector<double> times, grepTimes, grepRatios;
            long peak = 0;
            for (int run = 0; run < coldRuns; ++run) {
                // Stands outside timed(), so the time spent emptying the cache is not counted.
                dropCaches();
                Sample q = timed(pinned(oneCore, row.command));
                times.push_back(q.seconds);
                peak = std::max(peak, q.peakKb);
                if (!row.keywords.empty()) {
                    // Dropped again because the run just before has read the logs back into the
                    // cache, which would give ripgrep a warm start.
                    dropCaches();
                    Sample g = timed(pinned(oneCore, ripgrep(row)));
                    grepTimes.push_back(g.seconds);
                    grepRatios.push_back(q.seconds / g.seconds);
                }
            }
            const double t = median(times);
            char grepCells[64] = " | ";
            if (!grepTimes.empty())
                std::snprintf(grepCells, sizeof grepCells, "%.3f | %.2f", median(grepTimes), median(grepRatios));
            std::printf("| %s | %s | %.3f | %.0f | %s | %.1f |\n", row.label.c_str(), oneCore ? "1" : "all", t,
                        bytes / 1e6 / t, grepCells, peak / 1024.0);
            std::fflush(stdout);
        }
    }
    return 0;
}
