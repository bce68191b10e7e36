// quorvex-report on a campaign as it is kept, against the decompressor alone:
// a .tar.zst against zstd -dc and a .tar.xz against xz -dc on one core
// (taskset -c 0; quorvex-report also once on all cores, where it reads the
// archive ahead on a second thread), and a folder of one .gz per log against
// pigz -dc of them all, on all cores. The campaign (about SIZE MB of verbose logs grown from
// the real logs of the test fixtures, runsolver's timestamped ones among
// them) and its three packings are made once in FOLDER.
//   archive_bench QUORVEX_REPORT FIXTURES FOLDER [SIZE_MB] [RUNS] [CORE]
// CORE (default 0) is the one core of the one-core runs: on a shared machine,
// pick one nothing else is pinned to.
// Prints the median of RUNS alternating runs of each pair, their ratio and
// the peak resident memory of each command.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "timing.hpp"

namespace fs = std::filesystem;

namespace {

// A real log cut in three: what comes before its progress lines, the
// progress lines (repeated to grow the log), and the statistics and answer after.
struct Template {
    std::string head, tail;
    std::vector<std::string> body;
};

bool progressLine(const std::string& line) {
    int numbers = 0;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] >= '0' && line[i] <= '9' && (i == 0 || line[i - 1] < '0' || line[i - 1] > '9')) ++numbers;
    return numbers >= 5;
}

Template cut(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Banners and statistics hold numbers too: the progress lines are looked for in the middle.
    std::size_t first = lines.size(), last = 0;
    for (std::size_t i = lines.size() / 8; i < lines.size() * 7 / 8; ++i)
        if (progressLine(lines[i]) && !lines[i].starts_with("v ")) {
            first = std::min(first, i);
            last = i;
        }
    Template t;
    if (first == lines.size()) {
        std::fprintf(stderr, "no progress lines in %s\n", path.c_str());
        std::exit(1);
    }
    for (std::size_t i = 0; i < first; ++i) t.head += lines[i] + "\n";
    for (std::size_t i = first; i <= last; ++i) t.body.push_back(lines[i]);
    for (std::size_t i = last + 1; i < lines.size(); ++i) t.tail += lines[i] + "\n";
    return t;
}

// Every third digit of the progress lines changed, so that the logs compress
// about as real ones do rather than as one page repeated.
void generate(const std::string& fixtures, const fs::path& dir, long long bytes, int logs) {
    const std::vector<std::string> sources = {
        "report/cadical-v/result_php7.txt",           "report/cadical-v/result_sat50.txt",
        "solver-logs/kissat-v/result_php8.txt",       "solver-logs/kissat-v/result_rnd240-8.txt",
        "report/minisat-verb/result_php7.txt",        "report/cryptominisat-verb/result_php7.txt",
        "solver-logs/glucose-verb/result_php8.txt",   "report/wrapped/runsolver-cadical/result_uuf250-03.txt",
    };
    std::vector<Template> templates;
    for (const std::string& source : sources) templates.push_back(cut(fixtures + "/" + source));
    fs::create_directories(dir);
    unsigned long long state = 88172645463325252ULL;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const long long perLog = bytes / logs;
    std::string text;
    for (int i = 0; i < logs; ++i) {
        const Template& t = templates[static_cast<std::size_t>(i) % templates.size()];
        text = t.head;
        for (std::size_t line = 0; static_cast<long long>(text.size() + t.tail.size()) < perLog; ++line) {
            std::string row = t.body[line % t.body.size()];
            for (char& c : row)
                if (c >= '0' && c <= '9' && next() % 3 == 0) c = static_cast<char>('0' + next() % 10);
            text += row;
            text += '\n';
        }
        text += t.tail;
        char name[64];
        std::snprintf(name, sizeof name, "result_inst%04d.txt", i);
        std::ofstream(dir / name, std::ios::binary) << text;
    }
}

void shell(const std::string& command) {
    std::printf("  %s\n", command.c_str());
    std::fflush(stdout);
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += "'";
    return out;
}

std::string pinnedCore = "0";

std::vector<std::string> oneCore(std::vector<std::string> command) {
    command.insert(command.begin(), {"taskset", "-c", pinnedCore});
    return command;
}

