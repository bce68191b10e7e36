// readFormula against the tools that bound it: hashing a plain CNF and
// checking three models of it against md5sum of the file, an xz one against
// xz -dc alone. The formula (random 3-SAT with a planted solution, about
// SIZE MB, default 1000) and its xz copy are made once in FOLDER; the models
// are the planted solution twice (verified: every clause is checked) and the
// same with one variable flipped.
//   formula_bench FOLDER [SIZE_MB]
// Prints the best of three times of each, their ratios, the verdicts and
// readFormula's peak resident memory (measured in a child process of its
// own) beside the models' own size.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formula.hpp"

namespace {

namespace fs = std::filesystem;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

constexpr long long variables = 1000000;

// The planted solution: a variable's value from a hash of its index.
bool planted(long long variable) { return ((static_cast<unsigned long long>(variable) * 0x9e3779b97f4a7c15ULL) >> 40) & 1; }

void makeFormula(const std::string& path, long long bytes) {
    const long long clauses = bytes / 24;  // "-123456 234567 -345678 0\n" and the like
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fprintf(out, "c random 3-SAT for formula_bench\np cnf %lld %lld\n", variables, clauses);
    unsigned long long state = 88172645463325252ULL;
    auto next = [&] {  // xorshift64: fast, and the same formula every time
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::string line;
    for (long long c = 0; c < clauses; ++c) {
        line.clear();
        long long literals[3];
        bool satisfied = false;
        for (long long& literal : literals) {
            const unsigned long long r = next();
            const long long variable = 1 + static_cast<long long>((r >> 1) % variables);
            literal = (r & 1) ? -variable : variable;
            satisfied = satisfied || (literal > 0) == planted(variable);
        }
        // A clause the planted solution leaves false gets its first literal turned.
        if (!satisfied) literals[0] = -literals[0];
        for (const long long literal : literals) {
            line += std::to_string(literal);
            line += ' ';
        }
        line += "0\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    if (std::fclose(out) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

double bestOf3(const std::string& command) {
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "failed: %s\n", command.c_str());
            std::exit(1);
        }
        best = std::min(best, seconds(start));
    }
    return best;
}

// readFormula's best time of three, each in a child; its peak RSS in kB.
double timeReading(const std::string& path, const std::vector<const Model*>& models, long& peakKb, std::string& hash) {
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) std::exit(1);
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            std::vector<ModelCheck> checks;
            const Formula formula = readFormula(path, models, checks);
            std::string said = formula.hash;
            if (!formula.problem.empty()) {
                said = "problem: ";
                said += formula.problem;
            }
            for (const ModelCheck& check : checks) {
                said += check.verdict == ModelVerdict::Verified ? "  VERIFIED" : check.verdict == ModelVerdict::Wrong ? "  WRONG " : "  MISSING ";
                said += check.reason;
            }
            if (write(pipeEnds[1], said.data(), said.size()) < 0) _exit(1);
            _exit(0);
        }
        close(pipeEnds[1]);
        char text[512];
        const ssize_t got = read(pipeEnds[0], text, sizeof text);
        close(pipeEnds[0]);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        best = std::min(best, seconds(start));
        peakKb = std::max(peakKb, usage.ru_maxrss);
        hash.assign(text, got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: formula_bench FOLDER [SIZE_MB]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const long long megabytes = argc > 2 ? std::atoll(argv[2]) : 1000;
    fs::create_directories(folder);
    const std::string plain = folder + "/planted-" + std::to_string(megabytes) + "mb.cnf", packed = plain + ".xz";
    if (!fs::exists(plain)) {
        std::printf("making %s\n", plain.c_str());
        makeFormula(plain + ".part", megabytes * 1000000);
        fs::rename(plain + ".part", plain);
    }
    if (!fs::exists(packed)) {
        std::printf("making %s\n", packed.c_str());
        std::string command = "xz -T0 -6 -c '";
        command += plain + "' > '" + packed + ".part'";
        if (std::system(command.c_str()) != 0) return 1;
        fs::rename(packed + ".part", packed);
    }
    std::printf("%s: %.0f MB, xz %.0f MB\n", plain.c_str(), fs::file_size(plain) / 1e6, fs::file_size(packed) / 1e6);

    // Three SAT runs of the instance: two solvers' models of the planted
    // solution, and a third model with one variable flipped.
    Model solution, again, flipped;
    for (long long variable = 1; variable <= variables; ++variable) {
        solution.add(planted(variable) ? variable : -variable);
        again.add(planted(variable) ? variable : -variable);
        flipped.add((planted(variable) != (variable == 1)) ? variable : -variable);
    }
    solution.add(0);
    again.add(0);
    flipped.add(0);
    const std::vector<const Model*> models = {&solution, &again, &flipped};
    long modelsKb = 0;
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        modelsKb = usage.ru_maxrss;  // this process, the models made, is what each child starts from
    }
    long peakKb = 0;
    std::string hash;
    std::string command = "md5sum '";
    command += plain + "' > /dev/null";
    const double md5sum = bestOf3(command);
    const double readPlain = timeReading(plain, models, peakKb, hash);
    std::printf("plain: readFormula %.2f s, md5sum %.2f s, ratio %.2f (at most 1.5)   %s\n", readPlain, md5sum,
                readPlain / md5sum, hash.c_str());
    command = "xz -dc '";
    command += packed + "' > /dev/null";
    const double xz = bestOf3(command);
    const double readPacked = timeReading(packed, models, peakKb, hash);
    std::printf("xz:    readFormula %.2f s, xz -dc %.2f s, ratio %.2f (at most 1.2)   %s\n", readPacked, xz,
                readPacked / xz, hash.c_str());
    std::printf("peak RSS of readFormula: %.1f MB, of which %.1f MB before reading (the models and the program); "
                "%.1f MB beyond (at most 64)\n",
                peakKb / 1024.0, modelsKb / 1024.0, (peakKb - modelsKb) / 1024.0);
    return 0;
}
