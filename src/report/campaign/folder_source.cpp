// A campaign folder's walk and listing.
#include "folder_source.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "parts.hpp"
#include "text.hpp"
#include "walk.hpp"

void Listing::finish(std::vector<std::pair<std::string, SidePath>>& sides) {
    std::vector<std::string_view> relatives(size());
    for (std::size_t i = 0; i < relatives.size(); ++i) relatives[i] = relative(i);
    order_ = byteOrder(relatives);
    // Held while the campaign is read: no room left over from the listing's growth.
    text_.shrink_to_fit();
    ends_.shrink_to_fit();
    instanceLevel_ = ::instanceLevel(size(), [this](std::size_t i) { return relative(i); });
    joinSidesBy(sides, size(), [this](std::size_t i) { return relative(i); }, [this](std::size_t i, const SidePath& side) {
        if (sides_.empty() || sides_.back().first != i) sides_.emplace_back(i, std::vector<SidePath>());
        sides_.back().second.push_back(side);
    });
}

namespace {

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

// One campaign's walk: every subdirectory is read, each directory once (a
// link back up the tree is no cycle), and the listings stay open one at a time.
class LogWalk {
public:
    LogWalk(const NotLogs& notLogs, const Lister& list, const ListedLog& listed, Listing& logs,
            std::vector<std::string>& unlisted)
        : notLogs_(notLogs), list_(list), listed_(listed), logs_(logs), unlisted_(unlisted) {}

    // The side files found, by the directory and the stem of the log they belong to.
    std::vector<std::pair<std::string, SidePath>> sides;

    // 0, or the errno of the directory's own listing; a subdirectory's failure goes to unlisted.
    int walk(const std::string& directory, const std::string& relative) {
        struct stat info;
        if (stat(directory.c_str(), &info) == 0 && !visited_.insert({info.st_dev, info.st_ino}).second) return 0;
        std::vector<std::pair<std::string, std::string>> folders;  // path, relative path
        std::string below = relative.empty() ? relative : relative + "/";
        const std::size_t base = below.size();
        // This directory's listing is read to its end before any subdirectory's begins.
        sideListed_ = false;
        const auto visit = [&](const std::string& path, std::string_view name, unsigned char type) {
            if (name.empty() || name.front() == '.') return;
            below.resize(base);
            below += name;
            // A regular file needs no stat: the output and report folders are folders.
            if (type == DT_REG) {
                file(path, name, relative, below, listing_.localFilesystem());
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
            file(path, name, relative, below, known && !list_ && listing_.localFilesystem());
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
    // regular: a regular file on a local file system.
    void file(const std::string& path, std::string_view name, const std::string& relative, std::string_view below,
              bool regular) {
        if (!logName(name)) return;
        // A wrapper's file is part of its log's run, never a log of its own.
        std::string stem;
        if (const auto kind = sideFileOf(name, stem)) {
            sides.push_back({relative + "/" + stem, {*kind, path}});
            sideListed_ = true;
            return;
        }
        logs_.add(path, below, regular);
        if (listed_ && !sideListed_) listed_(logs_.size() - 1, path, below, regular);
    }

    const NotLogs& notLogs_;
    const Lister& list_;
    const ListedLog& listed_;
    Listing& logs_;
    std::vector<std::string>& unlisted_;
    std::set<std::pair<dev_t, ino_t>> visited_;
    DirectoryListing listing_;
    std::vector<DirectoryEntry> entries_;
    bool sideListed_ = false;  // a side file is listed in the directory being listed
};

}  // namespace

int walkCampaign(const std::string& directory, const NotLogs& notLogs, Listing& logs, std::vector<std::string>& unlisted,
                 const Lister& list, const ListedLog& listed) {
    logs.start(entryPath(directory, ""));
    LogWalk walk(notLogs, list, listed, logs, unlisted);
    if (const int failure = walk.walk(directory, ""); failure != 0) return failure;
    logs.finish(walk.sides);
    return 0;
}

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
