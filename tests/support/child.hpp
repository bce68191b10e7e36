// Starting a program under test as a child process with its limits, and
// capturing its standard output, standard error, exit status and peak memory.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support.hpp"

struct RunResult {
    int status = -1;  // the exit status, or 128 plus the signal that ended the run
    int signal = 0;   // the signal that ended the run; 0 when it exited
    std::string out;
    std::string err;
    double peakMb = 0;  // the run's peak resident memory
};

// How a run is started; every field left as it is changes nothing.
struct RunOptions {
    std::string workingDirectory;          // empty: the test's own
    int openFileLimit = 0;                 // 0: unchanged
    bool unprivileged = false;             // as root, run as nobody so that permissions count
    std::vector<std::string> environment;  // NAME=VALUE settings added for the run
    long fileSizeLimit = 0;                // bytes a file may grow to, 0: unchanged; writes past it fail
    long addressSpaceLimit = 0;            // bytes of address space, as `ulimit -v` sets it; 0: unchanged
    bool oneCore = false;                  // allowed onto one processor only, as `taskset -c N` runs it
    // No thread can be made (std::thread throws std::system_error): a thread's
    // stack, as large as the stack limit, is set to 256 GiB, more than the kernel
    // lends unless it overcommits memory without bound (vm.overcommit_memory 1,
    // where threads are still made).
    bool noThreads = false;
    // A file (a terminal) that standard error goes to instead of being captured.
    std::string errorTo;
};

// Options that only set the working directory (empty: the test's own).
RunOptions inDirectory(const std::string& workingDirectory);

// A program running beside the test, for acting on it part-way. Standard input
// is /dev/null, only the three standard descriptors are passed on, and every
// signal has its default action.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const RunOptions& options = {});
    ~ChildProcess();  // kills a run not yet waited for
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    pid_t pid() const { return pid_; }
    // Standard output so far (as far as the program has flushed it).
    std::string outputSoFar() const;
    // Whether it is still going; asks without waiting.
    bool running();
    RunResult wait();

private:
    TempDir capture_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
    long peakKb_ = 0;
};

// Runs program with the arguments (the program name is added) to its end.
RunResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                   const RunOptions& options = {});
