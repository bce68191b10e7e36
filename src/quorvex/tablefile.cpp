#include "tablefile.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "walk.hpp"

namespace {

// The file the signal handlers remove: a temporary, or a table this run
// created. A temporary is armed before the file is created and disarmed only
// once the file is gone, so no moment leaves one behind.
char pendingPath[PATH_MAX];
std::atomic<bool> pendingArmed{false};

void arm(const std::string& path) {
    pendingArmed = false;
    std::memcpy(pendingPath, path.c_str(), path.size() + 1);
    pendingArmed = true;
}

void disarm() { pendingArmed = false; }

extern "C" void removeTemporaryAndResignal(int signal) {
    const int saved = errno;
    if (pendingArmed) unlink(pendingPath);
    // The default action back (SA_RESETHAND did so already where nothing wraps
    // the handler); the signal stays blocked until the handler returns, and then
    // ends the process as it would have without one.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    errno = saved;
    raise(signal);
}

void installHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // SIGPIPE too: verbose output into a closed pipe ends the run part-way as well.
    const int handled[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndResignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : handled) sigaddset(&action.sa_mask, signal);
    for (int signal : handled) {
        struct sigaction current {};
        // A signal ignored from the start (nohup) stays ignored.
        if (sigaction(signal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
            current.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool copyFile(const std::string& from, const std::string& to) {
    std::ifstream source(from, std::ios::binary);
    std::ofstream destination(to, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!source || !destination) return false;
    char buffer[1 << 16];
    while (source.read(buffer, sizeof buffer) || source.gcount() > 0) destination.write(buffer, source.gcount());
    destination.close();
    return !source.bad() && !destination.fail();
}

}  // namespace

TableFile::~TableFile() { discard(); }

void TableFile::clear() {
    staged_ = false;
    created_ = false;
    temporary_.clear();
    target_.clear();
    stagedName_.clear();
}

bool TableFile::open(const std::string& path) {
    clear();
    path_ = path;
    // A path that changes between these looks and the opens is served as a
    // rewrite in place would serve it, at worst without the protection.
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat entry;
        if (lstat(path.c_str(), &entry) != 0) {
            if (errno == ENOENT && openCreated(path)) return true;
            if (errno == EEXIST) continue;  // made meanwhile: it is an earlier table now
        } else if (S_ISREG(entry.st_mode)) {
            if (openStaged(path, entry)) return true;
        } else if (S_ISLNK(entry.st_mode)) {
            // A link to a regular file: the file is replaced and the link stays a link.
            struct stat target;
            if (stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
                if (char* resolved = realpath(path.c_str(), nullptr)) {
                    const std::string resolvedPath = resolved;
                    std::free(resolved);
                    if (openStaged(resolvedPath, target)) return true;
                }
            }
        }
        break;
    }
    // Everything else is written in place, as a file opened for writing is:
    // devices, FIFOs, directories, dangling links, and tables whose temporary
    // cannot be made. Their failures are then those of that open and those writes.
    stream_.clear();
    stream_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    return stream_.is_open();
}

bool TableFile::openCreated(const std::string& path) {
    if (path.size() >= sizeof pendingPath) return false;
    // The mode a rewrite's open gives a new file; never a file someone else made.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat made;
    const bool regular = fstat(fd, &made) == 0 && S_ISREG(made.st_mode);
    ::close(fd);
    // Armed only once it is ours: a signal before that leaves an empty table at worst.
    installHandlers();
    arm(path);
    if (!regular) {
        unlink(path.c_str());
        disarm();
    }
    if (!regular || !openMade(path)) {
        errno = ENOENT;  // not worth a second look: written in place from here
        return false;
    }
    created_ = true;
    return true;
}

bool TableFile::openStaged(const std::string& target, const struct stat& earlier) {
    const std::string name = baseName(target);
    // A name without ".csv" is one the log modes would read as a log; the
    // temporary would be read in its place.
    if (name.find(".csv") == std::string::npos) return false;
    // Replacing must not change what rewriting in place would keep: the
    // earlier table's other names, and a refusal to write it at all.
    if (earlier.st_nlink > 1) return false;
    const int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) return false;
    ::close(probe);
    struct stat directory;
    if (stat(parentOf(target).c_str(), &directory) != 0) return false;
    const std::string temporary = target + ".tmp-" + std::to_string(getpid());
    if (temporary.size() >= sizeof pendingPath) return false;

    installHandlers();
    arm(temporary);
    // A leftover of an earlier process with this id is emptied, but never followed.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        disarm();
        return false;
    }
    struct stat made;
    bool usable = fstat(fd, &made) == 0 && S_ISREG(made.st_mode);
    // The owners and permissions of the earlier table, as a rewrite keeps them.
    if (usable && (made.st_uid != earlier.st_uid || made.st_gid != earlier.st_gid))
        usable = fchown(fd, earlier.st_uid, earlier.st_gid) == 0;
    if (usable) usable = fchmod(fd, earlier.st_mode & 07777) == 0;
    ::close(fd);
    if (!usable) {
        unlink(temporary.c_str());
        disarm();
        return false;
    }
    if (!openMade(temporary)) return false;
    staged_ = true;
    temporary_ = temporary;
    target_ = target;
    stagedName_ = baseName(temporary);
    directoryDevice_ = directory.st_dev;
    directoryInode_ = directory.st_ino;
    return true;
}

