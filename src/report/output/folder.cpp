// The report's folder. A run fills a hidden folder beside the output and swaps
// it in at the end, so the output is always a whole report, the earlier one
// or the new one, and nothing of an earlier report outlives it. Only a folder
// that is empty or a report of this program is ever replaced.
#include "folder.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "not_logs.hpp"
#include "output.hpp"
#include "pipeline.hpp"
#include "walk.hpp"

#ifndef QUORVEX_VERSION
#define QUORVEX_VERSION "dev"
#endif

namespace fs = std::filesystem;

namespace {

const std::string temporaryTag = ".quorvex-report.tmp-";  // .NAME.quorvex-report.tmp-PID beside NAME
const std::string earlierTag = ".quorvex-report.old-";  // where a swap without RENAME_EXCHANGE parks the earlier report
const std::string inFolderTemporary = ".quorvex-report.tmp-";  // inside reports of earlier versions

// The temporary folder a stop removes, and what the stop then says; guarded by folderMutex.
std::mutex folderMutex;
std::string pending;
std::string pendingOutput;
bool pendingCommitted = false;
std::atomic<bool> stopping{false};
// What a stop also ends (the proof checks' process groups), set before they start.
std::atomic<void (*)()> alsoOnStop{nullptr};

bool pidDigits(const std::string& text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

// .NAME<tag><pid> beside NAME: hidden, so never a log of a campaign holding the output.
std::string besideName(const std::string& name, const std::string& tag) {
    std::string hidden = ".";
    hidden.append(name).append(tag).append(std::to_string(getpid()));
    return hidden;
}

// Removes a tree, again while anything still stands: a file may be made in it
// while it goes (a gnuplot child, a writer of this process).
void removeTree(const std::string& path) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::error_code ignored;
        fs::remove_all(path, ignored);
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 && errno == ENOENT) return;
        usleep(1000);
    }
}

// Temporary folders beside the output that runs killed part-way left: their process is gone.
void removeAbandoned(const fs::path& parent, const std::string& name) {
    std::vector<std::string> abandoned;
    walkEntries(parent.string(), [&](const std::string& path, const std::string& entry) {
        for (const std::string& tag : {temporaryTag, earlierTag}) {
            const std::string prefix = "." + name + tag;
            if (!entry.starts_with(prefix) || !pidDigits(entry.substr(prefix.size()))) continue;
            struct stat info;
            if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
            if (kill(static_cast<pid_t>(std::stol(entry.substr(prefix.size()))), 0) != 0 && errno == ESRCH)
                abandoned.push_back(path);
        }
    });
    for (const std::string& path : abandoned) removeTree(path);
}

// The proofs/ folder a report's --check-proofs wrote: folders holding only
// the checks' outputs and records. Any other file in it may be the user's.
bool checksOnly(const std::string& dir) {
    std::error_code failure;
    for (fs::recursive_directory_iterator entry(dir, failure), end; !failure && entry != end; entry.increment(failure)) {
        const fs::file_status status = entry->symlink_status(failure);
        if (failure) return false;
        const std::string name = entry->path().filename().string();
        if (fs::is_directory(status)) continue;
        if (!fs::is_regular_file(status) || !(name.ends_with(".check") || name.ends_with(".check.end"))) return false;
    }
    return !failure;
}

// Whether the folder at dir may be replaced: it is empty, or a report whose
// replacement deletes no folder of the user's.
FolderStatus replaceable(const std::string& dir, const std::string& given, std::string& error) {
    std::vector<std::string> folders;
    bool empty = true;
    const bool listed = walkEntries(dir, [&](const std::string& path, const std::string& name) {
        empty = false;
        struct stat info;
        if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
            !(name.starts_with(inFolderTemporary) && pidDigits(name.substr(inFolderTemporary.size()))) &&
            !(name == "proofs" && checksOnly(path)))
            folders.push_back(name);
    });
    if (!listed) {
        error = "cannot read the output directory " + given + ": " + std::strerror(errno);
        return FolderStatus::Failed;
    }
    if (empty) return FolderStatus::Ready;
    if (!isReportFolder(dir)) {
        error = given + ": not a quorvex-report folder (it is not empty; give a new or empty folder with -o)";
        return FolderStatus::Refused;
    }
    if (!folders.empty()) {
        error = given + ": holds the folder " + folders.front() +
                ", which replacing the report would delete; move it out or give another folder with -o";
        return FolderStatus::Refused;
    }
    return FolderStatus::Ready;
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

