// Reading a table's text in blocks, plain or through the logs' decompressor,
// counting the bytes since the last line break as it goes.
#include "table_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive.hpp"
#include "text.hpp"

namespace {

std::string limitText(std::size_t limit) {
    if (limit >= (std::size_t{1} << 20) && limit % (std::size_t{1} << 20) == 0) return std::to_string(limit >> 20) + " MiB";
    return std::to_string(limit) + " bytes";
}

// Appends blocks to the text, and stops at a line over the limit or, for a header, at the first line break.
struct Gather {
    std::string& content;
    std::size_t limit;
    bool headerOnly;
    std::size_t lineStart = 0;  // where the line being read began
    long long lines = 1;        // the line being read, counted from 1
    bool overLong = false, done = false;

    // Takes the bytes appended at from; false once reading should stop.
    bool took(std::size_t from) {
        const char* const data = content.data();
        for (const char* at = data + from; at < data + content.size();) {
            const void* found = std::memchr(at, '\n', static_cast<std::size_t>(data + content.size() - at));
            if (found == nullptr) break;
            const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - data);
            if (end - lineStart > limit) break;
            if (headerOnly) {
                done = true;
                return false;
            }
            ++lines;
            lineStart = end + 1;
            at = data + lineStart;
        }
        if (content.size() - lineStart > limit) {
            // Where a line break came too late, the line is the one it ends.
            overLong = true;
            return false;
        }
        return true;
    }
};

}  // namespace

bool readTableText(const std::string& path, std::string& content, std::string& error, bool headerOnly,
                   std::size_t lineLimit) {
    content.clear();
    LogFile file;
    struct stat status {};
    if (!file.open(path) || fstat(file.fd(), &status) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno ? errno : EIO);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        error = path + ": is a directory, not a table";
        return false;
    }
    Gather gather{content, lineLimit, headerOnly};
    int failure = 0;
    std::string why;
    if (compressedFile(file.fd())) {
        Decompressor decompressor;
        if (!decompressor.open(file.fd())) {
            error = "cannot read " + path + ": " + decompressor.error();
            return false;
        }
        const BlockSource source = decompressor.source();
        for (;;) {
            const char* block = nullptr;
            const ssize_t got = source.lend(source.context, &block);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                why = decompressor.error();
                break;
            }
            if (got == 0) break;
            const std::size_t from = content.size();
            content.append(block, static_cast<std::size_t>(got));
            if (!gather.took(from)) break;
        }
    } else {
        constexpr std::size_t block = 1 << 20;
        // A file's size known, its text is read into one allocation (a sparse
        // file's size is not its text's: past a gigabyte the text grows as read).
        if (S_ISREG(status.st_mode) && !headerOnly && status.st_size > 0)
            content.reserve(std::min(static_cast<std::size_t>(status.st_size), std::size_t{1} << 30) + block);
        for (;;) {
            const std::size_t from = content.size();
            content.resize(from + block);
            const ssize_t got = ::read(file.fd(), content.data() + from, block);
            const int cause = errno;
            content.resize(from + static_cast<std::size_t>(got > 0 ? got : 0));
            if (got < 0 && cause == EINTR) continue;
            if (got < 0) {
                failure = cause;
                break;
            }
            if (got == 0 || !gather.took(from)) break;
        }
    }
    if (gather.overLong) {
        error = path + ": line " + std::to_string(gather.lines) + " is longer than " + limitText(lineLimit) +
                "; not read as a table";
        content.clear();
        return false;
    }
    if (failure != 0 || !why.empty()) {
        error = "cannot read " + path + ": " + (why.empty() ? std::string(std::strerror(failure)) : why);
        content.clear();
        return false;
    }
    // A spreadsheet's byte order mark.
    content.erase(0, content.size() - withoutByteOrderMark(content).size());
    return true;
}
