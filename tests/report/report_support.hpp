// Helpers of quorvex-report's tests: temporary folders, files, and running
// the real binary with its standard output and error captured.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

struct Outcome {
    int status = -1;
    std::string out, err;
    double peakMb = 0;  // the run's peak resident memory (runReportBinary only)
};

// Runs quorvex-report with the arguments (the program name is added), in
// workingDirectory when it is not empty; standard error is not a terminal.
Outcome runReportBinary(const std::vector<std::string>& arguments, const std::string& workingDirectory = "");

// Runs it as runReportBinary does, allowed onto one processor only (as
// `taskset -c N` runs it), which is how it reads on a single core.
Outcome runReportBinaryOnOneCore(const std::vector<std::string>& arguments);

// Runs it as runReportBinary does, where no thread can be made (std::thread
// throws std::system_error): a thread's stack, as large as the stack limit,
// is set to 256 GiB, more than the kernel lends unless it overcommits memory
// without bound (vm.overcommit_memory 1, where threads are still made).
Outcome runReportBinaryWithoutThreads(const std::vector<std::string>& arguments);

// Runs it as runReportBinary does, with addressSpaceLimit bytes of address
// space (as `ulimit -v` allows; 0: unchanged) and QUORVEX_THREADS=threads
// (empty: as the test runs).
Outcome runReportBinaryLimited(const std::vector<std::string>& arguments, long addressSpaceLimit,
                               const std::string& threads);

// Runs it as runReportBinary does, and sends it signal once ready(pid) holds,
// asked every millisecond while it runs; sent says whether it was.
Outcome runReportBinaryStopped(const std::vector<std::string>& arguments, const std::function<bool(int pid)>& ready,
                               int signal, bool& sent);

// Runs it with standard error on a pseudo-terminal; out is what the terminal showed.
Outcome runReportOnTerminal(const std::vector<std::string>& arguments);

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void putFile(const std::string& path, const std::string& content);
std::string fileText(const std::string& path);
// The entries' names, sorted, hidden ones included.
std::vector<std::string> entryNames(const std::string& directory);
struct Run;
// What a run's row and its judgement are made from: solver, status, time_s,
// wall_s, memory_mb, conflicts, decisions, propagations, printed limit, reason.
std::string runCells(const Run& run);

// runs.csv as rows of named cells (for tables whose cells hold no commas or quotes).
std::vector<std::map<std::string, std::string>> runsRows(const std::string& path);

// Copies the named files of a fixture folder into directory (created).
void copyLogs(const std::string& fromDirectory, const std::vector<std::string>& names, const std::string& directory);
