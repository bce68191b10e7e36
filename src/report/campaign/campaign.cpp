// Reading campaigns: names sorted so output never depends on directory order,
// logs opened in that order and read on the pipeline's workers.
#include "campaign.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "archive.hpp"
#include "not_logs.hpp"
#include "formats.hpp"
#include "logreader.hpp"
#include "pipeline.hpp"
#include "exhausted.hpp"
#include "text.hpp"
#include "walk.hpp"

namespace {
const LineFilter everyLine;
}  // namespace

// A file's lines, through libarchive when its first bytes are a compressor's;
// "" when it was read to its end, else why not.
template <typename OnLine>
std::string readText(LogReader& reader, const LogFile& file, OnLine&& onLine) {
    if (file.isOpen() && compressedFile(file.fd())) {
        Decompressor decompressor;
        if (!decompressor.open(file.fd())) return decompressor.error();
        const int failure = reader.forEachLine(decompressor.source(), everyLine, onLine);
        if (failure == 0) return "";
        return decompressor.error().empty() ? std::strerror(failure) : decompressor.error();
    }
    const int failure = reader.forEachLine(file, everyLine, onLine);
    return failure == 0 ? "" : std::strerror(failure);
}

namespace {

// A line longer than the reader keeps was cut: the run's reason will say so.
void noteCutLines(const LogReader& reader, Reading& reading) {
    if (reader.cutLines() > 0) reading.end.lineCut = true;
}

// The side files are read after the log; then the run is judged from both.
void finishRun(LogReader& reader, Reading& reading, const std::vector<SidePath>& sides, Run& run) {
    for (const SidePath& side : sides) {
        LogFile sideFile;
        std::string sideFailure;
        if (!sideFile.open(side.path))
            sideFailure = std::strerror(errno);
        else
            sideFailure = readText(reader, sideFile, [&](std::string_view line) { readSideLine(line, side.kind, reading); });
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
    readFailed(reading, readText(reader, file, [&reading](std::string_view line) { readLine(line, reading); }));
    noteCutLines(reader, reading);
    finishRun(reader, reading, sides, run);
}

LogOpener::LogOpener() : buffer_(readAhead) {}

void LogOpener::read(const std::string& path, const std::vector<SidePath>& sides, Run& run) {
    // Non-blocking: a pipe put in a log's place cannot stall the run; a regular file ignores it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        run.end.readError = "cannot open: ";
        run.end.readError += std::strerror(errno);
        return;
    }
    // A small log comes whole in one read, and a second tells it ended.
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
    }
    const std::string_view text(buffer_.data(), held);
    Reading reading;
    const auto onLine = [&reading](std::string_view line) { readLine(line, reading); };
    if (compressedStart(text.substr(0, 6))) {
        // The decompressor reads the file from its start.
        if (lseek(fd, 0, SEEK_SET) != 0)
            readFailed(reading, std::strerror(errno));
        else {
            Decompressor decompressor;
            if (!decompressor.open(fd))
                readFailed(reading, decompressor.error());
            else if (const int cause = reader_.forEachLine(decompressor.source(), everyLine, onLine); cause != 0)
                readFailed(reading, decompressor.error().empty() ? std::strerror(cause) : decompressor.error());
        }
    } else if (!ended) {
        // Larger than the read ahead: streamed on from there.
        ReadAhead ahead{text, fd};
        if (const int cause = reader_.forEachLine(BlockSource{ReadAhead::read, &ahead}, everyLine, onLine); cause != 0)
            readFailed(reading, std::strerror(cause));
    } else {
        HeldText whole{text};
        reader_.forEachLine(BlockSource{nullptr, &whole, HeldText::lend}, everyLine, onLine);
        if (failure != 0) readFailed(reading, std::strerror(failure));
    }
    ::close(fd);
    noteCutLines(reader_, reading);
    finishRun(reader_, reading, sides, run);
}

