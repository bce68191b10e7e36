// Table sources timed: a runs.csv of 10^6 runs (about 100 MB, made once from
// the fixtures' runs) read into campaigns on all cores, and the same runs in
// 100 shards of 10,000; each read in a process of its own, with its peak RSS;
// then the whole report of the runs.csv, and the SAT Competition's Main-track
// table with its metadata.
//
//   tables_bench <quorvex-report> <fixtures dir> <work dir> [runs]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "campaign.hpp"
#include "pipeline.hpp"
#include "timing.hpp"

namespace fs = std::filesystem;

namespace {

// The fixture report's rows (past campaign and instance) the generated runs repeat.
std::vector<std::string> templateRows(const std::string& report, const std::string& fixtures, const fs::path& work) {
    // The rows come from a real run of the report program over seven fixture campaigns, so the
    // generated tables carry the values and column order that program writes.
    const fs::path out = work / "template";
    std::vector<std::string> command = {report, "-q", "-o", out.string(), "-t", "5"};
    for (const char* campaign : {"ends", "stops", "wrapped", "minisat", "cadical", "runlim-cadical", "picosat"})
        command.push_back(fixtures + "/report/" + campaign);
    // Exit status 1 is accepted here as well as 0; a higher one ends the benchmark inside
    // timeCommand. The measured time is ignored.
    timeCommand(command, 1);
    std::ifstream in(out / "runs.csv");
    std::vector<std::string> rows;
    std::string line;
    // The column header is read and dropped, since makeRuns writes its own.
    std::getline(in, line);
    while (std::getline(in, line))
        if (line.find('"') == std::string::npos) {
            // Cuts after the second comma: "ends,b1,minisat,..." leaves "minisat,...". A plain
            // comma search only works on unquoted fields, which is why rows holding a quote are
            // passed over.
            const std::size_t second = line.find(',', line.find(',') + 1);
            rows.push_back(line.substr(second + 1));
        }
    return rows;
}

// The first two columns are filled by makeRuns and the rest by a template row, so this order has
// to match the runs.csv that templateRows reads.
const char* const header =
    "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,check\n";

// runs rows over 20 campaigns; shards > 1 splits each campaign's instances into that many files.
void makeRuns(const std::vector<std::string>& rows, long runs, int shards, const fs::path& dir) {
    fs::create_directories(dir);
    std::vector<std::ofstream> files;
    for (int s = 0; s < shards; ++s) {
        files.emplace_back(dir / ("runs-" + std::to_string(s) + ".csv"));
        files.back() << header;
    }
    // The division drops a remainder: 1,000,000 runs give 50,000 per campaign, while 1,010 runs
    // give 50 and write 1,000 rows.
    const long campaigns = 20, each = runs / campaigns;
    char name[64];
    for (long c = 0; c < campaigns; ++c)
        for (long i = 0; i < each; ++i) {
            // Supplies the two columns cut from the template, such as "cfg03,bench0000042,", with
            // the trailing comma that joins them to the row.
            std::snprintf(name, sizeof name, "cfg%02ld,bench%07ld,", c, i);
            // With 50,000 instances and 100 shards, instances 0 to 499 go to shard 0 and 49,999 to
            // shard 99, so each shard gets 500 instances of all 20 campaigns, 10,000 rows. The
            // template index steps by 7 per instance and 1 per campaign, so campaigns start at
            // different rows: instance 2 of campaign 3 takes row 17, modulo the row count.
            files[static_cast<std::size_t>(i * shards / each)] << name << rows[static_cast<std::size_t>(i * 7 + c) % rows.size()] << '\n';
        }
}

// Reads the files in a child process: the time of readCampaigns and the child's peak RSS.
void timeRead(const std::string& what, const std::vector<std::string>& files) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return;
    // A fresh child per reading keeps one reading's memory out of the next one's peak, which a
    // process only ever raises. The figures come back as one line of text through the pipe.
    const pid_t child = fork();
    if (child == 0) {
        std::vector<CampaignSource> sources;
        for (const std::string& file : files) sources.push_back({"", file, TableKind::Runs, false});
        Report report;
        std::ostringstream err;
        std::string error;
        TableSettings tables;
        tables.limit = 5;
        // The clock starts after the fork and the building of the source list, so only
        // readCampaigns is timed; the peak RSS covers the child's whole life.
        const auto start = std::chrono::steady_clock::now();
        const bool read = readCampaigns(sources, threadCount(), false, report, err, error, "", tables);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::size_t runs = 0;
        for (const Campaign& campaign : report.campaigns) runs += campaign.runs.size();
        char line[256];
        std::snprintf(line, sizeof line, "%d %.3f %zu %zu\n", read ? 1 : 0, seconds, runs, report.campaigns.size());
        if (write(pipefd[1], line, std::char_traits<char>::length(line)) < 0) _exit(2);
        // _exit skips the flushing of stdio buffers copied from the parent, which would otherwise
        // print the parent's pending output twice.
        _exit(0);
    }
    // The parent has to drop its own write end, or the read below would never see end of file if
    // the child died without writing.
    close(pipefd[1]);
    char buffer[256] = {};
    // Reading before waiting is fine because the line is under 256 bytes and fits in the pipe. The
    // last byte of the zeroed buffer stays unwritten, so sscanf finds a terminator.
    const ssize_t got = read(pipefd[0], buffer, sizeof buffer - 1);
    close(pipefd[0]);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child; getrusage with RUSAGE_CHILDREN would give the
    // largest of all children so far.
    wait4(child, &status, 0, &usage);
    int ok = 0;
    double seconds = 0;
    std::size_t runs = 0, campaigns = 0;
    // If the child sent nothing, ok stays 0 and the line is printed with zeros and "(failed)".
    if (got > 0) std::sscanf(buffer, "%d %lf %zu %zu", &ok, &seconds, &runs, &campaigns);
    std::printf("%-34s %8.3f s  %9zu runs  %3zu campaigns  peak %7.1f MB%s\n", what.c_str(), seconds, runs, campaigns,
                usage.ru_maxrss / 1024.0, ok ? "" : "  (failed)");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <quorvex-report> <fixtures dir> <work dir> [runs]\n", argv[0]);
        return 2;
    }
    const std::string report = argv[1], fixtures = argv[2];
    const fs::path work = argv[3];
    const long runs = argc > 4 ? std::atol(argv[4]) : 1000000;
    fs::create_directories(work);
    // The run count is part of the directory names, so tables made for one count are not taken for
    // another's.
    const fs::path one = work / ("one-" + std::to_string(runs)), shards = work / ("shards-" + std::to_string(runs));
    // Generation is skipped when the single file and the last shard exist. The name runs-99.csv,
    // the 100 passed to makeRuns and the loop over shardFiles must change together.
    if (!fs::exists(one / "runs-0.csv") || !fs::exists(shards / "runs-99.csv")) {
        const std::vector<std::string> rows = templateRows(report, fixtures, work);
        makeRuns(rows, runs, 1, one);
        makeRuns(rows, runs, 100, shards);
    }
    std::vector<std::string> shardFiles;
    for (int s = 0; s < 100; ++s) shardFiles.push_back((shards / ("runs-" + std::to_string(s) + ".csv")).string());
    std::printf("%u threads; runs.csv of %.1f MB\n", threadCount(), fs::file_size(one / "runs-0.csv") / 1e6);
    // Each reading is printed on its own line, not averaged, so the spread between repeats stays
    // visible.
    for (int repeat = 0; repeat < 3; ++repeat) {
        timeRead("read one runs.csv", {(one / "runs-0.csv").string()});
        timeRead("read 100 shards", shardFiles);
    }
    for (int repeat = 0; repeat < 3; ++repeat) {
        // Unlike timeRead, this times the whole process, from fork to exit, including its start
        // and the writing of its output.
        const Sample whole = timeCommand({report, "-q", "-o", (work / "report").string(), "-t", "5",
                                          (one / "runs-0.csv").string()}, 1);
        std::printf("%-34s %8.3f s  peak %7.1f MB\n", "whole report of the runs.csv", whole.seconds, whole.peakKb / 1024.0);
    }
    const std::string competition = fixtures + "/competition-2024";
    for (int repeat = 0; repeat < 3; ++repeat) {
        const Sample main = timeCommand({report, "-q", "-o", (work / "main-track").string(), "-t", "5000", "--meta",
                                         competition + "/meta.csv", competition + "/detailed_main.csv"});
        std::printf("%-34s %8.3f s  peak %7.1f MB\n", "Main track with meta.csv", main.seconds, main.peakKb / 1024.0);
    }
    return 0;
}
