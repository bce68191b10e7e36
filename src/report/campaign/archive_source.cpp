// A campaign archive's members read as one stream into runs: logs, side
// files and tar hard links, in any order.
#include "archive_source.hpp"

#include <cstring>
#include <iostream>
#include <optional>
#include <unordered_map>

#include "archive.hpp"
#include "exhausted.hpp"
#include "parts.hpp"
#include "text.hpp"

namespace {

// An archive's log as read, named once every member's path is known.
struct ArchivedLog {
    std::string member;  // the path in the archive
    std::string relative;  // the path in the campaign
    Reading reading;
    std::vector<SidePath> sides;  // joined by their index into the side files
};

// An archive's side file as read.
struct ArchivedSide {
    std::string member;  // the path in the archive
    std::string text;
    std::string failure;  // why it could not be read to its end
};


std::string memberPath(std::string path) {
    while (path.starts_with("./")) path.erase(0, 2);
    return path;
}

// The logs and side files of one archive, member by member. A tar's hard
// link is a name for the bytes of an earlier member: a link that is the same
// kind of file as its target (a log, a side file) takes a copy of what the
// target's bytes gave, which is all a run's facts depend on; any other (a log
// named for the bytes of a side file, of a .csv or of a hidden file) is read
// from its target in a second pass over the archive, made only for such links.
class ArchiveContents {
public:
    ArchiveContents(ArchiveReader& archive, const Report& report) : archive_(archive), report_(report) {}

    std::vector<ArchivedLog> logs;
    std::vector<std::pair<std::string, SidePath>> sideKeys;  // by the member's directory and stem
    std::vector<ArchivedSide> sides;
    std::vector<std::string> members;  // the paths that are the campaign's files, links too
    std::string brokenMember;  // the member whose read ended where the archive broke off

    void member(const std::string& name, const BlockSource& block) {
        const std::string path = memberPath(name);
        const std::optional<Use> use = add(path);
        byPath_[path] = {ordinal_++, use};
        if (use) read(block, &*use, 1, path);
    }

    void link(const std::string& name, const std::string& target) {
        const std::string path = memberPath(name), to = memberPath(target);
        const std::optional<Use> use = add(path);
        const auto found = byPath_.find(to);
        // As in extracting the archive, a link names a member before it.
        if (found == byPath_.end()) {
            if (use) fail(*use, "hard link to a missing member " + to);
            return;
        }
        const Held held = found->second;
        byPath_[path] = held;  // a link to this name is a link to the same bytes
        if (!use) return;
        if (held.use && held.use->side == use->side) {
            if (use->side) {
                sides[use->index].text = sides[held.use->index].text;
                sides[use->index].failure = sides[held.use->index].failure;
            } else {
                logs[use->index].reading = logs[held.use->index].reading;
            }
            return;
        }
        linked_.emplace_back(held.ordinal, *use);
    }

