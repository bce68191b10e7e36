// A table file being written. Where it can, the table goes to a temporary name
// beside the real one and is renamed over it once complete, so a run that is
// interrupted or fails at the last write leaves the earlier table whole.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <string>

class TableFile {
public:
    TableFile() = default;
    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    // Opens the table at path, emptied; false when it cannot be opened.
    bool open(const std::string& path);
    std::ofstream& stream() { return stream_; }

    // Closes the table and puts it at its real name. False when a write failed:
    // then a temporary is removed and the earlier table stays as it was.
    bool commit();
    // For a run that stops part-way: what was written so far goes to the real
    // name, as it stands.
    void keepAsWritten();

    // True while the table is written under a temporary name in directory (the
    // same directory, whatever the path that names it); the walk of directory
    // then meets the temporary, and the earlier table, where there is one.
    bool stagedIn(const std::string& directory) const;
    // Only while staged: the temporary's file name and the real one.
    const std::string& stagedName() const { return stagedName_; }
    const std::string& realName() const { return realName_; }

private:
    // The temporary beside target, the file it replaces (earlier: that file's
    // status, or null where there is none); false when it cannot be used.
    bool openStaged(const std::string& target, const struct stat* earlier);
    // Puts the closed temporary at the real name; false when neither the
    // rename nor a copy could.
    bool moveIntoPlace();
    void clear();

    std::ofstream stream_;
    bool staged_ = false;
    std::string temporary_, target_;  // paths
    std::string stagedName_, realName_;
    dev_t directoryDevice_ = 0;
    ino_t directoryInode_ = 0;
};
