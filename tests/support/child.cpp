// One way to start a program under test: fork, set its limits, exec, and
// read back what it wrote.
#include "child.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// In the child, between fork and exec: a failure ends it with status 126.
void limit(int resource, long bytes) {
    const struct rlimit value = {static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    if (setrlimit(resource, &value) != 0) _exit(126);
}

void keepToOneCore() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) _exit(126);
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    CPU_ZERO(&allowed);
    CPU_SET(first, &allowed);
    if (sched_setaffinity(0, sizeof allowed, &allowed) != 0) _exit(126);
}

void leaveNoRoomForThreads() {
    // 256 GiB, which the kernel does not lend where memory is not overcommitted
    // without bound, and which still leaves the memory layout that
    // ThreadSanitizer needs.
    struct rlimit stack;
    if (getrlimit(RLIMIT_STACK, &stack) != 0) _exit(126);
    stack.rlim_cur = rlim_t{1} << 38;
    if (stack.rlim_max != RLIM_INFINITY && stack.rlim_max < stack.rlim_cur) stack.rlim_max = stack.rlim_cur;
    if (setrlimit(RLIMIT_STACK, &stack) != 0) _exit(126);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const RunOptions& options) {
    const TempDir& capture = capture_;
    const std::string outPath = capture / "stdout";
    const std::string errPath = options.errorTo.empty() ? capture / "stderr" : options.errorTo;
    std::string path = program;
    if (options.unprivileged && geteuid() == 0) {
        // The checkout may lie where nobody cannot reach; nobody can reach this folder.
        path = capture / fs::path(program).filename().string();
        fs::copy_file(program, path);
        chmod(path.c_str(), 0755);
    }
    std::vector<std::string> words = {path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = options.errorTo.empty() ? open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                                : open(errPath.c_str(), O_RDWR);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) _exit(126);
        if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        // Only the three standard descriptors go to the program.
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
        if (options.openFileLimit > 0) limit(RLIMIT_NOFILE, options.openFileLimit);
        // Whatever the test runner ignores or blocks (a shell's background job ignores SIGINT).
        for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (options.fileSizeLimit > 0) {
            limit(RLIMIT_FSIZE, options.fileSizeLimit);
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
        }
        if (options.oneCore) keepToOneCore();
        if (options.noThreads) leaveNoRoomForThreads();
        if (options.unprivileged && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
        }
        for (const std::string& setting : options.environment) putenv(const_cast<char*>(setting.c_str()));
        // Last: the test's own address space, copied by fork, is far larger, and
        // only the program's is to be limited.
        if (options.addressSpaceLimit > 0) limit(RLIMIT_AS, options.addressSpaceLimit);
        execv(argv[0], argv.data());
        _exit(127);
    }
    pid_ = child;
}

ChildProcess::~ChildProcess() {
    if (pid_ <= 0 || ended_) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
}

std::string ChildProcess::outputSoFar() const { return readFile(capture_ / "stdout"); }

bool ChildProcess::running() {
    if (pid_ <= 0 || ended_) return false;
    struct rusage usage {};
    const pid_t ended = wait4(pid_, &status_, WNOHANG, &usage);
    if (ended == 0 || (ended < 0 && errno == EINTR)) return true;
    ended_ = true;
    peakKb_ = usage.ru_maxrss;
    return false;
}

RunResult ChildProcess::wait() {
    if (!ended_) {
        struct rusage usage {};
        while (wait4(pid_, &status_, 0, &usage) < 0 && errno == EINTR) {
        }
        peakKb_ = usage.ru_maxrss;
        ended_ = true;
    }
    pid_ = -1;
    RunResult result;
    result.status = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    result.signal = WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
    result.out = readFile(capture_ / "stdout");
    result.err = readFile(capture_ / "stderr");
    result.peakMb = static_cast<double>(peakKb_) / 1024.0;
    return result;
}

RunOptions inDirectory(const std::string& workingDirectory) {
    RunOptions options;
    options.workingDirectory = workingDirectory;
    return options;
}

RunResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                   const RunOptions& options) {
    return ChildProcess(program, arguments, options).wait();
}