void writeAll(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::unique_lock<std::mutex> holdFolder() { return std::unique_lock(folderMutex); }

FolderStatus ReportFolder::prepare(const std::string& output, std::string& error) {
    given_ = output;
    const std::string cannotCreate = "cannot create the output directory " + output + ": ";
    std::error_code failure;
    // Absolute, with links resolved: "." and a link to a report name a folder beside which its temporary can sit.
    fs::path target = fs::weakly_canonical(fs::absolute(output), failure);
    if (failure) {
        error = cannotCreate + failure.message();
        return FolderStatus::Failed;
    }
    while (!target.has_filename() && target.has_relative_path()) target = target.parent_path();
    struct stat info;
    if (stat(target.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
            error = cannotCreate + std::strerror(ENOTDIR);
            return FolderStatus::Failed;
        }
        if (const FolderStatus status = replaceable(target, output, error); status != FolderStatus::Ready)
            return status;
    } else if (errno != ENOENT) {
        error = cannotCreate + std::strerror(errno);
        return FolderStatus::Failed;
    } else if (lstat(target.c_str(), &info) == 0) {  // a dangling link
        error = cannotCreate + std::strerror(EEXIST);
        return FolderStatus::Failed;
    }
    if (!target.has_filename()) {
        error = cannotCreate + std::strerror(EBUSY);
        return FolderStatus::Failed;
    }
    const fs::path parent = target.parent_path();
    fs::create_directories(parent, failure);
    if (failure) {
        error = cannotCreate + failure.message();
        return FolderStatus::Failed;
    }
    const std::string name = target.filename().string();
    removeAbandoned(parent, name);
    target_ = target.string();
    const std::string temporary = (parent / besideName(name, temporaryTag)).string();
    {
        std::lock_guard lock(folderMutex);
        removeTree(temporary);  // of an earlier process that had this id
        if (mkdir(temporary.c_str(), 0777) != 0) {
            error = "cannot create " + temporary + ": " + std::strerror(errno);
            return FolderStatus::Failed;
        }
        temporary_ = temporary;
        pending = temporary;
        pendingOutput = terminalText(output);
        pendingCommitted = false;
    }
    const auto hold = holdFolder();
    std::ofstream marker(temporary + "/" + reportMarker, std::ios::binary | std::ios::trunc);
    marker << reportMarkerText();
    marker.close();
    if (marker.fail()) {
        error = "cannot write " + temporary + "/" + reportMarker;
        return FolderStatus::Failed;
    }
    return FolderStatus::Ready;
}

FolderStatus ReportFolder::refuseInputsInside(const std::vector<std::string>& inputs, std::string& error) const {
    struct stat info;
    if (stat(target_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return FolderStatus::Ready;  // nothing replaced
    const fs::path target(target_);
    for (const std::string& input : inputs) {
        std::error_code failure;
        // Links resolved, as the swap sees the files: a link into the folder is its target.
        const fs::path resolved = fs::canonical(input, failure);
        if (failure) continue;  // its reading says why
        const fs::path relative = resolved.lexically_relative(target);
        if (relative.empty() || *relative.begin() == "..") continue;
        if (relative == ".") {
            error = given_ + ": is read by this run (" + input +
                    "), and replacing the report would delete it; give another folder with -o";
            return FolderStatus::Refused;
        }
        const fs::path top = target / *relative.begin();
        const bool folder = lstat(top.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        error = given_ + ": holds the " + (folder ? "folder " : "file ") + relative.begin()->string() +
                ", which replacing the report would delete; move it out or give another folder with -o";
        return FolderStatus::Refused;
    }
    return FolderStatus::Ready;
}

FolderStatus ReportFolder::commit(std::string& error) {
    std::unique_lock lock(folderMutex);
    if (stopping) {
        // The stop thread takes over: it removes the folder and ends the process.
        lock.unlock();
        for (;;) pause();
    }
    std::string earlier;
    struct stat info;
    if (stat(target_.c_str(), &info) == 0) {
        // Checked again: the folder may have been filled while the logs were read.
        if (!S_ISDIR(info.st_mode)) {
            error = "cannot create the output directory " + given_ + ": " + std::strerror(ENOTDIR);
            return FolderStatus::Failed;
        }
        if (const FolderStatus status = replaceable(target_, given_, error); status != FolderStatus::Ready)
            return status;
        chmod(temporary_.c_str(), info.st_mode & 07777);  // the folder keeps its permissions
        if (renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
            earlier = temporary_;
        } else if (errno == EINVAL || errno == ENOSYS) {
            // A file system without the exchange: two renames, the earlier report parked beside.
            const fs::path target(target_);
            earlier = (target.parent_path() / besideName(target.filename().string(), earlierTag)).string();
            removeTree(earlier);
            if (rename(target_.c_str(), earlier.c_str()) != 0) {
                error = "cannot replace " + given_ + ": " + std::strerror(errno);
                return FolderStatus::Failed;
            }
            if (rename(temporary_.c_str(), target_.c_str()) != 0) {
                const int cause = errno;
                rename(earlier.c_str(), target_.c_str());
                error = "cannot replace " + given_ + ": " + std::strerror(cause);
                return FolderStatus::Failed;
            }
        } else {
            error = "cannot replace " + given_ + ": " + std::strerror(errno);
            return FolderStatus::Failed;
        }
    } else if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = "cannot move the report into " + given_ + ": " + std::strerror(errno);
        return FolderStatus::Failed;
    }
    committed_ = true;
    pendingCommitted = true;
    pending = earlier;
    lock.unlock();
    if (!earlier.empty()) removeTree(earlier);
    lock.lock();
    pending.clear();
    return FolderStatus::Ready;
}

ReportFolder::~ReportFolder() {
    if (temporary_.empty() || committed_) return;
    std::lock_guard lock(folderMutex);
    removeTree(temporary_);
    pending.clear();
}

void onStop(void (*also)()) { alsoOnStop = also; }

void stopOnSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
    std::thread stopper;
    const bool started = startThread(stopper, [signals] {
        int signal = 0;
        while (sigwait(&signals, &signal) != 0) {
        }
        stopping = true;
        if (void (*also)() = alsoOnStop.load()) also();
        // Never released: no file is made in the folder once it is gone.
        folderMutex.lock();
        if (!pending.empty()) removeTree(pending);
        std::string message = std::string("quorvex-report: stopped by ") + signalName(signal);
        if (!pendingOutput.empty() && !pendingCommitted) message += "; " + pendingOutput + " is left as it was";
        // A progress bar's line is cleared first.
        writeAll((isatty(STDERR_FILENO) ? "\r\x1b[K" : "") + message + "\n");
        _exit(128 + signal);
    });
    if (started) {
        stopper.detach();
        return;
    }
    // Without the thread the signals keep their default: they end the run at once.
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}
