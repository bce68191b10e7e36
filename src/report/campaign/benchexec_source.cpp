// Reading a BenchExec result file, plain or compressed, in one streaming pass
// through the XML reader: the root's benchmark, tool and time limit, then
// each <run> and its <column>s. Facts only, as the log readers record them:
// BenchExec's verdicts are a wrapper's, judged by scoring/rules.cpp.
#include "benchexec_source.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "archive.hpp"
#include "csv.hpp"
#include "naming.hpp"
#include "text.hpp"
#include "xml_reader.hpp"

namespace {

// Turns a result file into one campaign through callbacks: readBenchExec wires a ResultHandler to
// an XmlReader, feedFile pushes the bytes block by block, and the handler fills the campaign as
// tags open and close. The root's tool and limit are kept in the handler and copied into each run,
// which works because the root opens before its children. Values that don't parse become entries
// in a shared list of skipped items and don't stop the read; an unreadable file or a parse failure
// does.
constexpr double bytesPerMb = 1024.0 * 1024.0;  // as runexec's memory, BenchExec's own runner

// "1.234s", "10 s", "900": a number, then the unit given, if any.
std::optional<double> valueIn(std::string_view text, std::string_view unit) {
    text = trimmed(text);
    if (text.ends_with(unit)) text = trimmed(text.substr(0, text.size() - unit.size()));
    double value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text, so with unit "B" a value of "12MB" leaves "12M" and is
    // refused rather than read as 12. The finite check is needed because from_chars also accepts
    // "inf" and "nan".
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

// The instance a run's task names, as a log of it would be named: the file
// name less its folders, compression and ".cnf".
std::string instanceOfTask(std::string_view task) {
    if (const std::size_t slash = task.rfind('/'); slash != std::string_view::npos) task.remove_prefix(slash + 1);
    if (const std::optional<std::string_view> stem = formulaStem(task)) return std::string(*stem);
    return std::string(withoutCompression(task));
}

// What one <run> says, until its end tag.
struct PendingRun {
    std::string name, status, cputime, walltime, memory;
    // Tells a missing status column from an empty one: only the missing one is warned about,
    // though neither gives an answer.
    bool hasStatus = false;
    // Where the run's start tag was seen, so that warnings made at its end tag still point to its
    // beginning.
    long long line = 0;
};

// The pointers are borrowed and must all be set before the first feed. The reader takes the
// handler in its constructor, so the handler can only learn of the reader afterwards.
struct ResultHandler : XmlReader::Handler {
    XmlReader* reader = nullptr;
    const std::string* path = nullptr;
    Campaign* campaign = nullptr;
    std::vector<std::string>* skipped = nullptr;
    SharedText solver;
    OptionalDouble limit;
    std::optional<PendingRun> run;
    std::size_t runs = 0;

    std::string where(long long line) const { return *path + ":" + std::to_string(line); }

    bool start(std::string_view name, const std::vector<XmlReader::Attribute>& attributes, std::size_t depth) override {
        // A missing attribute and an empty one look the same to the callers: both give an empty
        // view.
        const auto attribute = [&](std::string_view wanted) -> std::string_view {
            for (const XmlReader::Attribute& a : attributes)
                if (a.name == wanted) return a.value;
            return {};
        };
        if (depth == 1) {
            if (name != "result")
                return reader->fail("not a BenchExec result: its root element is <" + std::string(name.substr(0, 40)) +
                                    ">, not <result>");
            // Replaces the label readBenchExec took from the file name; with neither attribute
            // that one stays.
            std::string_view label = attribute("name");
            if (label.empty()) label = attribute("benchmarkname");
            if (!label.empty()) campaign->label = std::string(label);
            std::string tool(trimmed(attribute("tool")));
            // Tool "abc" with version "1.2" gives "abc 1.2"; without a tool the version stands
            // alone, with no leading space.
            if (const std::string_view version = trimmed(attribute("version")); !version.empty())
                tool += (tool.empty() ? "" : " ") + std::string(version);
            solver = SharedText(std::string(tool));
            // A missing limit is passed over silently; only one that is given and can't be read is
            // warned about.
            if (const std::string_view given = attribute("timelimit"); !given.empty()) {
                if (const std::optional<double> seconds = valueIn(given, "s"))
                    limit = *seconds;
                else
                    skipped->push_back(where(reader->currentLine()) + ": timelimit '" + std::string(given.substr(0, 40)) +
                                       "' is not a number of seconds; no limit is taken from it");
            }
            return true;
        }
        // Only a run directly under the root counts.
        if (depth == 2 && name == "run") {
            run.emplace();
            run->name = attribute("name");
            run->line = reader->currentLine();
            return true;
        }
        // A column directly under the root has depth 2 and is passed over, as is one inside a
        // depth 2 element other than a run, since run is empty there.
        if (depth == 3 && run && name == "column") {
            const std::string_view title = attribute("title"), value = attribute("value");
            if (title == "status") {
                run->status = value;
                run->hasStatus = true;
            } else if (title == "cputime") {
                run->cputime = value;
            } else if (title == "walltime") {
                run->walltime = value;
            } else if (title == "memUsage" || (title == "memory" && run->memory.empty())) {
                run->memory = value;  // memUsage before 2.0, memory ("123B") since
            }
        }
        return true;
    }

    bool end(std::string_view name, std::size_t depth) override {
        if (depth != 2 || name != "run" || !run) return true;
        // Moved out and reset before anything else, so that every way out of this method leaves no
        // run open.
        PendingRun pending = std::move(*run);
        run.reset();
        // Counted before the name is checked, so a file holding only nameless runs is not also
        // reported as having no run.
        ++runs;
        if (trimmed(pending.name).empty()) {
            skipped->push_back(where(pending.line) + ": a run without a name; left out");
            return true;
        }
        Run& into = campaign->runs.emplace_back();
        into.instance = instanceOfTask(trimmed(pending.name));
        into.solver = solver;
        into.printedLimit = limit;
        // An empty text leaves the slot unset without a warning; a bad one leaves it unset with
        // one, quoting at most 40 characters.
        const auto seconds = [&](const std::string& text, const char* column, OptionalDouble& slot) {
            if (text.empty()) return;
            if (const std::optional<double> value = valueIn(text, "s"))
                slot = *value;
            else
                skipped->push_back(where(pending.line) + ": " + column + " '" + std::string(text.substr(0, 40)) +
                                   "' is not a number of seconds; left empty");
        };
        seconds(pending.cputime, "cputime", into.time);
        seconds(pending.walltime, "walltime", into.wall);
        if (!pending.memory.empty()) {
            if (const std::optional<double> bytes = valueIn(pending.memory, "B"))
                into.memoryMb = *bytes / bytesPerMb;
            else
                skipped->push_back(where(pending.line) + ": memory '" + std::string(pending.memory.substr(0, 40)) +
                                   "' is not a number of bytes; left empty");
        }
        if (!pending.hasStatus) skipped->push_back(where(pending.line) + ": a run without a status column; it has no answer");
        benchexecStatus(pending.status, into.end);
        return true;
    }
};

// The file's bytes to the reader, through libarchive when compressed.
bool feedFile(const std::string& path, XmlReader& reader, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    bool fed = true;
    if (compressedFile(fd)) {
        Decompressor decompressor;
        if (!decompressor.open(fd)) {
            error = "cannot read " + path + ": " + decompressor.error();
            close(fd);
            return false;
        }
        const BlockSource source = decompressor.source();
        for (;;) {
            const char* block = nullptr;
            const ssize_t got = source.lend(source.context, &block);
            // A negative count is a failure and zero the end. When the decompressor has no message
            // of its own, the text for EIO stands in.
            if (got < 0) {
                error = "cannot read " + path + ": " +
                        (decompressor.error().empty() ? std::string(std::strerror(EIO)) : decompressor.error());
                close(fd);
                return false;
            }
            if (got == 0) break;
            // A refused block ends the loop with fed false; the reader's own message is then
            // reported below, after the close.
            if (!(fed = reader.feed(std::string_view(block, static_cast<std::size_t>(got))))) break;
        }
    } else {
        std::vector<char> buffer(256 << 10);
        for (;;) {
            const ssize_t got = read(fd, buffer.data(), buffer.size());
            // A read interrupted by a signal is tried again rather than taken as a failure.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                error = "cannot read " + path + ": " + std::strerror(errno);
                close(fd);
                return false;
            }
            if (got == 0) break;
            if (!(fed = reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got))))) break;
        }
    }
    close(fd);
    // finish is called only when every block was accepted, so an earlier parse error is the one
    // reported.
    if (fed && reader.finish()) return true;
    error = path + ":" + std::to_string(reader.line()) + ": " + reader.error();
    return false;
}

}  // namespace

