// Helpers of quorvex-report's tests: scratch folders and the binary run with
// its output captured into files.
#include "report_support.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "output.hpp"
#include "report.hpp"

namespace fs = std::filesystem;

// mkdtemp fills in the six X characters in place and creates the folder, so it needs a writable
// buffer holding the whole pattern; path_ is taken only after that succeeds.
ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "quorvex-report-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing, since an exception
    // leaving a destructor would end the test program.
    fs::remove_all(path_, ignored);
}

void putFile(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    // One check after the write also covers a failed open, because a stream that could not open
    // its file stays failed.
    if (!file) throw std::runtime_error("cannot write " + path);
}

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A missing file yields a marker naming its path, so a comparison in a test fails with the
    // path in its message. An empty file yields an empty string, which keeps the two cases apart.
    if (!file) return "<missing " + path + ">";
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> entryNames(const std::string& directory) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so the names are sorted to make them comparable with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

void copyLogs(const std::string& fromDirectory, const std::vector<std::string>& names, const std::string& directory) {
    fs::create_directories(directory);
    // copy_file without options throws when the target already exists, so a name may be copied
    // into a given directory only once.
    for (const std::string& name : names) fs::copy_file(fromDirectory + "/" + name, directory + "/" + name);
}

namespace {

// execv takes pointers to writable, null-terminated strings, hence the non-const references. The
// result points into program and arguments, which must stay alive and unchanged until execv. For
// "p" and {"-q"} it holds p, -q and a null pointer.
std::vector<char*> argumentVector(std::string& program, std::vector<std::string>& arguments) {
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

Outcome runReportOnTerminal(const std::vector<std::string>& arguments) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pseudo-terminal");
    // ptsname returns a pointer to static storage, so the name is copied at once, before the fork.
    const std::string terminal = ptsname(master);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // Only the child opens the terminal side. If the parent held it too, the terminal would
        // stay open after the child's exit and the parent's read loop would wait forever.
        const int slave = open(terminal.c_str(), O_RDWR);
        const int null = open("/dev/null", O_WRONLY);
        // Exit status 126 marks a failed setup and 127 a failed execv, so a test can tell both
        // from the program's own result. _exit skips the exit handlers and buffered output copied
        // from the test process.
        if (slave < 0 || null < 0 || dup2(slave, 2) < 0 || dup2(null, 1) < 0) _exit(126);
        close(master);
        std::string program = REPORT_BIN;
        std::vector<std::string> copies = arguments;
        execv(program.c_str(), argumentVector(program, copies).data());
        _exit(127);
    }
    Outcome outcome;
    char buffer[4096];
    for (;;) {
        // EIO once the child and its terminal are gone.
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;
        outcome.out.append(buffer, static_cast<std::size_t>(got));
    }
    // The terminal is read to its end before waiting: a child blocked on a full terminal buffer
    // would never exit if the parent waited first.
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

namespace {

// How the binary is started: as it is, on one processor, or where no thread can be made.
enum class Start { Plainly, OnOneCore, WithoutThreads };

// Forks, prepares the child and executes the binary there, returning the pid at once; the caller
// must reap it. Limits, affinity, environment and folder are changed after the fork, so the test
// process keeps its own, while execv carries them into the binary. Output goes to files, not
// pipes, so the child cannot block on an unread pipe while the caller merely waits.
pid_t startReport(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                  const std::string& outPath, const std::string& errPath, Start start = Start::Plainly,
                  long addressSpaceLimit = 0, const std::string& threads = "") {
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // This comes before the files are opened, so relative output paths would be resolved
        // against workingDirectory.
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(126);
        if (addressSpaceLimit > 0) {
            const rlimit limit = {static_cast<rlim_t>(addressSpaceLimit), static_cast<rlim_t>(addressSpaceLimit)};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        }
        if (!threads.empty() && setenv("QUORVEX_THREADS", threads.c_str(), 1) != 0) _exit(126);
        if (start == Start::OnOneCore) {
            cpu_set_t allowed;
            CPU_ZERO(&allowed);
            // The choice starts from the processors already allowed, as processor 0 may not be
            // among them. With {2, 3} allowed, first stops at 2 and the new mask holds only 2.
            if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) _exit(126);
            int first = 0;
            while (!CPU_ISSET(first, &allowed)) ++first;
            CPU_ZERO(&allowed);
            CPU_SET(first, &allowed);
            if (sched_setaffinity(0, sizeof allowed, &allowed) != 0) _exit(126);
        }
        if (start == Start::WithoutThreads) {
            // A new thread's stack is as large as this limit: 256 GiB, which the kernel
            // does not lend where memory is not overcommitted without bound, and which
            // still leaves the memory layout that ThreadSanitizer needs.
            struct rlimit stack;
            if (getrlimit(RLIMIT_STACK, &stack) != 0) _exit(126);
            // The shift is done in rlim_t because 1 << 38 does not fit an int.
            stack.rlim_cur = rlim_t{1} << 38;
            // The soft limit may not exceed the hard one, so a lower hard limit is raised with it.
            // That needs privilege; without it setrlimit fails and the child exits with 126.
            if (stack.rlim_max != RLIM_INFINITY && stack.rlim_max < stack.rlim_cur) stack.rlim_max = stack.rlim_cur;
            if (setrlimit(RLIMIT_STACK, &stack) != 0) _exit(126);
        }
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        std::string program = REPORT_BIN;
        std::vector<std::string> copies = arguments;
        execv(program.c_str(), argumentVector(program, copies).data());
        _exit(127);
    }
    return child;
}

