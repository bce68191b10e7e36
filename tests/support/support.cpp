// Temporary folders and files for the tests of both programs.
#include "support.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

// Makes and removes the tests' temporary folders, and fills, reads, lists and copies the files in
// them. A TempDir owns its folder from construction to destruction. Failures to list or copy
// throw, while readFile and fileExists answer through their return value. The UTF-8 check and
// replacedAll work on text alone.
TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "quorvex-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // Others may pass through, for runs as an unprivileged user.
    chmod(path_.c_str(), 0711);
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failed removal instead of throwing, which in a
    // destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    if (!file) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "<missing " + path + ">";
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

bool fileExists(const std::string& path) {
    std::error_code ignored;
    // Looks at the link itself; following it would report a dangling one as absent.
    return fs::exists(fs::symlink_status(path, ignored));
}

bool wellFormedUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        // Past the end this gives 0, which is no continuation byte, so a sequence cut short fails
        // the checks below.
        const auto b = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
        const unsigned lead = b(0);
        // Stray continuation bytes, C0 and C1 (overlong forms only) and F5 upwards (past U+10FFFF)
        // get length 0.
        const std::size_t n = lead < 0x80                    ? 1
                              : lead >= 0xC2 && lead <= 0xDF ? 2
                              : lead >= 0xE0 && lead <= 0xEF ? 3
                              : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                             : 0;
        if (n == 0) return false;
        // The second byte's range is narrower after these leads.
        const unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        // ED A0 80 would be the surrogate U+D800: A0 is above 9F, so it is refused.
        const unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        if (n > 1 && (b(1) < low || b(1) > high)) return false;
        for (std::size_t k = 2; k < n; ++k)
            if ((b(k) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

std::vector<std::string> listDirectory(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
    // The iterator's order is unspecified, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> listingOrder(const std::string& path) {
    std::vector<std::string> names;
    DIR* listing = opendir(path.c_str());
    if (listing == nullptr) throw std::runtime_error("cannot list " + path);
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(listing);
    return names;
}

void copyFiles(const std::string& fromDirectory, const std::vector<std::string>& names, const std::string& directory) {
    fs::create_directories(directory);
    for (const std::string& name : names)
        fs::copy_file(fs::path(fromDirectory) / name, fs::path(directory) / name, fs::copy_options::overwrite_existing);
}

void copyTo(const std::string& from, const std::string& to) {
    fs::create_directories(fs::path(to).parent_path());
    // Without an overwrite option, unlike copyFiles, this throws when the target exists.
    fs::copy_file(from, to);
}

std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so "a" to "aa" turns "aba" into "aabaa" and
    // ends.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
