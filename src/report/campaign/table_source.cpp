// Reading results tables into campaigns: an earlier runs.csv parsed in pieces
// on the pipeline's workers and folded in file order; a wide table row by row.
#include "table_source.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "benchexec_source.hpp"
#include "csv.hpp"
#include "naming.hpp"
#include "parts.hpp"
#include "pipeline.hpp"
#include "table_file.hpp"
#include "text.hpp"
#include "verdicts.hpp"

namespace {

// Only the header's side is lowered, so name must be given in lower case. The first match wins,
// and -1 means that the column is absent.
int columnOf(const std::vector<std::string>& header, std::string_view name) {
    for (std::size_t c = 0; c < header.size(); ++c)
        if (lowered(header[c]) == name) return static_cast<int>(c);
    return -1;
}

// The columns that make a runs.csv, wherever they stand: a report may be older or newer than this one.
constexpr const char* runsColumns[] = {"campaign", "instance", "solver", "status"};

// The names of runsColumns the header lacks.
std::vector<std::string> runsLacks(const std::vector<std::string>& header) {
    std::vector<std::string> lacks;
    for (const char* name : runsColumns)
        if (columnOf(header, name) < 0) lacks.emplace_back(name);
    return lacks;
}

// "status", "solver or status", "instance, solver or status".
std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k)
        text += (k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + names[k];
    return text;
}