namespace {

// "reading logs [#####.....] 12/40" on a terminal, redrawn a few times a second.
class Progress {
public:
    Progress(bool shown, std::size_t total) : shown_(shown && total > 0 && isatty(STDERR_FILENO)), total_(total) {}
    void advance() {
        ++done_;
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        if (done_ != total_ && now - drawn_ < std::chrono::milliseconds(100)) return;
        drawn_ = now;
        constexpr std::size_t width = 30;
        const std::size_t filled = done_ * width / total_;
        std::cerr << "\rreading logs [" << std::string(filled, '#') << std::string(width - filled, '.') << "] " << done_
                  << '/' << total_ << std::flush;
    }
    // Clears the bar's line, so that a message starts a line of its own.
    void clear() {
        if (shown_) std::cerr << "\r\x1b[K" << std::flush;
    }
    ~Progress() { clear(); }

private:
    bool shown_;
    std::size_t total_, done_ = 0;
    std::chrono::steady_clock::time_point drawn_{};
};

// A directory's entries with the type the listing gives (DT_UNKNOWN where the
// file system tells none); as walkEntries otherwise. The listing is reused
// from one directory to the next.
template <typename Visit>
bool listTyped(const std::string& directory, DirectoryListing& listing, std::vector<DirectoryEntry>& entries,
               const Visit& visit) {
    if (!listing.open(directory)) return false;
    std::string path = entryPath(directory, "");
    const std::size_t base = path.size();
    while (listing.next(entries))
        for (const DirectoryEntry& entry : entries) {
            path.resize(base);
            path += entry.name;
            visit(path, entry.name, entry.type);
        }
    errno = listing.error();
    return !listing.failed();
}

// A model costs memory until its formula is read: kept only for a SAT claim whose formula was found.
bool wantsModel(const Report& report, const Run& run) {
    return report.keepModels && run.claim() == Status::Sat && report.formulas.count(run.instance) > 0;
}

std::string_view directoryOf(std::string_view relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
}

std::string_view fileNameOf(std::string_view relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string_view::npos ? relative : relative.substr(slash + 1);
}

// A run's instance, from its log's file name, and its family, the top folder
// of the log's path in the campaign (none for a log at the top).
void placeRun(std::string_view relative, Run& run) {
    run.instance = validUtf8(instanceName(fileNameOf(relative)));
    if (const std::size_t top = relative.find('/'); top != std::string_view::npos)
        run.family = validUtf8(relative.substr(0, top));
}

// Each side file joins every log of its directory and stem, var and watcher first
// (name order) so that a report's lines never depend on the listing.
template <typename RelativeOf, typename Join>
void joinSidesBy(std::vector<std::pair<std::string, SidePath>>& sides, std::size_t count, const RelativeOf& relativeOf,
                 const Join& join) {
    if (sides.empty()) return;
    std::sort(sides.begin(), sides.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.path < b.second.path;
    });
    std::string key;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view relative = relativeOf(i);
        key = directoryOf(relative);
        key += '/';
        key += logStem(fileNameOf(relative));
        auto at = std::lower_bound(sides.begin(), sides.end(), key, [](const auto& side, const std::string& k) { return side.first < k; });
        for (; at != sides.end() && at->first == key; ++at) join(i, at->second);
    }
}

template <typename Entry>
void joinSides(std::vector<std::pair<std::string, SidePath>>& sides, std::vector<Entry>& entries) {
    joinSidesBy(sides, entries.size(), [&](std::size_t i) -> std::string_view { return entries[i].relative; },
                [&](std::size_t i, const SidePath& side) { entries[i].sides.push_back(side); });
}

// A campaign's logs as listed, held compactly until each is read: the paths
// and relative paths back to back, the side files of the few logs that have any.
class Listing {
public:
    void add(std::string_view path, std::string_view relative) {
        text_ += path;
        ends_.push_back(text_.size());
        text_ += relative;
        ends_.push_back(text_.size());
    }
    std::size_t size() const { return ends_.size() / 2; }
    std::string_view path(std::size_t i) const { return piece(2 * at(i)); }
    std::string_view relative(std::size_t i) const { return piece(2 * at(i) + 1); }
    const std::vector<SidePath>& sides(std::size_t i) const {
        static const std::vector<SidePath> none;
        const auto at = std::lower_bound(sides_.begin(), sides_.end(), i,
                                         [](const auto& entry, std::size_t index) { return entry.first < index; });
        return at != sides_.end() && at->first == i ? at->second : none;
    }

