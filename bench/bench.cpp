// Throughput benchmark: generates a campaign of verbose logs in which keyword
// lines are rare, as in real runs, then times each table mode and all five
// together next to cat of the same files, on warm cache.
//
//   quorvex_bench <quorvex binary> <campaign dir> [megabytes] [logs] [runs]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

namespace fs = std::filesystem;

namespace {

const std::string colour = "\x1b[38;5;106m";
const std::string reset = "\x1b[0m";

// Filler lines: what solvers print between the lines the tables read.
std::string fillerLine(std::mt19937& random, int kind) {
    char line[200];
    auto n = [&](int limit) { return static_cast<int>(random() % limit); };
    switch ((kind * 7 + n(5)) % 10) {
        case 0:
            std::snprintf(line, sizeof line, "c [restart %d] conflicts-since %d learned %d glue %d.%02d trail %d.%d%%",
                          n(100000), n(5000), n(900000), n(20), n(100), n(100), n(10));
            break;
        case 1:
            std::snprintf(line, sizeof line, "c [probe-%d] probed %d literals, failed %d, equivalences %d", n(1000),
                          n(100000), n(100), n(50));
            break;
        case 2:
            std::snprintf(line, sizeof line, "c [reduce-%d] removed %d learned, kept %d, glue limit %d", n(1000),
                          n(90000), n(90000), n(9));
            break;
        case 3:
            std::snprintf(line, sizeof line, "c [vivify-%d] checked %d candidates, strengthened %d in %d.%03ds", n(500),
                          n(100000), n(1000), n(3), n(1000));
            break;
        case 4:
            std::snprintf(line, sizeof line, "Unwinding loop main.%d iteration %d file prog.c line %d function main",
                          n(40), n(100), n(4000));
            break;
        case 5:
            std::snprintf(line, sizeof line, "size of program expression: %d steps, slicing removed %d assignments",
                          n(900000), n(50000));
            break;
        case 6:
            std::snprintf(line, sizeof line, "c [elim-%d] eliminated %d vars, resolvents %d, occurrence limit %d",
                          n(300), n(60000), n(200000), n(1000));
            break;
        case 7:
            std::snprintf(line, sizeof line, "c [subsume-%d] checked %d candidates, subsumed %d strengthened %d",
                          n(300), n(600000), n(2000), n(3000));
            break;
        case 8:
            std::snprintf(line, sizeof line, "c %8d %9d %7d %6d.%d %5d %9d %4d%%", n(10000000), n(10000000), n(1000000),
                          n(100), n(10), n(99999), n(9000000), n(100));
            break;
        default:
            std::snprintf(line, sizeof line, "c [walk-%d] flipped %d literals, broken %d, effort %d per mille", n(100),
                          n(9000000), n(40000), n(1000));
            break;
    }
    return line;
}

// The few lines the tables read, per kind of log.
std::string keywordLines(int kind, int index) {
    std::string v = std::to_string(1000 + index * 7), c = std::to_string(4000 + index * 29);
    if (kind == 0)
        return "c Simplifier time: " + colour + "0.25" + reset + " s\nc Conflicts: " + colour + "1200" + reset +
               "\nc Propagations: " + colour + "45000" + reset + "\nc C2V ratio: 4.1\nc Search decisions: " + colour +
               "800" + reset + "\nc All decisions: " + colour + "950" + reset + "\nc MDM calls: " + colour + "12" +
               reset + "\nc Solver time: " + colour + "3.5" + reset + " s\ns SATISFIABLE\nc VERIFIED\n";
    if (kind == 1)
        return "0.412 " + v + " variables, " + c + " clauses\nSolver time: " + colour + "1.75" + reset +
               " s\nMDM calls: " + colour + "9" + reset +
               "\nUNSATISFIABLE\nRuntime decision procedure: 2.25s\n"
               "VERIFICATION SUCCESSFUL\n";
    return "c | Read " + colour + v + reset + " variables and " + colour + c + reset + " clauses\nc |-  " + v + "  " +
           c + "  3  0.50  12  150\nc |s  " + std::to_string(900 + index) + "  " + std::to_string(3000 + index) +
           "  2  0.40  10  120\nc Tried redundancies      : 80\nc Original redundancies   : 30\n"
           "c Learnt redundancies     : 12\n";
}

void generate(const fs::path& dir, std::size_t totalBytes, int logs) {
    fs::create_directories(dir);
    std::mt19937 random(42);
    const std::size_t perLog = totalBytes / logs;
    for (int i = 0; i < logs; ++i) {
        const int kind = i % 3;
        std::string content;
        content.reserve(perLog + 4096);
        const std::string keys = keywordLines(kind, i);
        std::size_t half = perLog / 2;
        while (content.size() < half) content += fillerLine(random, kind) + "\n";
        content += keys.substr(0, keys.find('\n') + 1);  // a size or read line midway
        while (content.size() < perLog) content += fillerLine(random, kind) + "\n";
        content += keys;
        char name[64];
        std::snprintf(name, sizeof name, "result_bench%04d.txt", i);
        std::ofstream(dir / name, std::ios::binary) << content;
    }
}

struct Sample {
    double seconds;
    long peakKilobytes;
};

Sample timeCommand(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    std::vector<std::string> copy = words;
    for (std::string& w : copy) argv.push_back(w.data());
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    auto stop = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "command failed: %s\n", words[0].c_str());
        std::exit(1);
    }
    return {std::chrono::duration<double>(stop - start).count(), usage.ru_maxrss};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t m = values.size() / 2;
    return values.size() % 2 ? values[m] : (values[m - 1] + values[m]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <quorvex> <campaign dir> [megabytes] [logs] [runs]\n", argv[0]);
        return 2;
    }
    const std::string quorvex = argv[1];
    const fs::path dir = argv[2];
    const std::size_t megabytes = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000;
    const int logs = argc > 4 ? std::atoi(argv[4]) : 1000;
    const int runs = argc > 5 ? std::atoi(argv[5]) : 7;

    std::vector<std::string> files;
    if (fs::exists(dir / "result_bench0000.txt")) {
        std::printf("reusing the campaign in %s\n", dir.c_str());
    } else {
        std::printf("generating %zu MB in %d logs in %s\n", megabytes, logs, dir.c_str());
        generate(dir, megabytes * 1000000, logs);
    }
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("result_bench", 0) == 0) {
            files.push_back(entry.path().string());
            bytes += entry.file_size();
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> cat = {"cat"};
    cat.insert(cat.end(), files.begin(), files.end());

    const std::vector<std::pair<std::string, std::vector<std::string>>> modes = {
        {"-s", {"-s", "b"}},
        {"-stats", {"-stats", "b"}},
        {"-bmc", {"-bmc", "b"}},
        {"-p", {"-p", "b"}},
        {"all five", {"-s", "b", "-stats", "b", "-bmc", "b", "-p", "b", "-cnf", "b"}}};

    timeCommand(cat);  // warm the cache
    std::printf("%zu logs, %.1f MB, %d alternating runs each\n\n", files.size(), bytes / 1e6, runs);
    std::printf("| mode | MB/s | median time (s) | median ratio to cat | peak RSS (MB) |\n");
    std::printf("|---|---|---|---|---|\n");
    std::vector<double> catTimes;
    for (const auto& [label, options] : modes) {
        std::vector<std::string> command = {quorvex, dir.string()};
        command.insert(command.end(), options.begin(), options.end());
        timeCommand(command);
        std::vector<double> times, ratios;
        long peak = 0;
        for (int run = 0; run < runs; ++run) {
            Sample c = timeCommand(cat);
            Sample q = timeCommand(command);
            catTimes.push_back(c.seconds);
            times.push_back(q.seconds);
            ratios.push_back(q.seconds / c.seconds);
            peak = std::max(peak, q.peakKilobytes);
        }
        double t = median(times);
        std::printf("| %s | %.0f | %.3f | %.2f | %.1f |\n", label.c_str(), bytes / 1e6 / t, t, median(ratios),
                    peak / 1024.0);
        std::fflush(stdout);
    }
    double c = median(catTimes);
    std::printf("| cat | %.0f | %.3f | 1.00 | |\n", bytes / 1e6 / c, c);
    return 0;
}
