/*
 * Starts the quorvex binary in a child process and captures what it prints, and supplies the
 * temporary folders, files and expected tables that the tests compare against. Constructing a
 * QuorvexProcess forks, applies the asked limits in the child and replaces it with the program.
 * Waiting for it reaps the child and turns its wait status and the two capture files into a
 * RunResult. The captures lie in a TempDir owned by the process object, so they go when it does,
 * and results are therefore handed out as strings.
 */
#include "e2e_support.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

RunResult runQuorvex(const std::vector<std::string>& arguments, const RunOptions& options) {
    return QuorvexProcess(arguments, options).wait();
}

// Everything that allocates paths and arguments is done before the fork. The child cannot throw
// into the test, so it reports through its exit status: 126 when its set-up fails, 127 when the
// program cannot be executed.
QuorvexProcess::QuorvexProcess(const std::vector<std::string>& arguments, const RunOptions& options) {
    const TempDir& capture = capture_;
    const std::string outPath = capture / "stdout";
    const std::string errPath = capture / "stderr";
    std::string program = QUORVEX_BIN;
    if (options.unprivileged && geteuid() == 0) {
        // The checkout may lie where nobody cannot reach; nobody can reach this folder.
        program = capture / "quorvex";
        fs::copy_file(QUORVEX_BIN, program);
        // The child has given up root by the time it executes this copy, so others need read and
        // execute permission on it.
        chmod(program.c_str(), 0755);
    }
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of words, which must not change or go before execv; the
    // closing null marks the end of the list.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // Opened while still root: an unprivileged user may pass through the capture folder but
        // not create files in it.
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Only the three standard descriptors go to the program.
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
        if (options.openFileLimit > 0) {
            // Soft and hard limit are set alike, so an unprivileged program cannot raise its own
            // again.
            struct rlimit limit = {static_cast<rlim_t>(options.openFileLimit),
                                   static_cast<rlim_t>(options.openFileLimit)};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
        }
        // Whatever the test runner ignores or blocks (a shell's background job ignores SIGINT).
        for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
        // Both the signal mask and ignored signals survive execv, so clearing one without the
        // other would still let the runner's state through.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (options.fileSizeLimit > 0) {
            struct rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit),
                                   static_cast<rlim_t>(options.fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
            // Has to follow the loop above, which would put the default action back; an ignored
            // signal stays ignored across execv.
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
        }
        if (options.unprivileged && geteuid() == 0) {
            // The user goes last, because after setuid the process has no right left to change its
            // groups.
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
        }
        // putenv keeps the pointer and makes no copy; the strings of options outlive the execv
        // that passes them on.
        for (const std::string& setting : options.environment) putenv(const_cast<char*>(setting.c_str()));
        // Last: the test's own address space, copied by fork, is far larger, and
        // only the program's is to be limited.
        if (options.addressSpaceLimit > 0) {
            struct rlimit limit = {static_cast<rlim_t>(options.addressSpaceLimit),
                                   static_cast<rlim_t>(options.addressSpaceLimit)};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and the buffered output
        // that the child inherited from the test runner.
        _exit(127);
    }
    pid_ = child;
}

// After wait there is nothing to do, as pid_ is -1. Otherwise the killed child is reaped here,
// which leaves no zombie and makes sure it has ended before capture_ removes its folder.
QuorvexProcess::~QuorvexProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
}

// The child creates the file itself, so a call made very early can get readFile's "<missing ...>"
// text.
std::string QuorvexProcess::outputSoFar() const { return readFile(capture_ / "stdout"); }

RunResult QuorvexProcess::wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    // The number may be reused once the child is reaped, so the destructor must not kill it any
    // more. Call wait once per process.
    pid_ = -1;
    RunResult result;
    // An exit with 1 gives 1, an end by SIGKILL (9) gives 128 + 9 = 137. As a program may also
    // exit with 137 by itself, signal tells the two apart.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.out = readFile(capture_ / "stdout");
    result.err = readFile(capture_ / "stderr");
    return result;
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "quorvex-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // Others may pass through, for runs as an unprivileged user.
    chmod(path_.c_str(), 0711);
}

// The error_code form keeps a failed removal from throwing out of a destructor.
TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    if (!file) throw std::runtime_error("cannot write " + path);
}

// A missing file gives a marker text instead of an exception, so that a failed comparison shows
// which path was absent.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "<missing " + path + ">";
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

bool fileExists(const std::string& path) {
    std::error_code ignored;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing.
    return fs::exists(fs::symlink_status(path, ignored));
}

std::vector<std::string> listDirectory(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> listingOrder(const std::string& path) {
    std::vector<std::string> names;
    DIR* listing = opendir(path.c_str());
    if (listing == nullptr) throw std::runtime_error("cannot list " + path);
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(listing);
    return names;
}

std::string fixture(const std::string& relativePath) {
    return readFile(std::string(FIXTURES_DIR) + "/" + relativePath);
}

// Takes one level only: copy_file does not descend, and throws on an entry that is a directory.
// Files of the same name in dir are replaced.
void copyFixtureDir(const std::string& relativePath, const std::string& dir) {
    for (const auto& entry : fs::directory_iterator(std::string(FIXTURES_DIR) + "/" + relativePath))
        fs::copy_file(entry.path(), fs::path(dir) / entry.path().filename(), fs::copy_options::overwrite_existing);
}

void expectQuietSuccess(const RunResult& result) {
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

void writeLogs(const TempDir& dir, const std::vector<LogCase>& cases) {
    for (const LogCase& c : cases) writeFile(dir / (std::string("result_") + c.name + ".txt"), c.log);
}

// A case named "empty" with the row ",0,0" becomes the line "empty,0,0". Rows are sorted as whole
// lines by byte value, whatever the order of the cases; header and trailer must bring their own
// line ends.
std::string expectedTable(const std::string& header, const std::vector<LogCase>& cases, const std::string& trailer) {
    std::vector<std::string> rows;
    for (const LogCase& c : cases)
        if (!c.row.empty()) rows.push_back(c.name + c.row);
    std::sort(rows.begin(), rows.end());
    std::string table = header;
    for (const std::string& row : rows) table += row + "\n";
    return table + trailer;
}