    // Puts the logs in the order of their relative paths (byte order) and joins the side files to them.
    void finish(std::vector<std::pair<std::string, SidePath>>& sides) {
        std::vector<std::string_view> relatives(size());
        for (std::size_t i = 0; i < relatives.size(); ++i) relatives[i] = relative(i);
        order_ = byteOrder(relatives);
        joinSidesBy(sides, size(), [this](std::size_t i) { return relative(i); }, [this](std::size_t i, const SidePath& side) {
            if (sides_.empty() || sides_.back().first != i) sides_.emplace_back(i, std::vector<SidePath>());
            sides_.back().second.push_back(side);
        });
    }

private:
    // Where the i-th log in order was listed.
    std::size_t at(std::size_t i) const { return order_.empty() ? i : order_[i]; }
    std::string_view piece(std::size_t k) const {
        const std::size_t start = k == 0 ? 0 : ends_[k - 1];
        return std::string_view(text_).substr(start, ends_[k] - start);
    }
    std::string text_;
    std::vector<std::size_t> ends_;
    std::vector<std::uint32_t> order_;  // the listed logs in the order of their relative paths, once finished
    std::vector<std::pair<std::size_t, std::vector<SidePath>>> sides_;  // by log, in its order
};

// One campaign's walk: every subdirectory is read, each directory once (a
// link back up the tree is no cycle), and the listings stay open one at a time.
class LogWalk {
public:
    LogWalk(const NotLogs& notLogs, const Lister& list, Listing& logs, std::vector<std::string>& unlisted)
        : notLogs_(notLogs), list_(list), logs_(logs), unlisted_(unlisted) {}

    // The side files found, by the directory and the stem of the log they belong to.
    std::vector<std::pair<std::string, SidePath>> sides;

    // 0, or the errno of the directory's own listing; a subdirectory's failure goes to unlisted.
    int walk(const std::string& directory, const std::string& relative) {
        struct stat info;
        if (stat(directory.c_str(), &info) == 0 && !visited_.insert({info.st_dev, info.st_ino}).second) return 0;
        std::vector<std::pair<std::string, std::string>> folders;  // path, relative path
        std::string below = relative.empty() ? relative : relative + "/";
        const std::size_t base = below.size();
        const auto visit = [&](const std::string& path, std::string_view name, unsigned char type) {
            if (name.empty() || name.front() == '.') return;
            below.resize(base);
            below += name;
            // A regular file needs no stat: the output and report folders are folders.
            if (type == DT_REG) {
                file(path, name, relative, below);
                return;
            }
            struct stat entry;
            const bool known = stat(path.c_str(), &entry) == 0;
            if (known && notLogs_.entry(path, entry)) return;
            if (known && S_ISDIR(entry.st_mode)) {
                folders.emplace_back(path, below);
                return;
            }
            // A path that stat cannot follow (a dangling link) is a log that cannot be read;
            // pipes and devices are not logs (a pipe would block the open).
            if (known && !S_ISREG(entry.st_mode)) return;
            file(path, name, relative, below);
        };
        const bool listed = list_ ? list_(directory, [&](const std::string& path, const std::string& name) {
            visit(path, name, DT_UNKNOWN);
        })
                                  : listTyped(directory, listing_, entries_, visit);
        const int failure = listed ? 0 : (errno != 0 ? errno : EIO);
        // In name order, so that which of two links to one directory is read does not depend on the listing.
        std::sort(folders.begin(), folders.end());
        // What a listing that failed part-way gave is still read.
        for (const auto& [path, below] : folders)
            if (const int cause = walk(path, below); cause != 0)
                unlisted_.push_back("cannot read the directory " + path + ": " + std::strerror(cause));
        return failure;
    }

private:
    // A file of the listing that is no folder: a log, a wrapper's file, or neither.
    void file(const std::string& path, std::string_view name, const std::string& relative, std::string_view below) {
        if (!logName(name)) return;
        // A wrapper's file is part of its log's run, never a log of its own.
        std::string stem;
        if (const auto kind = sideFileOf(name, stem)) {
            sides.push_back({relative + "/" + stem, {*kind, path}});
            return;
        }
        logs_.add(path, below);
    }