bool benchexecName(std::string_view path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken.
    // "runs/x.xml.bz2" is tested as "x.xml"; a bare ".xml" is refused by the size check.
    const std::string_view plain = withoutCompression(path.substr(path.rfind('/') + 1));
    return plain.size() > 4 && plain.ends_with(".xml");
}

void benchexecStatus(std::string_view given, RunEnd& end) {
    const std::string_view status = trimmed(given);
    if (status.empty()) return;
    // Comparisons use the lowered copy, while a failure message quotes the status in its own case.
    const std::string low = lowered(status);
    // BenchExec's statuses: a tool's answer in lower case ("true", "false(unreach-call)", "sat"),
    // its own verdicts and errors in capitals ("TIMEOUT", "OUT OF MEMORY", "ERROR (1)").
    if (low == "sat" || low == "true") {
        end.answer = Status::Sat;
    } else if (low == "unsat" || low == "false" || low.starts_with("false(")) {
        end.answer = Status::Unsat;
    } else if (low == "unknown" || low == "done") {
        end.answer = Status::Unknown;
    } else if (low.starts_with("timeout")) {
        end.wrapperLimit = Status::Timeout;  // "TIMEOUT (true)": an answer too late is none
        end.wrapper = "BenchExec";
    } else if (low.starts_with("out of memory") || low.starts_with("out of java memory")) {
        end.wrapperLimit = Status::Memout;
        end.wrapper = "BenchExec";
    } else {
        // Whatever matched nothing above lands here: "ERROR (1)" becomes "BenchExec: ERROR (1)",
        // with the status cut to 200 characters.
        end.wrapperFailure = "BenchExec: " + std::string(status.substr(0, 200));
    }
}