// Call this after the child is reaped and while the capture folder still exists. A child ended by
// a signal has no exit status and gets -1.
Outcome outcomeOf(int status, const std::string& outPath, const std::string& errPath) {
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = fileText(outPath);
    outcome.err = fileText(errPath);
    return outcome;
}

}  // namespace

Outcome runReportBinary(const std::vector<std::string>& arguments, const std::string& workingDirectory) {
    ScratchDir capture;
    const std::string outPath = capture / "out", errPath = capture / "err";
    const pid_t child = startReport(arguments, workingDirectory, outPath, errPath);
    int status = 0;
    struct rusage usage {};
    // wait4 reports the resources of this one child, whereas getrusage would mix in children
    // reaped earlier.
    wait4(child, &status, 0, &usage);
    Outcome outcome = outcomeOf(status, outPath, errPath);
    // Linux gives ru_maxrss in KiB, so 51200 becomes 50.
    outcome.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return outcome;
}

Outcome runReportBinaryOnOneCore(const std::vector<std::string>& arguments) {
    ScratchDir capture;
    const std::string outPath = capture / "out", errPath = capture / "err";
    const pid_t child = startReport(arguments, "", outPath, errPath, Start::OnOneCore);
    int status = 0;
    waitpid(child, &status, 0);
    return outcomeOf(status, outPath, errPath);
}

Outcome runReportBinaryWithoutThreads(const std::vector<std::string>& arguments) {
    ScratchDir capture;
    const std::string outPath = capture / "out", errPath = capture / "err";
    const pid_t child = startReport(arguments, "", outPath, errPath, Start::WithoutThreads);
    int status = 0;
    waitpid(child, &status, 0);
    return outcomeOf(status, outPath, errPath);
}

Outcome runReportBinaryLimited(const std::vector<std::string>& arguments, long addressSpaceLimit,
                               const std::string& threads) {
    ScratchDir capture;
    const std::string outPath = capture / "out", errPath = capture / "err";
    const pid_t child = startReport(arguments, "", outPath, errPath, Start::Plainly, addressSpaceLimit, threads);
    int status = 0;
    waitpid(child, &status, 0);
    return outcomeOf(status, outPath, errPath);
}

Outcome runReportBinaryStopped(const std::vector<std::string>& arguments, const std::function<bool(int pid)>& ready,
                               int signal, bool& sent) {
    ScratchDir capture;
    const std::string outPath = capture / "out", errPath = capture / "err";
    const pid_t child = startReport(arguments, "", outPath, errPath);
    sent = false;
    int status = 0;
    for (;;) {
        // Until the signal is sent the wait only polls, returning 0 while the child runs, so ready
        // can be asked in between; afterwards it blocks. An interrupted wait is simply repeated.
        const pid_t ended = waitpid(child, &status, sent ? 0 : WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) break;
        if (!sent && ready(child)) {
            // The child has not been reaped here, so its pid cannot belong to another process,
            // even if it ended since the poll.
            kill(child, signal);
            sent = true;
        } else if (!sent) {
            usleep(1000);
        }
    }
    return outcomeOf(status, outPath, errPath);
}

namespace {

// The comma is written even without a value, so an absent number leaves an empty cell, distinct
// from 0, and later cells keep their position.
void cell(std::string& row, const std::optional<double>& value) {
    row += ',';
    if (value) row += formatNumber(*value);
}
void cell(std::string& row, const std::optional<long long>& value) {
    row += ',';
    if (value) row += std::to_string(*value);
}

}  // namespace

// The row has ten cells and nine commas whatever is missing: a run without numbers or reason ends
// in eight commas after its status.
std::string runCells(const Run& run) {
    std::string row = run.solver;
    row += ',';
    row += statusName(run.status);
    cell(row, run.time);
    cell(row, run.wall);
    cell(row, run.memoryMb);
    cell(row, run.conflicts);
    cell(row, run.decisions);
    cell(row, run.propagations);
    cell(row, run.printedLimit);
    row += ',';
    row += run.reason;
    return row;
}

std::vector<std::map<std::string, std::string>> runsRows(const std::string& path) {
    std::istringstream text(fileText(path));
    std::string line;
    std::vector<std::string> names;
    std::vector<std::map<std::string, std::string>> rows;
    const auto cells = [](const std::string& row) {
        // Starting with one empty cell keeps empty cells at either end: "a,,b" gives three cells,
        // "a," two and an empty line one.
        std::vector<std::string> out(1);
        for (char c : row)
            if (c == ',')
                out.emplace_back();
            else
                out.back() += c;
        return out;
    };
    while (std::getline(text, line)) {
        // The first line supplies the column names. For a missing file, that line is fileText's
        // marker, so no rows result.
        if (names.empty()) {
            names = cells(line);
            continue;
        }
        const std::vector<std::string> values = cells(line);
        std::map<std::string, std::string> row;
        // A short line leaves its last columns out of the map, and cells beyond the header are
        // dropped.
        for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) row[names[i]] = values[i];
        rows.push_back(std::move(row));
    }
    return rows;
}