    const NotLogs& notLogs_;
    const Lister& list_;
    Listing& logs_;
    std::vector<std::string>& unlisted_;
    std::set<std::pair<dev_t, ino_t>> visited_;
    DirectoryListing listing_;
    std::vector<DirectoryEntry> entries_;
};

// The logs under a campaign directory, as listLogs finds them.
int walkCampaign(const std::string& directory, const NotLogs& notLogs, Listing& logs, std::vector<std::string>& unlisted,
                 const Lister& list) {
    LogWalk walk(notLogs, list, logs, unlisted);
    if (const int failure = walk.walk(directory, ""); failure != 0) return failure;
    logs.finish(walk.sides);
    return 0;
}

}  // namespace

int listLogs(const std::string& directory, const NotLogs& notLogs, std::vector<LogEntry>& entries,
             std::vector<std::string>& unlisted, const Lister& list) {
    entries.clear();
    Listing logs;
    if (const int failure = walkCampaign(directory, notLogs, logs, unlisted, list); failure != 0) return failure;
    for (std::size_t i = 0; i < logs.size(); ++i)
        entries.push_back({std::string(fileNameOf(logs.relative(i))), std::string(logs.path(i)),
                           std::string(logs.relative(i)), logs.sides(i)});
    return 0;
}

namespace {

// An archive's log as read, named once every member's path is known.
struct ArchivedLog {
    std::string member;  // the path in the archive
    std::string relative;  // the path in the campaign
    Reading reading;
    std::vector<SidePath> sides;  // the path: an index into the side files
};

// An archive's side file as read.
struct ArchivedSide {
    std::string member;  // the path in the archive
    std::string text;
    std::string failure;  // why it could not be read to its end
};


std::string memberPath(std::string path) {
    while (path.starts_with("./")) path.erase(0, 2);
    return path;
}

// The logs and side files of one archive, member by member. A tar's hard
// link is a name for the bytes of an earlier member: a link that is the same
// kind of file as its target (a log, a side file) takes a copy of what the
// target's bytes gave, which is all a run's facts depend on; any other (a log
// named for the bytes of a side file, of a .csv or of a hidden file) is read
// from its target in a second pass over the archive, made only for such links.
class ArchiveContents {
public:
    ArchiveContents(ArchiveReader& archive, const Report& report) : archive_(archive), report_(report) {}

    std::vector<ArchivedLog> logs;
    std::vector<std::pair<std::string, SidePath>> sideKeys;  // by the member's directory and stem
    std::vector<ArchivedSide> sides;
    std::vector<std::string> members;  // the paths that are the campaign's files, links too
    std::string brokenMember;  // the member whose read ended where the archive broke off

    void member(const std::string& name, const BlockSource& block) {
        const std::string path = memberPath(name);
        const std::optional<Use> use = add(path);
        byPath_[path] = {ordinal_++, use};
        if (use) read(block, &*use, 1, path);
    }

    void link(const std::string& name, const std::string& target) {
        const std::string path = memberPath(name), to = memberPath(target);
        const std::optional<Use> use = add(path);
        const auto found = byPath_.find(to);
        // As in extracting the archive, a link names a member before it.
        if (found == byPath_.end()) {
            if (use) fail(*use, "hard link to a missing member " + to);
            return;
        }
        const Held held = found->second;
        byPath_[path] = held;  // a link to this name is a link to the same bytes
        if (!use) return;
        if (held.use && held.use->side == use->side) {
            if (use->side) {
                sides[use->index].text = sides[held.use->index].text;
                sides[use->index].failure = sides[held.use->index].failure;
            } else {
                logs[use->index].reading = logs[held.use->index].reading;
            }
            return;
        }
        linked_.emplace_back(held.ordinal, *use);
    }

