// What the campaign sources share: where a log's run sits in its campaign,
// how side files join their logs, and the run's facts taken from the reader.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "campaign.hpp"
#include "formats.hpp"
#include "logreader.hpp"
#include "report.hpp"

std::string_view directoryOf(std::string_view relative);
std::string_view fileNameOf(std::string_view relative);
// The instance a log's path names, by its file name.
std::string instanceOf(std::string_view relative);
// A run's instance, from its log's file name, and its family, the top folder
// of the log's path in the campaign (none for a log at the top). At a level
// above 0 (instanceLevel), the instance is that folder's and the family the
// top folder above it.
void placeRun(std::string_view relative, Run& run, std::size_t level = 0);
// A model costs memory until its formula is read: worth keeping only for an
// instance whose formula was found, when formulas are checked.
bool formulaChecks(const Report& report, const std::string& instance);

// A line longer than the reader keeps was cut: the run's reason will say so.
// And whether the log ends inside a line, as output left unwritten does.
inline void noteCutLines(const LogReader& reader, Reading& reading) {
    if (reader.cutLines() > 0) reading.end.lineCut = true;
    if (reader.endedInsideLine()) reading.end.endedInsideLine = true;
}

// Each side file joins every log of its directory and stem, var and watcher first
// (name order) so that a report's lines never depend on the listing.
template <typename RelativeOf, typename Join>
void joinSidesBy(std::vector<std::pair<std::string, SidePath>>& sides, std::size_t count, const RelativeOf& relativeOf,
                 const Join& join) {
    if (sides.empty()) return;
    std::sort(sides.begin(), sides.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second.path != b.second.path ? a.second.path < b.second.path : a.second.index < b.second.index;
    });
    std::string key;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view relative = relativeOf(i);
        key = directoryOf(relative);
        key += '/';
        key += logStem(fileNameOf(relative));
        auto at = std::lower_bound(sides.begin(), sides.end(), key, [](const auto& side, const std::string& k) { return side.first < k; });
        for (; at != sides.end() && at->first == key; ++at) join(i, at->second);
    }
}

template <typename Entry>
void joinSides(std::vector<std::pair<std::string, SidePath>>& sides, std::vector<Entry>& entries) {
    joinSidesBy(sides, entries.size(), [&](std::size_t i) -> std::string_view { return entries[i].relative; },
                [&](std::size_t i, const SidePath& side) { entries[i].sides.push_back(side); });
}

// Adds a run read from a log to its campaign, for folders and archives alike:
// a run that could not be read is counted and named on err (message: what
// follows "cannot read "), and a model no formula will check is dropped.
void addRun(Report& report, Campaign& campaign, Run&& run, const std::string& unreadable, std::ostream& err);
// The same for a run already in its place in the campaign's runs.
void admitRun(Report& report, Run& run, const std::string& unreadable, std::ostream& err);
