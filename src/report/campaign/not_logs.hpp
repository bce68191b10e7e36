// What a campaign's walk never reads as logs: the output folder and folders
// holding a report, told by the marker a report folder carries.
#pragma once

#include <sys/stat.h>

#include <string>

// The file that marks a folder as a report of this program, and what it holds.
extern const char* const reportMarker;
std::string reportMarkerText();

// True when dir holds a report made by this program: its marker, or, for a
// report made before the marker, an index.html signed "Made by quorvex-report"
// beside runs.csv and summary.csv.
bool isReportFolder(const std::string& dir);

// What a campaign's listing never reads as logs: the output folder, however
// it is named (device and inode), and folders holding a report.
class NotLogs {
public:
    explicit NotLogs(const std::string& output);
    // Why the campaign directory contributes no logs, or nullptr when it may.
    const char* campaignReason(const std::string& directory) const;
    // True for an entry that is the output folder or a report folder; info is its stat.
    bool entry(const std::string& path, const struct stat& info) const;

private:
    bool isOutput(const struct stat& info) const;
    bool outputExists_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};