    // The links left for a second pass, read from their targets in the archive at path.
    void readLinks(const std::string& path) {
        if (linked_.empty()) return;
        std::stable_sort(linked_.begin(), linked_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::size_t ordinal = 0, next = 0;
        std::vector<Use> uses;
        const auto onMember = [&](const std::string& name, const BlockSource& block) {
            uses.clear();
            for (; next < linked_.size() && linked_[next].first == ordinal; ++next)
                uses.push_back(linked_[next].second);
            ++ordinal;
            if (!uses.empty()) read(block, uses.data(), uses.size(), memberPath(name));
        };
        const std::string failure = archive_.forEachMember(path, onMember);
        // Only an archive that changed since the first pass ends before a target.
        for (; next < linked_.size(); ++next)
            fail(linked_[next].second, failure.empty() ? "the archive changed while it was read" : failure);
        linked_.clear();
    }

private:
    // What a member's bytes are read into: a log's reading or a side file's text.
    struct Use {
        bool side = false;
        std::size_t index = 0;  // into logs or sides
    };
    struct Held {
        std::size_t ordinal = 0;  // of the member that holds the bytes, among the archive's regular members
        std::optional<Use> use;
    };

    // A log or a side file for the path, where it is one of the campaign's.
    std::optional<Use> add(const std::string& path) {
        if (path.empty() || hiddenPath(path)) return std::nullopt;
        members.push_back(path);
        const std::size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (!logName(name)) return std::nullopt;
        std::string stem;
        if (const auto kind = sideFileOf(name, stem)) {
            sideKeys.push_back({(slash == std::string::npos ? "" : path.substr(0, slash)) + "/" + stem,
                                {*kind, std::to_string(sides.size())}});
            sides.push_back({path, "", ""});
            return Use{true, sides.size() - 1};
        }
        logs.push_back({path, path, {}, {}});
        return Use{false, logs.size() - 1};
    }

    // The member's lines into each of its uses.
    void read(const BlockSource& block, const Use* uses, std::size_t count, const std::string& path) {
        const int failure = reader_.forEachLine(block, everyLine, [&](std::string_view line) {
            for (std::size_t i = 0; i < count; ++i) {
                if (!uses[i].side) {
                    readLine(line, logs[uses[i].index].reading);
                    continue;
                }
                std::string& text = sides[uses[i].index].text;
                text += line;
                text += '\n';
            }
        });
        for (std::size_t i = 0; i < count; ++i) {
            if (uses[i].side) continue;
            Reading& reading = logs[uses[i].index].reading;
            noteCutLines(reader_, reading);
            // The whole archive is held until its end: a model no formula checks goes at once.
            if (reading.model && !(report_.keepModels && report_.formulas.count(validUtf8(instanceName(fileNameOf(logs[uses[i].index].member)))) > 0))
                reading.model.reset();
        }
        if (failure == 0) return;
        const std::string why = archive_.memberError().empty() ? std::strerror(failure) : archive_.memberError();
        for (std::size_t i = 0; i < count; ++i) fail(uses[i], why);
        if (archive_.brokeOff()) brokenMember = path;
    }

    void fail(const Use& use, const std::string& why) {
        if (use.side)
            sides[use.index].failure = why;
        else
            logs[use.index].reading.end.readError = "read error: " + why;
    }

    ArchiveReader& archive_;
    const Report& report_;
    LogReader reader_;
    std::unordered_map<std::string, Held> byPath_;  // every regular member and link so far, the last of a path
    std::size_t ordinal_ = 0;
    std::vector<std::pair<std::size_t, Use>> linked_;  // by the ordinal of the member that holds the bytes
};

// One archive campaign, read on this thread as one stream: logs and side
// files may come in any order, so runs are joined and sorted at the end.
// False, with error, when the archive cannot be opened or holds no member.
bool readArchive(const CampaignSource& source, Campaign& campaign, Report& report, std::ostream& err,
                 std::string& error) {
    ArchiveReader archive;
    ArchiveContents contents(archive, report);
    const std::string failure = archive.forEachMember(
        source.directory,
        [&](const std::string& member, const BlockSource& block) {
            try {
                contents.member(member, block);
            } catch (const std::bad_alloc&) {
                throw MemoryExhausted(validUtf8(source.directory + ":" + member));
            }
        },
        [&](const std::string& member, const std::string& target) { contents.link(member, target); });
    const std::vector<std::string>& members = contents.members;
    if (!failure.empty() && members.empty()) {
        error = "cannot read the campaign archive " + source.directory + ": " + failure;
        return false;
    }
    contents.readLinks(source.directory);
    // A member whose text broke off is an ERROR run; a break between members is named here.
    if (!failure.empty() && contents.brokenMember.empty()) {
        ++report.unreadable;
        err << "quorvex-report: cannot read " << validUtf8(source.directory) << ": " << validUtf8(failure) << '\n';
    }
    // A single folder at the top holding every member is the campaign's own folder.
    std::string top;
    if (const std::size_t slash = members.empty() ? std::string::npos : members.front().find('/'); slash != std::string::npos) {
        top = members.front().substr(0, slash + 1);
        for (const std::string& member : members)
            if (!member.starts_with(top)) {
                top.clear();
                break;
            }
    }
    std::vector<ArchivedLog>& logs = contents.logs;
    joinSides(contents.sideKeys, logs);  // by the members' own paths
    for (ArchivedLog& log : logs) log.relative.erase(0, top.size());
    std::sort(logs.begin(), logs.end(), [](const ArchivedLog& a, const ArchivedLog& b) { return a.relative < b.relative; });
    std::string archiveFile = source.directory;
    if (const std::size_t slash = archiveFile.rfind('/'); slash != std::string::npos) archiveFile.erase(0, slash + 1);
    const auto sideError = [&](const ArchivedSide& side) {
        return source.directory + ":" + side.member + ": " + side.failure;
    };
    std::vector<bool> sideJoined(contents.sides.size());
    for (ArchivedLog& log : logs) {
        for (const SidePath& sidePath : log.sides) {
            const std::size_t index = std::stoul(sidePath.path);
            const ArchivedSide& side = contents.sides[index];
            sideJoined[index] = true;
            // A wrapper's verdict that cannot be read leaves the run unjudged, as in a folder.
            if (!side.failure.empty() && log.reading.end.readError.empty())
                log.reading.end.readError = "read error: " + sideError(side);
            for (std::size_t start = 0; start < side.text.size();) {
                const std::size_t end = side.text.find('\n', start);
                readSideLine(std::string_view(side.text).substr(start, end - start), sidePath.kind, log.reading);
                start = end + 1;
            }
        }
        Run run;
        placeRun(log.relative, run);
        run.log = validUtf8(archiveFile + ":" + log.member);
        finishReading(log.reading, run);
        run.solver = validUtf8(run.solver);
        if (!run.end.readError.empty()) {
            ++report.unreadable;
            err << "quorvex-report: cannot read " << validUtf8(source.directory + ":" + log.member) << ": "
                << validUtf8(run.end.readError.view().substr(run.end.readError.view().find(": ") + 2)) << '\n';
        }
        if (!wantsModel(report, run)) run.model.reset();
        campaign.runs.push_back(std::move(run));
    }
    for (std::size_t index = 0; index < contents.sides.size(); ++index)
        if (!contents.sides[index].failure.empty() && !sideJoined[index]) {
            ++report.unreadable;
            err << "quorvex-report: cannot read " << validUtf8(sideError(contents.sides[index])) << '\n';
        }
    return true;
}

}  // namespace

namespace {

// What a worker reads with, kept from batch to batch.
struct Worker {
    LogOpener opener;
    std::string path;
};

// Consecutive logs of one campaign, opened and read on a worker, folded in order.
struct LogBatch {
    const Listing* listing = nullptr;
    std::size_t campaign = 0, first = 0, count = 0;
    std::vector<Run> runs;