bool TableFile::openMade(const std::string& path) {
    try {
        stream_.clear();
        stream_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
        if (stream_.is_open()) return true;
    } catch (...) {
        // Its buffer could not be had: the file goes before the run ends.
        unlink(path.c_str());
        disarm();
        throw;
    }
    unlink(path.c_str());
    disarm();
    return false;
}

bool TableFile::moveIntoPlace() {
    if (rename(temporary_.c_str(), target_.c_str()) == 0) return true;
    // Replacing can be refused where rewriting is allowed (another's file in a
    // sticky directory): the bytes then go over the earlier table.
    const bool copied = copyFile(temporary_, target_);
    unlink(temporary_.c_str());
    return copied;
}

bool TableFile::commit() {
    if (created_) {
        // Handed to the file before the signal handlers let go of it: a signal
        // leaves the whole table or none.
        const bool flushed = !stream_.flush().fail();
        if (flushed) disarm();
        stream_.close();
        const bool written = flushed && !stream_.fail();
        if (!written) unlink(path_.c_str());
        disarm();
        clear();
        return written;
    }
    stream_.close();
    const bool written = !stream_.fail();
    if (!staged_) return written;
    bool placed = false;
    if (written)
        placed = moveIntoPlace();
    else
        unlink(temporary_.c_str());
    disarm();
    clear();
    return placed;
}

void TableFile::stopPartWay() {
    if (created_) disarm();
    stream_.close();
    // A part-written successor is worth less than the complete table it would replace.
    if (staged_) {
        unlink(temporary_.c_str());
        disarm();
    }
    clear();
}

void TableFile::discard() {
    if (staged_ || created_) {
        stream_.close();
        unlink((staged_ ? temporary_ : path_).c_str());
        disarm();
    }
    clear();
}

bool TableFile::stagedIn(const std::string& directory) const {
    struct stat info;
    return staged_ && stat(directory.c_str(), &info) == 0 && info.st_dev == directoryDevice_ &&
           info.st_ino == directoryInode_;
}

namespace {

const std::string_view temporaryTag = ".tmp-";

// The process id a temporary's name ends in, as std::to_string wrote it; 0 when none.
pid_t temporaryOwner(std::string_view name) {
    const std::size_t at = name.rfind(temporaryTag);
    if (at == std::string_view::npos || name.substr(0, at).find(".csv") == std::string_view::npos) return 0;
    const std::string_view digits = name.substr(at + temporaryTag.size());
    if (digits.empty() || digits.size() > 9 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    pid_t pid = 0;
    for (char digit : digits) pid = pid * 10 + (digit - '0');
    return pid;
}

bool beginsAsTable(const std::string& path, std::span<const std::string_view> headers) {
    std::size_t longest = 0;
    for (std::string_view header : headers) longest = std::max(longest, header.size());
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<char> head(longest + 1);
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t part = ::read(fd, head.data() + got, head.size() - got);
        if (part < 0 && errno == EINTR) continue;
        if (part <= 0) break;
        got += static_cast<std::size_t>(part);
    }
    ::close(fd);
    const std::string_view text(head.data(), got);
    if (text.empty()) return true;  // killed before its header
    for (std::string_view header : headers)
        if (text.size() > header.size() && text.starts_with(header) && text[header.size()] == '\n') return true;
    return false;
}

}  // namespace

bool AbandonedTemporaries::collect(const std::string& directory, std::string_view name) {
    // Most names are passed over by this test alone.
    if (name.find(temporaryTag) == std::string_view::npos) return false;
    const pid_t owner = temporaryOwner(name);
    if (owner == 0) return false;
    const std::string path = entryPath(directory, name);
    struct stat entry;
    if (lstat(path.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode)) return false;
    // One of a process that still runs stays, whoever it runs as; this process's own among them.
    if (!(kill(owner, 0) != 0 && errno == ESRCH)) return false;
    if (!beginsAsTable(path, headers_)) return false;
    paths_.push_back(path);
    return true;
}

void AbandonedTemporaries::removeAll() {
    for (const std::string& path : paths_) unlink(path.c_str());
    paths_.clear();
}