std::uintmax_t folderBytes(const fs::path& dir) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) bytes += entry.file_size();
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: archive_bench QUORVEX_REPORT FIXTURES FOLDER [SIZE_MB] [RUNS] [CORE]\n");
        return 2;
    }
    const std::string report = fs::absolute(argv[1]).string();
    const std::string fixtures = argv[2];
    const fs::path folder = fs::absolute(argv[3]);
    const long long megabytes = argc > 4 ? std::atoll(argv[4]) : 1000;
    const int runs = argc > 5 ? std::max(1, std::atoi(argv[5])) : 3;
    if (argc > 6) pinnedCore = argv[6];
    const int logs = 1000;
    const fs::path plain = folder / "campaign", gz = folder / "gz";
    const std::string zst = (folder / "campaign.tar.zst").string(), xz = (folder / "campaign.tar.xz").string();
    const fs::path marker = folder / (".made-" + std::to_string(megabytes));
    if (!fs::exists(marker)) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::printf("making %lld MB of logs and their packings in %s\n", megabytes, folder.c_str());
        generate(fixtures, plain, megabytes * 1000000, logs);
        const std::string in = "cd " + quoted(folder.string()) + " && ";
        shell(in + "tar -cf - campaign | zstd -q -T0 -3 -o campaign.tar.zst");
        shell(in + "tar -cf - campaign | xz -T0 -6 > campaign.tar.xz");
        shell(in + "cp -r campaign gz && pigz -6 gz/*.txt");
        std::ofstream(marker) << "made\n";
    }
    std::vector<std::string> gzFiles;
    for (const auto& entry : fs::directory_iterator(gz)) gzFiles.push_back(entry.path().string());
    std::sort(gzFiles.begin(), gzFiles.end());
    const std::uintmax_t bytes = folderBytes(plain);
    std::printf("%zu logs, %.1f MB; .tar.zst %.1f MB, .tar.xz %.1f MB, .gz files %.1f MB; median of %d alternating runs; "
                "one core: %s\n\n",
                gzFiles.size(), bytes / 1e6, fs::file_size(zst) / 1e6, fs::file_size(xz) / 1e6, folderBytes(gz) / 1e6,
                runs, pinnedCore.c_str());

    const auto reportOn = [&](const std::string& campaign, const char* out) {
        return std::vector<std::string>{report, "-q", "-o", (folder / out).string(), campaign};
    };
    std::vector<std::string> pigz = {"pigz", "-dc"};
    pigz.insert(pigz.end(), gzFiles.begin(), gzFiles.end());
    std::vector<std::string> cat = {"cat"};
    for (const auto& entry : fs::directory_iterator(plain)) cat.push_back(entry.path().string());
    std::sort(cat.begin() + 1, cat.end());
    struct Pair {
        const char* label;
        const char* cores;
        std::vector<std::string> command, against;
        const char* againstLabel;
        double target;
    };
    const std::vector<Pair> pairs = {
        {".tar.zst", "1", oneCore(reportOn(zst, "out-zst")), oneCore({"zstd", "-dc", zst}), "zstd -dc", 1.3},
        {".tar.zst", "all; zstd 1", reportOn(zst, "out-zst"), oneCore({"zstd", "-dc", zst}), "zstd -dc", 1.3},
        {".tar.xz", "1", oneCore(reportOn(xz, "out-xz")), oneCore({"xz", "-dc", xz}), "xz -dc", 1.1},
        {".tar.xz", "all; xz 1", reportOn(xz, "out-xz"), oneCore({"xz", "-dc", xz}), "xz -dc", 1.1},
        {".gz per log", "all", reportOn(gz.string(), "out-gz"), pigz, "pigz -dc", 1.5},
        {"folder, plain logs", "all", reportOn(plain.string(), "out-plain"), cat, "cat", 0},
    };
    std::printf("| campaign | cores | quorvex-report (s) | MB/s | peak RSS (MB) | against | its time (s) | its peak RSS (MB) | ratio | target |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Pair& pair : pairs) {
        timeCommand(pair.command);  // warm the cache
        std::vector<double> times, againstTimes, ratios;
        long peak = 0, againstPeak = 0;
        for (int run = 0; run < runs; ++run) {
            const Sample against = timeCommand(pair.against);
            const Sample sample = timeCommand(pair.command);
            times.push_back(sample.seconds);
            againstTimes.push_back(against.seconds);
            ratios.push_back(sample.seconds / against.seconds);
            peak = std::max(peak, sample.peakKb);
            againstPeak = std::max(againstPeak, against.peakKb);
        }
        const double t = median(times), ratio = median(ratios);
        char target[32] = "(for scale)";
        if (pair.target > 0)
            std::snprintf(target, sizeof target, "%.1f %s", pair.target, ratio <= pair.target ? "met" : "MISSED");
        std::printf("| %s | %s | %.3f | %.0f | %.1f | %s | %.3f | %.1f | %.2f | %s |\n", pair.label, pair.cores, t,
                    bytes / 1e6 / t, peak / 1024.0, pair.againstLabel, median(againstTimes), againstPeak / 1024.0, ratio,
                    target);
        std::fflush(stdout);
    }
    return 0;
}
