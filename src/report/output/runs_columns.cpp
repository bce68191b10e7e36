// runs.csv's column list (runs_columns.hpp). runs.csv is the report's one
// table of a line per run, a million lines in a large study: each row's
// cell is written straight into the line, and a line is the list's cells
// called in turn at their constant places, so that every call is direct and
// inlined, as fast as the cells written out by hand.
#include "runs_columns.hpp"

#include <array>
#include <utility>

#include "columns.hpp"  // appendCsvText
#include "fields.hpp"
#include "numbers.hpp"
#include "rules.hpp"

namespace {

void text(std::string& out, std::string_view value) { appendCsvText(out, value); }
void number(std::string& out, const OptionalDouble& value) {
    if (value) out += formatNumber(*value);
}
void count(std::string& out, const OptionalCount& value) {
    if (value) out += std::to_string(*value);
}

// How the log ended, where that is more than its answer line: words a space apart.
void ended(std::string& out, const RunEnd& end) {
    const std::size_t start = out.size();
    const auto word = [&](bool holds, const char* name) {
        if (!holds) return;
        if (out.size() > start) out += ' ';
        out += name;
    };
    word(end.recognised && !end.answer, "no-answer-line");
    word(end.answer == Status::Unknown && !end.indeterminate, "answered-unknown");
    word(end.answer == Status::Unknown && end.indeterminate, "answered-indeterminate");
    word(end.lineCut, "line-cut");
}

using Cell = const RunCell&;

// A new column goes at the end (the old ones keep their places for the
// tables read back), its name in tests/support's addedRunsColumns.
// signal ... ended: the facts of the run's end that judging it again needs
// besides its rule, status and times (docs/report.md, runs.csv): an earlier
// report read back is judged from these, never from its reason.
constexpr RunsColumn kRunsColumns[] = {
    {"campaign", [](std::string& out, Cell c) { text(out, c.campaign.label); }},
    {"instance", [](std::string& out, Cell c) { text(out, c.run.instance); }},
    {"solver", [](std::string& out, Cell c) { text(out, c.run.solver); }},
    {"status", [](std::string& out, Cell c) { out += statusName(c.run.status); }},
    {"time_s", [](std::string& out, Cell c) { number(out, c.run.time); }},
    {"wall_s", [](std::string& out, Cell c) { number(out, c.run.wall); }},
    {"memory_mb", [](std::string& out, Cell c) { number(out, c.run.memoryMb); }},
    {"conflicts", [](std::string& out, Cell c) { count(out, c.run.conflicts); }},
    {"decisions", [](std::string& out, Cell c) { count(out, c.run.decisions); }},
    {"propagations", [](std::string& out, Cell c) { count(out, c.run.propagations); }},
    {"log", [](std::string& out, Cell c) { text(out, c.run.log); }},
    {"reason", [](std::string& out, Cell c) { text(out, c.run.reason); }},
    {"model", [](std::string& out, Cell c) { text(out, c.run.modelCheck); }},
    // A run left out of the scores says why here, in place of its check.
    {"check",
     [](std::string& out, Cell c) {
         if (!c.leftOut.empty()) {
             out += "excluded: ";
             text(out, c.leftOut);
             return;
         }
         const Run::Check check = c.run.check;
         out += check == Run::Check::Ok            ? "ok"
                : check == Run::Check::Wrong       ? "wrong"
                : check == Run::Check::Uncertified ? "uncertified"
                                                   : "";
     }},
    {"family", [](std::string& out, Cell c) { text(out, c.run.family); }},
    {"rule", [](std::string& out, Cell c) { out += ruleName(c.run.rule); }},
    {"signal",
     [](std::string& out, Cell c) {
         if (c.run.end.signal) out += std::to_string(*c.run.end.signal);
     }},
    {"exit_status",
     [](std::string& out, Cell c) {
         if (c.run.end.exitStatus) out += std::to_string(*c.run.end.exitStatus);
     }},
    {"wrapper_verdict",
     [](std::string& out, Cell c) {
         const RunEnd& end = c.run.end;
         if (!end.wrapperLimit) return;
         text(out, end.wrapper.empty() ? std::string("runlim:") + statusName(*end.wrapperLimit)
                                       : end.wrapper.str() + ':' + statusName(*end.wrapperLimit));
     }},
    {"limit_s",
     [](std::string& out, Cell c) {
         if (const std::optional<double> limit = limitJudged(c.run, c.campaign.limit)) out += shortestDigits(*limit);
     }},
    {"ended", [](std::string& out, Cell c) { ended(out, c.run.end); }},
    {"proof", [](std::string& out, Cell c) { out += proofStatusName(proofStatus(c.run)); }},
    {"replicate",
     [](std::string& out, Cell c) {
         if (c.replicate) out += std::to_string(*c.replicate);
     }},
};
constexpr std::size_t kRunsColumnCount = std::size(kRunsColumns);

constexpr std::array<std::string_view, kRunsColumnCount> kRunsColumnNames = [] {
    std::array<std::string_view, kRunsColumnCount> names{};
    for (std::size_t k = 0; k < kRunsColumnCount; ++k) names[k] = kRunsColumns[k].csv;
    return names;
}();

// The cells at constant places: kRunsColumns[I].append is known when compiled, so each call is direct.
template <std::size_t... I>
void appendCells(std::string& out, const RunCell& cell, std::index_sequence<I...>) {
    (((I == 0 ? void() : void(out += ',')), kRunsColumns[I].append(out, cell)), ...);
}

}  // namespace

std::span<const RunsColumn> runsColumns() { return kRunsColumns; }

std::span<const std::string_view> runsColumnNames() { return kRunsColumnNames; }

std::string runsHeader() {
    std::string out;
    for (const RunsColumn& column : kRunsColumns) (out += out.empty() ? "" : ",") += column.csv;
    for (const std::string& name : fieldColumns()) (out += ',') += name;
    return out + '\n';
}

void appendRunsLine(std::string& out, const RunCell& cell) {
    appendCells(out, cell, std::make_index_sequence<kRunsColumnCount>());
    for (std::size_t f = 0; f < fieldColumns().size(); ++f) {
        out += ',';
        appendCsvText(out, fieldValue(cell.run, f));
    }
    out += '\n';
}