std::string fileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A whole cell as a finite number; none for anything more or less.
std::optional<double> cellNumber(std::string_view cell) {
    double value = 0;
    const auto [end, failure] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (failure != std::errc() || end != cell.data() + cell.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Compares with the names statusName gives, case included, so the two cannot drift apart. A status
// missing from this list would have its rows left out of a runs.csv.
std::optional<Status> statusNamed(std::string_view name) {
    for (const Status status : {Status::Sat, Status::Unsat, Status::Unknown, Status::Timeout, Status::Memout,
                                Status::Error, Status::Solved})
        if (name == statusName(status)) return status;
    return std::nullopt;
}

// The answer a result cell gives: sat, unsat; none for unknown, empty or another word.
std::optional<Status> resultAnswer(std::string_view cell, bool& known) {
    // The order of the tests matters for known: it is set to false only for a word that is neither
    // an answer, nor empty, nor "unknown", so that the caller can warn about it.
    const std::string value = lowered(cell);
    known = true;
    if (value == "sat" || value == "satisfiable" || value == "10") return Status::Sat;
    if (value == "unsat" || value == "unsatisfiable" || value == "20") return Status::Unsat;
    known = value.empty() || value == "unknown";
    return std::nullopt;
}

// ---- an earlier report's runs.csv ----

// The columns of runs.csv, found by name: a report may be older or newer than this one.
struct RunsColumns {
    int campaign = -1, instance = -1, solver = -1, status = -1, time = -1, wall = -1, memory = -1, conflicts = -1,
        decisions = -1, propagations = -1, log = -1, reason = -1, model = -1, check = -1, family = -1, rule = -1,
        proof = -1;
    // The facts of a run's end, after the rule (a report that writes them all).
    int signal = -1, exitStatus = -1, wrapperVerdict = -1, limit = -1, ended = -1;
    bool facts = false;
    explicit RunsColumns(const std::vector<std::string>& header) {
        const std::pair<int*, const char*> names[] = {
            {&campaign, "campaign"}, {&instance, "instance"}, {&solver, "solver"},   {&status, "status"},
            {&time, "time_s"},       {&wall, "wall_s"},       {&memory, "memory_mb"}, {&conflicts, "conflicts"},
            {&decisions, "decisions"}, {&propagations, "propagations"}, {&log, "log"}, {&reason, "reason"},
            {&model, "model"},       {&check, "check"},       {&family, "family"},
            {&rule, "rule"},         {&signal, "signal"},     {&exitStatus, "exit_status"},
            {&wrapperVerdict, "wrapper_verdict"}, {&limit, "limit_s"}, {&ended, "ended"}, {&proof, "proof"}};
        for (const auto& [slot, name] : names) *slot = columnOf(header, name);
        facts = rule >= 0 && signal >= 0 && exitStatus >= 0 && wrapperVerdict >= 0 && limit >= 0 && ended >= 0;
    }
};

// The cells of a run's end, as runs.csv's column list writes them
// (output/runs_columns.cpp); a cell that is none of these is left empty,
// with a warning.
template <typename Cell, typename Where>
void readFactsInto(Run& run, const RunsColumns& columns, const Cell& cell, const Where& where,
                   std::vector<std::string>& warnings) {
    RunEnd& end = run.end;
    end.written = true;
    const auto unlike = [&](std::string_view text, const char* what) {
        warnings.push_back(where() + ": '" + std::string(text) + "' is not " + what + "; left empty");
    };
    const auto integer = [&](std::string_view text, int low, int high) -> std::optional<int> {
        int value = 0;
        const auto [stop, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (failure != std::errc() || stop != text.data() + text.size() || value < low || value > high) return std::nullopt;
        return value;
    };
    if (const std::string_view text = cell(columns.signal); !text.empty()) {
        if (const std::optional<int> value = integer(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
            end.signal = *value;
        else
            unlike(text, "a signal");
    }
    if (const std::string_view text = cell(columns.exitStatus); !text.empty()) {
        if (const std::optional<int> value = integer(text, 0, 255))
            end.exitStatus = static_cast<unsigned char>(*value);
        else
            unlike(text, "an exit status");
    }
    if (const std::string_view text = cell(columns.wrapperVerdict); !text.empty()) {
        // WRAPPER:TIMEOUT or WRAPPER:MEMOUT; runlim's is the end's unnamed wrapper.
        const std::size_t colon = text.rfind(':');
        const std::optional<Status> status =
            colon == std::string_view::npos || colon == 0 ? std::nullopt : statusNamed(text.substr(colon + 1));
        if (status == Status::Timeout || status == Status::Memout) {
            end.wrapperLimit = *status;
            if (const std::string_view name = text.substr(0, colon); name != "runlim") end.wrapper = name;
        } else {
            unlike(text, "a wrapper's verdict");
        }
    }
    if (const std::string_view text = cell(columns.limit); !text.empty()) {
        if (const std::optional<double> value = cellNumber(text); value && *value > 0)
            run.printedLimit = *value;
        else
            unlike(text, "a limit");
    }
    std::string_view words = cell(columns.ended);
    while (!words.empty()) {
        const std::size_t blank = words.find(' ');
        const std::string_view word = words.substr(0, blank);
        words = blank == std::string_view::npos ? std::string_view() : words.substr(blank + 1);
        if (word == "no-answer-line") {
            end.recognised = true;
        } else if (word == "answered-unknown" || word == "answered-indeterminate") {
            end.answer = Status::Unknown;
            end.indeterminate = word == "answered-indeterminate";
        } else if (word == "line-cut") {
            end.lineCut = true;
        } else if (!word.empty()) {
            unlike(word, "how a log ends");
        }
    }
}

// A piece of runs.csv, whole records only, parsed on a worker.
struct RunsPiece {
    std::string_view text;
    long long firstLine = 0;  // the record number of its first record, for warnings
    const RunsColumns* columns = nullptr;
    const std::string* path = nullptr;
    std::vector<Run> runs;
    std::vector<std::uint32_t> labelOf;  // per run, into labels
    std::vector<std::pair<std::size_t, std::string>> leftOut;  // runs whose instance the report left out, and why
    std::vector<std::string> labels;
    std::vector<std::string> warnings;

    void run(std::vector<std::string>& fields) {
        std::map<std::string, std::uint32_t, std::less<>> known;
        // Solvers, reasons and families repeat: each is made shared once a piece, not once a row.
        std::map<std::string, SharedText, std::less<>> shared;
        const auto sharedText = [&shared](std::string_view text) -> SharedText {
            if (text.empty()) return {};
            auto at = shared.find(text);
            if (at == shared.end()) at = shared.emplace(std::string(text), SharedText(text)).first;
            return at->second;
        };
        std::size_t at = 0;
        long long record = firstLine;
        const auto cell = [&](int column) -> std::string_view {
            return column >= 0 && static_cast<std::size_t>(column) < fields.size() ? std::string_view(fields[static_cast<std::size_t>(column)]) : std::string_view();
        };
        bool unclosed = false;
        while (csvRecord(text, at, fields, &unclosed)) {
            ++record;
            // The report shows names that are not UTF-8 with escapes: read back, they are their bytes again.
            for (std::string& field : fields)
                if (field.find("\\x") != std::string::npos) field = bytesOfShown(field);
            const auto where = [&] { return *path + ":" + std::to_string(record); };
            if (unclosed) {
                // A file cut short: the row's last cell runs to its end.
                warnings.push_back(where() + ": a quoted cell is not closed before the end of the file; the row is left out");
                continue;
            }
            const std::optional<Status> status = statusNamed(cell(columns->status));
            if (!status || cell(columns->instance).empty()) {
                warnings.push_back(where() + (status ? ": no instance" : ": no status the report writes") +
                                   "; the row is left out");
                continue;
            }
            Run& run = runs.emplace_back();
            run.instance = cell(columns->instance);
            run.solver = sharedText(cell(columns->solver));
            run.status = *status;
            const auto decimal = [&](int column, OptionalDouble& slot) {
                const std::string_view text = cell(column);
                if (text.empty()) return;
                if (const std::optional<double> value = cellNumber(text); value && *value >= 0)
                    slot = *value;
                else
                    warnings.push_back(where() + ": '" + std::string(text) + "' is not a number; left empty");
            };
            const auto whole = [&](int column, OptionalCount& slot) {
                const std::string_view text = cell(column);
                if (text.empty()) return;
                long long value = 0;
                const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
                if (failure == std::errc() && end == text.data() + text.size() && value >= 0)
                    slot = value;
                else
                    warnings.push_back(where() + ": '" + std::string(text) + "' is not a count; left empty");
            };
            decimal(columns->time, run.time);
            decimal(columns->wall, run.wall);
            decimal(columns->memory, run.memoryMb);
            whole(columns->conflicts, run.conflicts);
            whole(columns->decisions, run.decisions);
            whole(columns->propagations, run.propagations);
            run.log = cell(columns->log);
            run.reason = sharedText(cell(columns->reason));
            run.modelCheck = cell(columns->model);
            const std::string_view check = cell(columns->check);
            run.check = check == "ok" ? Run::Check::Ok : check == "wrong" ? Run::Check::Wrong : Run::Check::None;
            // Left out of every score by the report that wrote it: it stays out (exclusion.cpp).
            if (constexpr std::string_view excluded = "excluded: "; check.starts_with(excluded) && check.size() > excluded.size())
                leftOut.emplace_back(runs.size() - 1, std::string(check.substr(excluded.size())));
            // What the proof checker said, from the proof cell and the reason that names its line.
            run.proof = proofFactWritten(cell(columns->proof), cell(columns->reason));
            // A report without the family column had its families from the logs' folders.
            if (columns->family >= 0) {
                run.family = sharedText(cell(columns->family));
            } else if (const std::size_t top = run.log.view().find('/'); top != std::string_view::npos) {
                run.family = sharedText(std::string_view(run.log).substr(0, top));
            }
            // The rule that judged it, where the report wrote one: reading it again starts from it, not from the reason.
            if (const std::optional<Rule> rule = ruleNamed(cell(columns->rule))) run.rule = *rule;
            if (columns->facts) readFactsInto(run, *columns, cell, where, warnings);
            const std::string_view label = cell(columns->campaign);
            auto found = known.find(label);
            if (found == known.end()) {
                found = known.emplace(std::string(label), static_cast<std::uint32_t>(labels.size())).first;
                labels.emplace_back(label);
            }
            labelOf.push_back(found->second);
        }
    }
};

}  // namespace

std::vector<std::size_t> runsPieceEnds(std::string_view text, std::size_t at, std::size_t size) {
    std::vector<std::size_t> ends;
    const char* const data = text.data();
    const std::size_t n = text.size();
    const auto find = [&](char c, std::size_t from, std::size_t to) {
        const void* found = from < to ? std::memchr(data + from, c, to - from) : nullptr;
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : to;
    };
    std::size_t next = at + size;
    while (at < n) {
        const std::size_t quote = find('"', at, n);
        // Unquoted up to the quote: a piece may end at the first line break past its size.
        for (std::size_t from = std::max(at, next - 1); from < quote;) {
            const std::size_t line = find('\n', from, quote);
            if (line == quote) break;
            ends.push_back(line + 1);
            next = line + 1 + size;
            from = std::max(line + 1, next - 1);
        }
        if (quote == n) break;
        // A doubled quote inside a quoted cell closes and opens again: the same.
        at = find('"', quote + 1, n) + 1;
    }
    if (ends.empty() || ends.back() < n) ends.push_back(n);
    return ends;
}

namespace {

// One runs.csv being read: its text, its columns, and its campaigns by label.
struct RunsFile {
    const CampaignSource* source = nullptr;
    // Holds the bytes that the pieces view, so it must not change once the first piece has been
    // submitted.
    std::string content;
    std::optional<RunsColumns> columns;
    // Maps a label to its index in this file's campaigns. Only the fold uses it, never a worker.
    std::map<std::string, std::size_t> byLabel;
    std::vector<std::string> skipped;
};

// ---- a wide results table ----

// The instance a row keyed by hash is named: the metadata's file name less its compression and ".cnf", else the hash.
std::string nameOfHash(const std::string& hash, const Metadata* metadata) {
    if (!metadata) return hash;
    const auto row = metadata->byHash.find(hash);
    if (row == metadata->byHash.end() || row->second.filename.empty()) return hash;
    // The metadata's name may carry folders: "d/x.cnf.xz" becomes "x", and a name without ".cnf",
    // such as "y.txt.gz", becomes "y.txt".
    const std::string file = fileName(row->second.filename);
    if (const std::optional<std::string_view> stem = formulaStem(file)) return std::string(*stem);
    return std::string(withoutCompression(file));
}

// A solver's column holds numbers of seconds: a text column (a name, a
// path) beside the key is none, whatever its header says. Read from the rows at at.
std::vector<bool> numberColumns(const std::string& content, std::size_t at, std::size_t columns) {
    std::vector<bool> numbers(columns);
    std::vector<std::string> fields;
    for (std::size_t from = at; csvRecord(content, from, fields);)
        if (fields.size() == columns)
            for (std::size_t c = 0; c < fields.size(); ++c)
                if (!numbers[c] && cellNumber(fields[c])) numbers[c] = true;
    return numbers;
}

// What a wide table's columns are: the key (a hash or an instance), the
// result, and the solvers' (their places in the header).
struct WideColumns {
    int key = 0;
    bool byHash = false;
    int result = -1;
    std::vector<int> solvers;
};

// The columns of the header; false, with error, for a header that names no
// solver, a solver twice or a column not at all.
bool wideColumns(const CampaignSource& source, const std::vector<std::string>& header, const std::vector<bool>& numbers,
                 WideColumns& columns, std::string& error) {
    const std::string& path = source.directory;
    int key = columnOf(header, "hash");
    columns.byHash = key >= 0;
    if (!columns.byHash) key = columnOf(header, "instance");
    // A table forced by --table may name its key otherwise: its first column.
    if (key < 0) key = 0;
    columns.key = key;
    int result = columnOf(header, "vresult");
    if (result < 0) result = columnOf(header, "result");
    columns.result = result;
    // Each other column is a solver's: a name twice would leave one of them unread.
    std::map<std::string, int> seen;
    for (std::size_t c = 0; c < header.size(); ++c) {
        const int column = static_cast<int>(c);
        if (column == key || column == result) continue;
        // What metadata columns a table may carry are no solvers.
        if (const std::string name = lowered(header[c]); name == "family" || name == "filename" || name == "author")
            continue;
        if (header[c].empty()) {
            error = path + ": column " + std::to_string(c + 1) + " has no name in the header row";
            return false;
        }
        if (const auto [place, added] = seen.try_emplace(header[c], column); !added) {
            error = path + ": column " + header[c] + " twice in the header row (columns " +
                    std::to_string(place->second + 1) + " and " + std::to_string(c + 1) + ")";
            return false;
        }
        if (source.labelled && header[c] != source.label) continue;
        if (!numbers[c]) {
            if (source.labelled) {
                error = path + ": column " + source.label + " holds no number of seconds";
                return false;
            }
            continue;
        }
        columns.solvers.push_back(column);
    }
    if (columns.solvers.empty()) {
        error = source.labelled ? path + ": no column " + source.label
                                : path + ": no solver column: no column besides its " +
                                      header[static_cast<std::size_t>(key)] + " holds numbers of seconds";
        return false;
    }
    return true;
}

// A wide table's rows being read: the keys and names met so far, and what was
// left out or taken otherwise, in row order.
struct WideRows {
    const std::string& path;
    const std::vector<std::string>& header;
    const WideColumns& columns;
    const Metadata* metadata;
    std::vector<std::string> skipped;
    std::map<std::string, long long> keys;     // key -> its line
    std::map<std::string, std::string> names;  // instance -> the hash it names

    const std::string& headerOf(int column) const { return header[static_cast<std::size_t>(column)]; }
    const std::string& cell(const std::vector<std::string>& fields, int column) const {
        return fields[static_cast<std::size_t>(column)];
    }

    // The row's key and the instance it names; false, with why in skipped, for a row left out.
    bool instanceOf(const std::vector<std::string>& fields, bool unclosed, long long line, const std::string& where,
                    Report& report, std::string& keyText, std::string& instance) {
        if (unclosed) {
            skipped.push_back(where + ": a quoted cell is not closed before the end of the file; the row is left out");
            return false;
        }
        if (fields.size() != header.size()) {
            skipped.push_back(where + ": " + std::to_string(fields.size()) + (fields.size() == 1 ? " cell" : " cells") +
                              ", the header has " +
                              std::to_string(header.size()) + "; the row is left out");
            return false;
        }
        keyText = cell(fields, columns.key);
        if (columns.byHash) keyText = lowered(keyText);
        if (keyText.empty()) {
            skipped.push_back(where + ": no " + headerOf(columns.key) + "; the row is left out");
            return false;
        }
        if (const auto [place, added] = keys.try_emplace(keyText, line); !added) {
            skipped.push_back(where + ": " + keyText + " again (first at line " + std::to_string(place->second) +
                              "); the first row is kept");
            return false;
        }
        instance = columns.byHash ? nameOfHash(keyText, metadata) : keyText;
        if (columns.byHash) {
            if (const auto [place, added] = names.try_emplace(instance, keyText); !added && place->second != keyText) {
                skipped.push_back(where + ": " + keyText + " has the file name of " + place->second +
                                  "; it is named by its hash");
                instance = keyText;
                names.try_emplace(instance, keyText);
            }
            report.tableHashes[instance] = keyText;
        }
        return true;
    }

    // The table's result, else the metadata's: the answer of every run that solved it.
    std::optional<Status> answerOf(const std::vector<std::string>& fields, const std::string& where,
                                   const std::string& keyText) {
        std::optional<Status> answer;
        if (columns.result >= 0) {
            bool known = true;
            answer = resultAnswer(cell(fields, columns.result), known);
            if (!known)
                skipped.push_back(where + ": result '" + cell(fields, columns.result) +
                                  "' is none of sat, unsat, unknown; taken as unknown");
        }
        if (!answer && metadata) {
            const auto& table = columns.byHash ? metadata->byHash : metadata->byInstance;
            if (const auto row = table.find(keyText); row != table.end()) answer = row->second.result;
        }
        return answer;
    }
};

// The row's runs, a solver's cell each, into the table's campaigns from first on.
void addRuns(WideRows& rows, const std::vector<std::string>& fields, const std::string& where, const std::string& instance,
             std::optional<Status> answer, double limit, Clock clock, const RareText& verdictBy,
             std::vector<Campaign>& campaigns, std::size_t first) {
    const std::vector<int>& solvers = rows.columns.solvers;
    for (std::size_t s = 0; s < solvers.size(); ++s) {
        const std::string& cell = rows.cell(fields, solvers[s]);
        if (cell.empty()) continue;  // no run of it: missing
        const std::optional<double> value = cellNumber(cell);
        if (!value || *value < 0) {
            rows.skipped.push_back(where + ": " + rows.headerOf(solvers[s]) + ": '" + cell +
                                   "' is not a number of seconds; the cell is left out");
            continue;
        }
        Run& run = campaigns[first + s].runs.emplace_back();
        run.instance = instance;
        run.solver = campaigns[first + s].label;
        // A value at or over the limit is a penalty, not a time.
        if (*value < limit) {
            // A table names no clock: its values are of the one the user scores.
            (clock == Clock::Wall ? run.wall : run.time) = *value;
            run.end.answer = answer ? *answer : Status::Solved;
        } else {
            run.end.wrapperLimit = Status::Timeout;
            run.end.wrapper = verdictBy;
        }
    }
}

bool readWide(const CampaignSource& source, const TableSettings& settings, std::vector<Campaign>& campaigns,
              Report& report, std::vector<std::string>& warnings, std::string& error) {
    const std::string& path = source.directory;
    if (!settings.limit) {
        error = path + ": a results table needs the time limit (-t): its values at or over it are unsolved";
        return false;
    }
    const double limit = *settings.limit;
    std::string content;
    if (!readTableText(path, content, error)) return false;
    std::size_t at = 0;
    std::vector<std::string> header, fields;
    if (!csvRecord(content, at, header)) {
        error = path + ": empty, no header row";
        return false;
    }
    WideColumns columns;
    if (!wideColumns(source, header, numberColumns(content, at, header.size()), columns, error)) return false;
    const std::size_t first = campaigns.size();
    for (const int column : columns.solvers) {
        Campaign& campaign = campaigns.emplace_back();
        campaign.label = header[static_cast<std::size_t>(column)];
        campaign.kind = CampaignKind::Table;
        campaign.directory = path;
    }
    const RareText verdictBy = fileName(path);
    WideRows rows{path, header, columns, settings.metadata, {}, {}, {}};
    long long line = 1;
    bool unclosed = false;
    std::string keyText, instance;
    while (csvRecord(content, at, fields, &unclosed)) {
        ++line;
        const std::string where = path + ":" + std::to_string(line);
        if (!rows.instanceOf(fields, unclosed, line, where, report, keyText, instance)) continue;
        const std::optional<Status> answer = rows.answerOf(fields, where, keyText);
        addRuns(rows, fields, where, instance, answer, limit, settings.clock, verdictBy, campaigns, first);
    }
    for (std::string& warning :
         fewNamed(std::move(rows.skipped), "row or cell of a table", "rows or cells of a table", path.c_str()))
        warnings.push_back(std::move(warning));
    // In instance order, as a campaign folder's logs.
    for (std::size_t c = first; c < campaigns.size(); ++c)
        std::stable_sort(campaigns[c].runs.begin(), campaigns[c].runs.end(),
                         [](const Run& a, const Run& b) { return a.instance < b.instance; });
    return true;
}

}  // namespace

bool readRunsTables(const std::vector<const CampaignSource*>& sources, const TableSettings& settings,
                    std::vector<std::vector<Campaign>>& campaigns, std::vector<std::string>& warnings,
                    std::string& error) {
    std::vector<RunsFile> files(sources.size());
    std::vector<std::size_t> starts(sources.size());
    std::size_t total = 0;
    for (std::size_t f = 0; f < sources.size(); ++f) {
        RunsFile& file = files[f];
        file.source = sources[f];
        if (!readTableText(file.source->directory, file.content, error)) return false;
        std::vector<std::string> header;
        if (!csvRecord(file.content, starts[f], header) || !runsLacks(header).empty()) {
            error = file.source->directory + ": not a runs.csv of quorvex-report (its header row has no " +
                    listed(runsLacks(header)) + " column)";
            return false;
        }
        file.columns.emplace(header);
        total += file.content.size() - starts[f];
    }
    campaigns.assign(sources.size(), {});
    // Pieces of all the files on the same workers (100 shards of a megabyte
    // are read as one large table), folded in file order.
    struct Piece : RunsPiece {
        std::size_t file = 0;
    };
    const std::size_t size = std::max<std::size_t>(256 << 10, total / (std::max(settings.threads, 1u) * 4));
    OrderedPipeline<Piece, std::vector<std::string>> pipeline(settings.threads, [&](Piece& piece) {
        RunsFile& file = files[piece.file];
        std::vector<Campaign>& into = campaigns[piece.file];
        std::size_t left = 0;
        for (std::size_t k = 0; k < piece.runs.size(); ++k) {
            const std::string& label = piece.labels[piece.labelOf[k]];
            while (left < piece.leftOut.size() && piece.leftOut[left].first < k) ++left;
            if (file.source->labelled && label != file.source->label) continue;
            auto [place, added] = file.byLabel.try_emplace(label, into.size());
            if (added) {
                Campaign& campaign = into.emplace_back();
                campaign.label = label;
                campaign.kind = CampaignKind::Runs;
                campaign.directory = file.source->directory;
            }
            if (left < piece.leftOut.size() && piece.leftOut[left].first == k)
                into[place->second].leftBefore.try_emplace(piece.runs[k].instance.str(), std::move(piece.leftOut[left].second));
            into[place->second].runs.push_back(std::move(piece.runs[k]));
        }
        for (std::string& warning : piece.warnings) file.skipped.push_back(std::move(warning));
    });
    for (std::size_t f = 0; f < files.size(); ++f) {
        const std::string_view text(files[f].content);
        std::size_t begin = starts[f];
        long long records = 1;
        for (const std::size_t end : runsPieceEnds(text, begin, size)) {
            Piece piece;
            piece.file = f;
            piece.text = text.substr(begin, end - begin);
            piece.columns = &*files[f].columns;
            piece.path = &files[f].source->directory;
            // Records are counted by lines, which is exact but where a cell holds a line break.
            piece.firstLine = records;
            records += std::count(piece.text.begin(), piece.text.end(), '\n');
            pipeline.submit(std::move(piece));
            begin = end;
        }
    }
    pipeline.finish();
    for (RunsFile& file : files) {
        const std::string& path = file.source->directory;
        for (std::string& line : fewNamed(std::move(file.skipped), "row or cell left out", "rows or cells left out", path.c_str()))
            warnings.push_back(std::move(line));
    }
    for (std::size_t f = 0; f < files.size(); ++f)
        if (files[f].source->labelled && campaigns[f].empty()) {
            error = files[f].source->directory + ": no run of campaign " + files[f].source->label;
            return false;
        }
    return true;
}

TableHeader tableHeader(const std::string& path) {
    TableHeader told;
    if (benchexecName(path)) {
        told.kind = TableKind::BenchExec;
        return told;
    }
    std::string text;
    if (!readTableText(path, text, told.error, true)) return told;
    std::vector<std::string> header;
    std::size_t at = 0;
    if (!csvRecord(text, at, header)) {
        told.lacks = "it has no header row";
        return told;
    }
    const std::vector<std::string> lacks = runsLacks(header);
    if (lacks.empty()) {
        told.kind = TableKind::Runs;
        return told;
    }
    // Most of a runs.csv's columns: one that lost some, which no wide table's columns would be.
    if (lacks.size() == 1) {
        told.lacks = "its header row has no " + lacks.front() + " column, which a runs.csv has";
        return told;
    }
    // A key column and a column besides it and the result.
    const int key = std::max(columnOf(header, "hash"), columnOf(header, "instance"));
    const int result = std::max(columnOf(header, "vresult"), columnOf(header, "result"));
    if (key < 0)
        told.lacks = "its header row has no hash or instance column";
    else if (header.size() < static_cast<std::size_t>(2 + (result >= 0)))
        told.lacks = "its header row has no column beside its " + header[static_cast<std::size_t>(key)] + " for a solver";
    else
        told.kind = TableKind::Wide;
    return told;
}

bool readTable(const CampaignSource& source, const TableSettings& settings, std::vector<Campaign>& campaigns,
               Report& report, std::vector<std::string>& warnings, std::string& error) {
    if (source.table == TableKind::Runs) {
        std::vector<std::vector<Campaign>> read;
        if (!readRunsTables({&source}, settings, read, warnings, error)) return false;
        campaigns = std::move(read.front());
        return true;
    }
    if (source.table == TableKind::BenchExec) return readBenchExec(source, campaigns, warnings, error);
    return readWide(source, settings, campaigns, report, warnings, error);
}
