// The wrappers' files beside a log: which file names them, and how their
// lines reach the run's reading.
#include "formats.hpp"
#include "naming.hpp"
#include "wrappers.hpp"

namespace {

// A proof checker's output beside the log, whoever wrote it (the user, or --check-proofs).
constexpr SideSuffix checkSuffixes[] = {{".check.txt", SideFile::Check}, {".check", SideFile::Check}};

}  // namespace

void beginSideFile(SideFile kind, Reading& reading) {
    if (kind == SideFile::Check) reading.proof.take("");
}

void readSideLine(std::string_view line, SideFile kind, Reading& reading) {
    if (kind == SideFile::Check) {
        reading.proof.take(line);  // its carriage returns too: drat-trim's verdict follows one
        return;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (const WrapperEntry* entry : wrapperRegistry())
        for (const SideSuffix& side : entry->sideFiles)
            if (side.kind == kind) {
                entry->sideLine(line, kind, reading);
                return;
            }
}

std::string logStem(std::string_view name) {
    name = withoutCompression(name);
    // ".solver": runsolver's "-o runsolver.solver -w runsolver.watcher" beside it.
    for (const std::string_view suffix : {".txt", ".log", ".out", ".solver"})
        if (name.size() > suffix.size() && name.ends_with(suffix)) return std::string(name.substr(0, name.size() - suffix.size()));
    return std::string(name);
}

std::optional<SideFile> sideFileOf(std::string_view name, std::string& stem) {
    name = withoutCompression(name);
    for (const auto& [suffix, kind] : checkSuffixes)
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            stem = std::string(name.substr(0, name.size() - suffix.size()));
            return kind;
        }
    for (const WrapperEntry* entry : wrapperRegistry())
        for (const auto& [suffix, kind] : entry->sideFiles)
            if (name.size() > suffix.size() && name.ends_with(suffix)) {
                stem = std::string(name.substr(0, name.size() - suffix.size()));
                return kind;
            }
    return std::nullopt;
}
