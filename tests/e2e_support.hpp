// Runs the real quorvex binary on fixture directories made in a temporary folder.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct RunResult {
    int status = -1;  // the exit status, or 128 plus the signal that ended the run
    int signal = 0;   // the signal that ended the run; 0 when it exited
    std::string out;
    std::string err;
};

struct RunOptions {
    std::string workingDirectory;          // empty: the test's own
    int openFileLimit = 0;                 // 0: unchanged
    bool unprivileged = false;             // as root, run as nobody so that permissions count
    std::vector<std::string> environment;  // NAME=VALUE settings added for the run
    long fileSizeLimit = 0;                // bytes a file may grow to, 0: unchanged; writes past it fail
    long addressSpaceLimit = 0;            // bytes of address space, as `ulimit -v` sets it; 0: unchanged
};

// Runs quorvex with the given arguments (the program name is added).
RunResult runQuorvex(const std::vector<std::string>& arguments, const RunOptions& options = {});

// A fresh temporary directory, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A run of quorvex going on beside the test, for acting on it part-way.
// The program starts with the default action for every signal.
class QuorvexProcess {
public:
    QuorvexProcess(const std::vector<std::string>& arguments, const RunOptions& options = {});
    ~QuorvexProcess();  // kills a run not yet waited for
    QuorvexProcess(const QuorvexProcess&) = delete;
    QuorvexProcess& operator=(const QuorvexProcess&) = delete;
    pid_t pid() const { return pid_; }
    // Standard output so far (as far as the program has flushed it).
    std::string outputSoFar() const;
    RunResult wait();

private:
    TempDir capture_;
    pid_t pid_ = -1;
};

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// Names of the directory's entries, sorted.
std::vector<std::string> listDirectory(const std::string& path);
// Names of the directory's entries in the order its listing gives them, "."
// and ".." left out: the order a walk of it meets them in.
std::vector<std::string> listingOrder(const std::string& path);
// The fixture file of the source tree, read whole.
std::string fixture(const std::string& relativePath);
// Copies a fixture directory's files into dir.
void copyFixtureDir(const std::string& relativePath, const std::string& dir);

// The escape byte, for colour codes in fixture lines.
inline const std::string ESC = "\x1b";
inline const std::string COLOUR = "\x1b[38;5;106m";
inline const std::string RESET = "\x1b[0m";

// Status 0 and nothing on standard output or standard error.
void expectQuietSuccess(const RunResult& result);

// One log of a case table: written as result_<name>.txt; its expected row is
// the name followed by row, and an empty row means the mode drops the log.
struct LogCase {
    const char* name;
    std::string log;
    std::string row;
};

void writeLogs(const TempDir& dir, const std::vector<LogCase>& cases);
// The whole table file the cases should give: header, sorted rows, trailer.
std::string expectedTable(const std::string& header, const std::vector<LogCase>& cases,
                          const std::string& trailer = "");
