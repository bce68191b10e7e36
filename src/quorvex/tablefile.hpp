// A table file being written. An earlier table goes on standing while its
// successor is written under a temporary name beside it, which is renamed over
// it once complete, so a run that is interrupted or fails at the last write
// leaves the earlier table whole. A table that is not there yet has none to
// protect: it is created under its own name and written in place, so that a
// walk of the folder meets it under that name, where the folder lists it, as
// it met tables that were simply rewritten.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TableFile {
public:
    TableFile() = default;
    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    // Opens the table at path, emptied; false when it cannot be opened.
    bool open(const std::string& path);
    std::ofstream& stream() { return stream_; }
    // The path last opened, as given; it stays until the next open, a discard included.
    const std::string& path() const { return path_; }

    // Closes the table and puts it at its real name. False when a write failed:
    // then a temporary is removed and the earlier table stays as it was, and a
    // table this run created is removed.
    bool commit();
    // For a run that stops part-way: an earlier table stays as it was and the
    // temporary goes; a table this run created keeps what was written so far.
    void stopPartWay();
    // For a run that gives up on the table: the earlier table stays as it was,
    // and a table this run created is removed.
    void discard();

    // True while the table is written under a temporary name in directory (the
    // same directory, whatever the path that names it). A walk of directory
    // then meets the temporary beside the earlier table; the table's own entry
    // is the earlier table's.
    bool stagedIn(const std::string& directory) const;
    // Only while staged: the temporary's file name.
    const std::string& stagedName() const { return stagedName_; }

private:
    // The temporary beside target, the earlier table it replaces (earlier:
    // that file's status); false when it cannot be used.
    bool openStaged(const std::string& target, const struct stat& earlier);
    // A table not there yet, made under its own name and opened; false when
    // that cannot be done so (it appeared meanwhile, say).
    bool openCreated(const std::string& path);
    // The stream on a file just made and armed; false, with the file removed
    // and disarmed, when it does not open.
    bool openMade(const std::string& path);
    // Puts the closed temporary at the real name; false when neither the
    // rename nor a copy could.
    bool moveIntoPlace();
    void clear();

    std::ofstream stream_;
    std::string path_;
    bool staged_ = false;
    bool created_ = false;            // made by this job, written in place
    std::string temporary_, target_;  // paths
    std::string stagedName_;
    dev_t directoryDevice_ = 0;
    ino_t directoryInode_ = 0;
};

// The temporaries that runs killed part-way left in a directory, picked out as
// a walk of it meets them and removed once it is done: regular files named as
// a table's temporary is (the table's name, holding ".csv", then ".tmp-" and a
// process id) whose process is gone and which hold what such a run writes
// first, nothing yet or one of headers and a newline.
class AbandonedTemporaries {
public:
    explicit AbandonedTemporaries(std::span<const std::string_view> headers) : headers_(headers) {}
    // True when the entry name of directory is one; it is removed by removeAll.
    bool collect(const std::string& directory, std::string_view name);
    void removeAll();

private:
    std::span<const std::string_view> headers_;
    std::vector<std::string> paths_;
};
