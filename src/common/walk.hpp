// The directory walk: one level, in the order the directory lists its entries.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One listed entry: its name and its type as the listing gives it (a DT_ value
// of <dirent.h>; DT_UNKNOWN where the file system does not say), so that no
// stat is needed to know a regular file.
struct DirectoryEntry {
    std::string_view name;
    unsigned char type;
};

// A directory listed in large batches straight from the kernel (getdents64),
// without a call or an allocation per entry. Its descriptor stays open, for
// openat of the entries, until the listing is destroyed.
class DirectoryListing {
public:
    DirectoryListing() = default;
    ~DirectoryListing();
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    // False with errno set when the directory cannot be opened.
    bool open(const std::string& directory);
    // The next entries in listing order, "." and ".." left out; the views last
    // until the next call. False at the end, or when the listing failed
    // (failed() then says so; the entries before were all given).
    bool next(std::vector<DirectoryEntry>& entries);
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }  // the errno of the failed listing
    int fd() const { return fd_; }
    // The directory is on a local disk or in memory, where a short read of a
    // regular file is its end.
    bool localFilesystem() const { return localFilesystem_; }

private:
    int fd_ = -1;
    bool localFilesystem_ = false;
    int error_ = 0;
    bool ended_ = false;
    std::vector<char> buffer_;
};

// Calls visit with each entry's path (the directory and the name joined by one
// "/") and its name, "." and ".." left out. False when the directory cannot be
// opened or its listing fails part-way (after the entries listed before).
bool walkEntries(const std::string& directory,
                 const std::function<void(const std::string& fullPath, const std::string& name)>& visit);

// The path walkEntries gives an entry: the directory, one "/" (none added when
// the directory ends in one) and the name.
std::string entryPath(const std::string& directory, std::string_view name);
