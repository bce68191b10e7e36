// The report's folder: what may stand where it goes, the temporary folder
// beside it that a run fills, the swap that replaces an earlier report as a
// whole, and the stop signals, which remove the temporary folder instead.
#pragma once

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

#include "not_logs.hpp"

enum class FolderStatus { Ready, Refused, Failed };

// The run's temporary folder, beside the output (same parent, a hidden name),
// and its swap into the output's place.
class ReportFolder {
public:
    ReportFolder() = default;
    ~ReportFolder();  // removes the temporary folder unless committed
    ReportFolder(const ReportFolder&) = delete;
    ReportFolder& operator=(const ReportFolder&) = delete;

    // Before anything is read. Refused, with the message in error, when the
    // output is a folder that is neither empty nor a report; Failed when it
    // is not a folder or the temporary folder cannot be made. Ready: the
    // temporary folder exists, holds the marker, and is removed on a stop
    // signal; temporary folders of killed runs beside it are gone.
    FolderStatus prepare(const std::string& output, std::string& error);
    const std::string& temporary() const { return temporary_; }
    // After prepare, before anything is read: Refused, with the message in
    // error, when one of inputs (files or folders the run reads) lies in the
    // folder that the report replaces, which would delete it.
    FolderStatus refuseInputsInside(const std::vector<std::string>& inputs, std::string& error) const;
    // The temporary folder becomes the output; the earlier report, if any, is
    // removed. Refused when the output was changed into a folder that may not
    // be replaced meanwhile.
    FolderStatus commit(std::string& error);

private:
    std::string given_;      // the output as the user named it, for messages
    std::string target_;     // its absolute path
    std::string temporary_;  // empty until prepared
    bool committed_ = false;
};

// Held while a file of the temporary folder is written: a stop waits for the
// file, and once the stop holds it nothing more is written.
std::unique_lock<std::mutex> holdFolder();

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread, and so in every
// thread started after, and starts the one thread that takes them: it removes
// the temporary folder, says so, and ends the process with 128 + the signal.
// Call first in main, before any thread exists.
void stopOnSignals();
// What a stop signal also does before the process ends (at most one such
// function): the proof checks' process groups, which no terminal's signal reaches.
void onStop(void (*also)());