    // The links left for a second pass, read from their targets in the archive at path.
    void readLinks(const std::string& path) {
        if (linked_.empty()) return;
        std::stable_sort(linked_.begin(), linked_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::size_t ordinal = 0, next = 0;
        std::vector<Use> uses;
        const auto onMember = [&](const std::string& name, const BlockSource& block) {
            uses.clear();
            for (; next < linked_.size() && linked_[next].first == ordinal; ++next)
                uses.push_back(linked_[next].second);
            ++ordinal;
            if (!uses.empty()) read(block, uses.data(), uses.size(), memberPath(name));
        };
        const std::string failure = archive_.forEachMember(path, onMember);
        // Only an archive that changed since the first pass ends before a target.
        for (; next < linked_.size(); ++next)
            fail(linked_[next].second, failure.empty() ? "the archive changed while it was read" : failure);
        linked_.clear();
    }

private:
    // What a member's bytes are read into: a log's reading or a side file's text.
    struct Use {
        bool side = false;
        std::size_t index = 0;  // into logs or sides
    };
    struct Held {
        std::size_t ordinal = 0;  // of the member that holds the bytes, among the archive's regular members
        std::optional<Use> use;
    };

    // A log or a side file for the path, where it is one of the campaign's.
    std::optional<Use> add(const std::string& path) {
        if (path.empty() || hiddenPath(path)) return std::nullopt;
        members.push_back(path);
        const std::size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (!logName(name)) return std::nullopt;
        std::string stem;
        if (const auto kind = sideFileOf(name, stem)) {
            sideKeys.push_back({(slash == std::string::npos ? "" : path.substr(0, slash)) + "/" + stem,
                                {*kind, path, sides.size()}});
            sides.push_back({path, "", ""});
            return Use{true, sides.size() - 1};
        }
        logs.push_back({path, path, {}, {}});
        return Use{false, logs.size() - 1};
    }

    // The member's lines into each of its uses.
    void read(const BlockSource& block, const Use* uses, std::size_t count, const std::string& path) {
        const auto onLine = [&](std::string_view line) {
            for (std::size_t i = 0; i < count; ++i) {
                if (!uses[i].side) {
                    readLine(line, logs[uses[i].index].reading);
                    continue;
                }
                std::string& text = sides[uses[i].index].text;
                text += line;
                text += '\n';
            }
        };
        // A side file keeps every line, and so does a member read as two logs.
        const auto wanted = [&]() -> const LineFilter* {
            return count == 1 && !uses[0].side ? linesWanted(logs[uses[0].index].reading) : nullptr;
        };
        const int failure = reader_.forEachLineChosen(block, onLine, wanted);
        for (std::size_t i = 0; i < count; ++i) {
            if (uses[i].side) continue;
            Reading& reading = logs[uses[i].index].reading;
            noteCutLines(reader_, reading);
            // The whole archive is held until its end: a model no formula checks goes at once.
            // Logs named alike are named by a folder (instanceLevel): which is known at the end.
            if (reading.model && !formulaChecksOnPath(logs[uses[i].index].member)) reading.model.reset();
        }
        if (failure == 0) return;
        const std::string why = archive_.memberError().empty() ? std::strerror(failure) : archive_.memberError();
        for (std::size_t i = 0; i < count; ++i) fail(uses[i], why);
        if (archive_.brokeOff()) brokenMember = path;
    }

    // Whether the log's file name, or a folder on its path, names an instance whose formula was found.
    bool formulaChecksOnPath(std::string_view member) const {
        if (formulaChecks(report_, instanceOf(member))) return true;
        for (std::size_t slash = member.rfind('/'); slash != std::string_view::npos && slash > 0;
             slash = member.rfind('/', slash - 1)) {
            member = member.substr(0, slash);
            if (formulaChecks(report_, std::string(instanceFolderName(fileNameOf(member))))) return true;
        }
        return false;
    }

    void fail(const Use& use, const std::string& why) {
        if (use.side)
            sides[use.index].failure = why;
        else
            logs[use.index].reading.end.readError = "read error: " + why;
    }

    ArchiveReader& archive_;
    const Report& report_;
    LogReader reader_;
    std::unordered_map<std::string, Held> byPath_;  // every regular member and link so far, the last of a path
    std::size_t ordinal_ = 0;
    std::vector<std::pair<std::size_t, Use>> linked_;  // by the ordinal of the member that holds the bytes
};

}  // namespace

// One archive campaign, read on this thread as one stream: logs and side
// files may come in any order, so runs are joined and sorted at the end.
// False, with error, when the archive cannot be opened or holds no member.
bool readArchive(const CampaignSource& source, Campaign& campaign, Report& report, std::ostream& err,
                 std::string& error) {
    ArchiveReader archive;
    ArchiveContents contents(archive, report);
    const std::string failure = archive.forEachMember(
        source.directory,
        [&](const std::string& member, const BlockSource& block) {
            try {
                contents.member(member, block);
            } catch (const std::bad_alloc&) {
                throw MemoryExhausted(source.directory + ":" + member);
            }
        },
        [&](const std::string& member, const std::string& target) { contents.link(member, target); });
    const std::vector<std::string>& members = contents.members;
    if (!failure.empty() && members.empty()) {
        error = "cannot read the campaign archive " + source.directory + ": " + failure;
        return false;
    }
    contents.readLinks(source.directory);
    // A member whose text broke off is an ERROR run; a break between members is named here.
    if (!failure.empty() && contents.brokenMember.empty()) {
        ++report.unreadable;
        err << "quorvex-report: cannot read " << terminalText(source.directory + ": " + failure) << '\n';
    }
    // A single folder at the top holding every member is the campaign's own folder.
    std::string top;
    if (const std::size_t slash = members.empty() ? std::string::npos : members.front().find('/'); slash != std::string::npos) {
        top = members.front().substr(0, slash + 1);
        for (const std::string& member : members)
            if (!member.starts_with(top)) {
                top.clear();
                break;
            }
    }
    std::vector<ArchivedLog>& logs = contents.logs;
    joinSides(contents.sideKeys, logs);  // by the members' own paths
    for (ArchivedLog& log : logs) log.relative.erase(0, top.size());
    std::sort(logs.begin(), logs.end(), [](const ArchivedLog& a, const ArchivedLog& b) { return a.relative < b.relative; });
    std::string archiveFile = source.directory;
    if (const std::size_t slash = archiveFile.rfind('/'); slash != std::string::npos) archiveFile.erase(0, slash + 1);
    const auto sideError = [&](const ArchivedSide& side) {
        return source.directory + ":" + side.member + ": " + side.failure;
    };
    std::vector<bool> sideJoined(contents.sides.size());
    const std::size_t level = instanceLevel(logs.size(), [&logs](std::size_t i) -> std::string_view { return logs[i].relative; });
    for (ArchivedLog& log : logs) {
        for (const SidePath& sidePath : log.sides) {
            const std::size_t index = sidePath.index;
            const ArchivedSide& side = contents.sides[index];
            sideJoined[index] = true;
            // A wrapper's verdict that cannot be read leaves the run unjudged, as in a folder.
            if (!side.failure.empty() && log.reading.end.readError.empty())
                log.reading.end.readError = "read error: " + sideError(side);
            beginSideFile(sidePath.kind, log.reading);
            for (std::size_t start = 0; start < side.text.size();) {
                const std::size_t end = side.text.find('\n', start);
                readSideLine(std::string_view(side.text).substr(start, end - start), sidePath.kind, log.reading);
                start = end + 1;
            }
        }
        Run run;
        placeRun(log.relative, run, level);
        run.log = archiveFile + ":" + log.member;
        finishReading(log.reading, run);
        const std::string unreadable =
            run.end.readError.empty() ? std::string()
                                      : source.directory + ":" + log.member + ": " +
                                            std::string(run.end.readError.view().substr(run.end.readError.view().find(": ") + 2));
        addRun(report, campaign, std::move(run), unreadable, err);
    }
    for (std::size_t index = 0; index < contents.sides.size(); ++index)
        if (!contents.sides[index].failure.empty() && !sideJoined[index]) {
            ++report.unreadable;
            err << "quorvex-report: cannot read " << terminalText(sideError(contents.sides[index])) << '\n';
        }
    return true;
}