bool readBenchExec(const CampaignSource& source, std::vector<Campaign>& campaigns, std::vector<std::string>& warnings,
                   std::string& error) {
    const std::string& path = source.directory;
    Campaign campaign;
    campaign.kind = CampaignKind::Table;
    campaign.directory = std::string(path);
    // A result without a benchmark name is named by its file.
    std::string_view file = withoutCompression(std::string_view(path).substr(path.rfind('/') + 1));
    if (file.size() > 4 && file.ends_with(".xml")) file.remove_suffix(4);
    campaign.label = std::string(file);
    std::vector<std::string> skipped;
    ResultHandler handler;
    XmlReader reader(handler);
    handler.reader = &reader;
    handler.path = &path;
    handler.campaign = &campaign;
    handler.skipped = &skipped;
    // On failure the function leaves here before campaigns or warnings are touched, so the caller
    // gets no partial campaign.
    if (!feedFile(path, reader, error)) return false;
    // Only a warning: the campaign is still added, with no runs.
    if (handler.runs == 0) skipped.push_back(path + ": no run in the result file");
    for (std::string& warning : fewNamed(std::move(skipped), "run or value of a result file", "runs or values of a result file", path.c_str()))
        warnings.push_back(std::move(warning));
    // In instance order, as a campaign folder's logs.
    std::stable_sort(campaign.runs.begin(), campaign.runs.end(),
                     [](const Run& a, const Run& b) { return a.instance < b.instance; });
    campaigns.push_back(std::move(campaign));
    return true;
}
