// Opening and reading one log: a small one whole in one read, a larger or
// compressed one streamed, then its side files; the run's facts from its lines.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "archive.hpp"
#include "campaign.hpp"
#include "parts.hpp"

// A file's lines, through libarchive when its first bytes are a compressor's,
// those of the filter choose() gives after each line (nullptr: every line);
// "" when it was read to its end, else why not.
template <typename OnLine, typename Choose>
std::string readText(LogReader& reader, const LogFile& file, OnLine&& onLine, Choose&& choose) {
    if (file.isOpen() && compressedFile(file.fd())) {
        Decompressor decompressor;
        if (!decompressor.open(file.fd())) return decompressor.error();
        const int failure = reader.forEachLineChosen(decompressor.source(), onLine, choose);
        if (failure == 0) return "";
        return decompressor.error().empty() ? std::strerror(failure) : decompressor.error();
    }
    const int failure = reader.forEachLineChosen(file, onLine, choose);
    return failure == 0 ? "" : std::strerror(failure);
}

namespace {

// The side files are read after the log; then the run is judged from both.
void finishRun(LogReader& reader, Reading& reading, const std::vector<SidePath>& sides, Run& run) {
    for (const SidePath& side : sides) {
        LogFile sideFile;
        std::string sideFailure;
        if (!sideFile.open(side.path))
            sideFailure = std::strerror(errno);
        else {
            beginSideFile(side.kind, reading);
            // A side file is short, and each of its lines counts.
            sideFailure = readText(
                reader, sideFile, [&](std::string_view line) { readSideLine(line, side.kind, reading); },
                []() -> const LineFilter* { return nullptr; });
        }
        noteCutLines(reader, reading);
        // A wrapper's verdict that cannot be read leaves the run unjudged, as half a log does.
        if (!sideFailure.empty() && reading.end.readError.empty()) {
            reading.end.readError = "read error: ";
            reading.end.readError += side.path;
            reading.end.readError += ": ";
            reading.end.readError += sideFailure;
        }
    }
    finishReading(reading, run);
}

void readFailed(Reading& reading, const std::string& failure) {
    // What was read before the failure is kept, but the run is not judged from half a log.
    if (!failure.empty()) reading.end.readError = "read error: " + failure;
}

// The bytes read ahead first, then the rest of the file.
struct ReadAhead {
    std::string_view held;
    int fd;
    static ssize_t read(void* context, char* buffer, std::size_t size) {
        auto& ahead = *static_cast<ReadAhead*>(context);
        if (ahead.held.empty()) return ::read(ahead.fd, buffer, size);
        const std::size_t given = std::min(size, ahead.held.size());
        std::memcpy(buffer, ahead.held.data(), given);
        ahead.held.remove_prefix(given);
        return static_cast<ssize_t>(given);
    }
};

// A whole small log already read, lent to the line reader in one block.
struct HeldText {
    std::string_view text;
    static ssize_t lend(void* context, const char** block) {
        auto& held = *static_cast<HeldText*>(context);
        *block = held.text.data();
        const auto size = static_cast<ssize_t>(held.text.size());
        held.text = {};
        return size;
    }
};

}  // namespace

void readRun(LogReader& reader, const LogFile& file, Run& run) { readRun(reader, file, {}, run); }

void readRun(LogReader& reader, const LogFile& file, const std::vector<SidePath>& sides, Run& run) {
    Reading reading;
    readFailed(reading, readText(
                            reader, file, [&reading](std::string_view line) { readLine(line, reading); },
                            [&reading] { return linesWanted(reading); }));
    noteCutLines(reader, reading);
    finishRun(reader, reading, sides, run);
}

LogOpener::LogOpener() : buffer_(readAhead) {}

LogOpener::~LogOpener() {
    if (directoryFd_ >= 0) ::close(directoryFd_);
}

int LogOpener::open(const std::string& path) {
    // Non-blocking: a pipe put in a log's place cannot stall the run; a regular file ignores it.
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    const std::size_t slash = path.rfind('/');
    // A path too long to open whole stays unopened, as it would be alone.
    if (slash == std::string::npos || slash == 0 || path.size() >= PATH_MAX) return ::open(path.c_str(), flags);
    const std::string_view directory(path.data(), slash);
    if (directoryFd_ < 0 || directory != directory_) {
        if (directoryFd_ >= 0) ::close(directoryFd_);
        directory_ = directory;
        directoryFd_ = ::open(directory_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    // A directory that cannot be opened so leaves the whole path's open to say why.
    if (directoryFd_ < 0) return ::open(path.c_str(), flags);
    return ::openat(directoryFd_, path.c_str() + slash + 1, flags);
}

void LogOpener::read(const std::string& path, const std::vector<SidePath>& sides, Run& run, bool regular) {
    const int fd = open(path);
    if (fd < 0) {
        run.end.readError = "cannot open: ";
        run.end.readError += std::strerror(errno);
        return;
    }
    // A small log comes whole in one read, and a second tells it ended; of a
    // regular file on a local disk the first one tells it, by being short.
    std::size_t held = 0;
    int failure = 0;
    bool ended = false;
    while (held < buffer_.size()) {
        const ssize_t got = ::read(fd, buffer_.data() + held, buffer_.size() - held);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0 && errno != EISDIR) failure = errno;  // a directory reads as an empty log
            ended = true;
            break;
        }
        held += static_cast<std::size_t>(got);
        if (regular && held < buffer_.size()) {
            ended = true;
            break;
        }
    }
    const std::string_view text(buffer_.data(), held);
    Reading reading;
    const auto onLine = [&reading](std::string_view line) { readLine(line, reading); };
    const auto wanted = [&reading] { return linesWanted(reading); };
    if (compressedStart(text.substr(0, 6))) {
        // The decompressor reads the file from its start.
        if (lseek(fd, 0, SEEK_SET) != 0)
            readFailed(reading, std::strerror(errno));
        else {
            Decompressor decompressor;
            if (!decompressor.open(fd))
                readFailed(reading, decompressor.error());
            else if (const int cause = reader_.forEachLineChosen(decompressor.source(), onLine, wanted); cause != 0)
                readFailed(reading, decompressor.error().empty() ? std::strerror(cause) : decompressor.error());
        }
    } else if (!ended) {
        // Larger than the read ahead: streamed on from there.
        ReadAhead ahead{text, fd};
        if (const int cause = reader_.forEachLineChosen(BlockSource{ReadAhead::read, &ahead}, onLine, wanted); cause != 0)
            readFailed(reading, std::strerror(cause));
    } else {
        HeldText whole{text};
        reader_.forEachLineChosen(BlockSource{nullptr, &whole, HeldText::lend}, onLine, wanted);
        if (failure != 0) readFailed(reading, std::strerror(failure));
    }
    ::close(fd);
    noteCutLines(reader_, reading);
    finishRun(reader_, reading, sides, run);
}