    void run(Worker& worker) {
        runs.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = first + k;
            Run& run = runs[k];
            const std::string_view relative = listing->relative(i);
            placeRun(relative, run);
            run.log = validUtf8(relative);
            if (run.log != relative) run.logBytes = relative;  // the page links the file by its bytes
            worker.path = listing->path(i);
            try {
                worker.opener.read(worker.path, listing->sides(i), run);
            } catch (const std::bad_alloc&) {
                throw MemoryExhausted(validUtf8(worker.path));
            }
            run.solver = validUtf8(run.solver);
        }
    }
};

}  // namespace

bool readCampaigns(const std::vector<CampaignSource>& sources, unsigned threads, bool progress, Report& report,
                   std::ostream& err, std::string& error, const std::string& output) {
    std::vector<Listing> listings;
    std::size_t total = 0;
    const NotLogs notLogs(output);
    for (const CampaignSource& source : sources) {
        if (archiveFile(source.directory)) {
            listings.push_back({});
            continue;
        }
        // A report, this run's or an earlier one, is never read back as logs.
        if (const char* reason = notLogs.campaignReason(source.directory)) {
            err << "quorvex-report: warning: " << validUtf8(source.directory) << ": " << reason
                << ", not read as a campaign\n";
            listings.push_back({});
            continue;
        }
        std::vector<std::string> unlisted;
        Listing logs;
        if (const int failure = walkCampaign(source.directory, notLogs, logs, unlisted, {}); failure != 0) {
            error = "cannot read the campaign directory " + source.directory + ": " + std::strerror(failure);
            return false;
        }
        // Like an unreadable log: named, and the run still reports what it could list.
        for (const std::string& message : unlisted) err << "quorvex-report: " << validUtf8(message) << '\n';
        report.unlisted += static_cast<int>(unlisted.size());
        total += logs.size();
        listings.push_back(std::move(logs));
    }

    report.campaigns.clear();
    // Names are made valid UTF-8 once, here, so that every file made from them is.
    for (const CampaignSource& source : sources) {
        Campaign& campaign = report.campaigns.emplace_back();
        campaign.label = validUtf8(source.label);
        campaign.directory = validUtf8(source.directory);
        if (campaign.directory != source.directory) campaign.directoryBytes = source.directory;  // for the page's links
    }
    for (std::size_t campaign = 0; campaign < sources.size(); ++campaign)
        if (archiveFile(sources[campaign].directory) &&
            !readArchive(sources[campaign], report.campaigns[campaign], report, err, error))
            return false;
    Progress bar(progress, total);
    OrderedPipeline<LogBatch, Worker> pipeline(threads, [&](LogBatch& batch) {
        std::vector<Run>& runs = report.campaigns[batch.campaign].runs;
        for (std::size_t k = 0; k < batch.runs.size(); ++k) {
            Run& run = batch.runs[k];
            const std::string_view readError = run.end.readError;
            if (!readError.empty()) {
                ++report.unreadable;
                bar.clear();
                err << "quorvex-report: cannot read " << validUtf8(batch.listing->path(batch.first + k)) << ": "
                    << readError.substr(readError.find(": ") + 2) << '\n';
            }
            // A model is two bits a variable: kept only where a formula may check it.
            if (!wantsModel(report, run)) run.model.reset();
            runs.push_back(std::move(run));
            bar.advance();
        }
    });
    // Batches of a few dozen logs: few hand-overs between threads, and still
    // some for every worker on a campaign of a few large logs.
    const std::size_t batchSize = std::clamp<std::size_t>(total / (std::max(threads, 1u) * 8u), 1, 64);
    for (std::size_t campaign = 0; campaign < sources.size(); ++campaign) {
        const Listing& listing = listings[campaign];
        report.campaigns[campaign].runs.reserve(report.campaigns[campaign].runs.size() + listing.size());
        for (std::size_t first = 0; first < listing.size(); first += batchSize) {
            LogBatch batch;
            batch.listing = &listing;
            batch.campaign = campaign;
            batch.first = first;
            batch.count = std::min(batchSize, listing.size() - first);
            pipeline.submit(std::move(batch));
        }
    }
    pipeline.finish();
    return true;
}
