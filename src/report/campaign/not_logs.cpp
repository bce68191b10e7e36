// The report folder's marker, and the folders a campaign's walk leaves out.
#include "not_logs.hpp"

#include <sys/stat.h>

#include <fstream>

#ifndef QUORVEX_VERSION
#define QUORVEX_VERSION "dev"
#endif

const char* const reportMarker = ".quorvex-report";

namespace {

// Distinctive enough that no file of another program, named alike, passes for it.
const std::string markerHead = "This folder is a report written by quorvex-report";

bool regularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// At most size bytes of the file: its first ones, or its last when fromEnd.
std::string fileBytes(const std::string& path, std::size_t size, bool fromEnd) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    if (fromEnd) {
        in.seekg(0, std::ios::end);
        const std::streamoff length = in.tellg();
        in.seekg(length > static_cast<std::streamoff>(size) ? length - static_cast<std::streamoff>(size) : 0);
    }
    std::string text(size, '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

}  // namespace

std::string reportMarkerText() {
    return markerHead + " " QUORVEX_VERSION ".\nA run writing to it replaces it as a whole: keep nothing else here.\n";
}

bool isReportFolder(const std::string& dir) {
    const std::string base = dir + "/";
    const std::string marker = base + reportMarker;
    if (regularFile(marker) && fileBytes(marker, markerHead.size(), false) == markerHead) return true;
    if (!regularFile(base + "runs.csv") || !regularFile(base + "summary.csv") || !regularFile(base + "index.html"))
        return false;
    // The footer closes the page.
    return fileBytes(base + "index.html", 4096, true).find("<footer>Made by quorvex-report ") != std::string::npos;
}

NotLogs::NotLogs(const std::string& output) {
    struct stat info;
    if (!output.empty() && stat(output.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        outputExists_ = true;
        device_ = info.st_dev;
        inode_ = info.st_ino;
    }
}

bool NotLogs::isOutput(const struct stat& info) const {
    return outputExists_ && info.st_dev == device_ && info.st_ino == inode_;
}

const char* NotLogs::campaignReason(const std::string& directory) const {
    struct stat info;
    if (stat(directory.c_str(), &info) != 0) return nullptr;  // its listing says why
    if (isOutput(info)) return "the output folder";
    if (isReportFolder(directory)) return "a report of quorvex-report";
    return nullptr;
}

bool NotLogs::entry(const std::string& path, const struct stat& info) const {
    return S_ISDIR(info.st_mode) && (isOutput(info) || isReportFolder(path));
}
