// What both test programs share: temporary folders and the files in them.
// Running a program under test lives in child.hpp.
#pragma once

#include <string>
#include <vector>

// A fresh temporary folder, removed with all it holds when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& content);
// The file read whole; "<missing PATH>" when it cannot be read, so that a
// comparison shows which file was not there.
std::string readFile(const std::string& path);
// Whether anything is there, a dangling symbolic link included.
bool fileExists(const std::string& path);
// Names of the folder's entries, sorted, hidden ones included.
std::vector<std::string> listDirectory(const std::string& path);
// Names of the folder's entries in the order its listing gives them, "."
// and ".." left out: the order a walk of it meets them in.
std::vector<std::string> listingOrder(const std::string& path);
// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF), as every file a report writes must be.
bool wellFormedUtf8(const std::string& text);
// Copies the named files of fromDirectory into directory (created when absent).
void copyFiles(const std::string& fromDirectory, const std::vector<std::string>& names, const std::string& directory);
// Copies the file from to the path to, its folders made where absent.
void copyTo(const std::string& from, const std::string& to);
// text with every from replaced by to.
std::string replacedAll(std::string text, const std::string& from, const std::string& to);
