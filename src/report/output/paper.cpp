// summary.tex, summary.md, families.tex and families.md: each table is laid
// out once as cells and then written in either syntax, so both say the same.
#include "paper.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <vector>

#include "numbers.hpp"
#include "ranking.hpp"
#include "table_columns.hpp"
#include "text.hpp"

namespace {

// Code points of U+00A0..U+017F that LaTeX's default encoding (OT1) has no
// glyph for: pdflatex stops on them unless the preamble sets up another.
constexpr char32_t kNoGlyph[] = {0xAB,  0xBB,  0xD0,  0xDE,  0xF0,  0xFE,  0x104, 0x105, 0x110,
                                 0x111, 0x118, 0x119, 0x126, 0x127, 0x12E, 0x12F, 0x138, 0x13F,
                                 0x140, 0x149, 0x14A, 0x14B, 0x166, 0x167, 0x172, 0x173, 0x17F};

bool hasGlyph(char32_t code) {
    return code >= 0xA0 && code <= 0x17F && std::find(std::begin(kNoGlyph), std::end(kNoGlyph), code) == std::end(kNoGlyph);
}

}  // namespace

std::string latexText(std::string_view raw) {
    const std::string text = shownText(raw);
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        // shownText's text is well-formed UTF-8 throughout.
        const std::size_t length = decodeUtf8(text, at, code);
        const char c = text[at];
        if (length > 1) {
            if (hasGlyph(code))
                out.append(text, at, length);
            else
                out += '?';
        } else if (code < 0x20 || code == 0x7F) {
            out += ' ';  // a line break in a cell could end the paragraph, and the table with it
        } else {
            switch (c) {
                case '\\': out += "\\textbackslash{}"; break;
                case '~': out += "\\textasciitilde{}"; break;
                case '^': out += "\\textasciicircum{}"; break;
                case '<': out += "\\textless{}"; break;  // OT1 would print other glyphs for these three
                case '>': out += "\\textgreater{}"; break;
                case '|': out += "\\textbar{}"; break;
                case '[': out += "{[}"; break;  // a cell opening with [ would be read as \\'s option
                case ']': out += "{]}"; break;
                case '&': case '%': case '$': case '#': case '_': case '{': case '}':
                    out += '\\';
                    out += c;
                    break;
                case '-':
                    // "--" would print as a dash
                    out += at + 1 < text.size() && text[at + 1] == '-' ? "-{}" : "-";
                    break;
                default: out += c;
            }
        }
        at += std::max<std::size_t>(length, 1);
    }
    return out;
}

std::string markdownText(std::string_view raw) {
    const std::string text = shownText(raw);
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += ' ';
            continue;
        }
        if (std::string_view("\\`*_[]<>|~$&").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

namespace {

// One cell of a table, before it is written in either syntax.
struct Cell {
    enum class Kind {
        Blank,     // nothing: a cell that means nothing in its row
        Empty,     // a value that cannot be had: "--"
        Label,     // text from the logs or the command line, escaped as it is written
        Fixed,     // the program's own words and numbers: tex in LaTeX, md in Markdown
        Interval,  // tex is the value, plus and minus the distances to the interval's ends
    } kind = Kind::Blank;
    std::string tex, md, plus, minus;
    bool bold = false;
    std::size_t span = 1;  // columns it covers
};

Cell blank() { return {}; }
Cell empty() { return {Cell::Kind::Empty, "", "", "", "", false, 1}; }
Cell label(const std::string& text) { return {Cell::Kind::Label, text, "", "", "", false, 1}; }
Cell fixed(const std::string& tex, const std::string& md) { return {Cell::Kind::Fixed, tex, md, "", "", false, 1}; }
Cell fixed(const std::string& both) { return fixed(both, both); }
Cell bold(Cell cell, bool on) {
    cell.bold = on;
    return cell;
}

// Header cells over several columns (LaTeX: \multicolumn with a \cmidrule below;
// Markdown: the text before each column's own header).
struct Group {
    Cell cell;
    std::size_t first = 0, count = 0;
};

struct Table {
    std::string align;  // l, r or c per column
    std::vector<Group> groups;
    std::vector<Cell> header;
    std::vector<std::vector<std::vector<Cell>>> sections;  // rows, a rule between two sections
};

// Numbers as the tables print them: integers of units of 10^-decimals, so
// that an interval's printed ends are the printed value plus and minus its printed halves.
long long units(double value, int decimals) { return std::llround(value * std::pow(10.0, decimals)); }

std::string scaled(long long value, int decimals) {
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    unsigned long long unit = 1;
    for (int i = 0; i < decimals; ++i) unit *= 10;
    std::string out = negative ? "-" : "";
    out += std::to_string(magnitude / unit);
    if (decimals > 0) {
        const std::string fraction = std::to_string(magnitude % unit);
        out += '.';
        out.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
        out += fraction;
    }
    return out;
}

constexpr int kPar2Decimals = 1;

Cell decimalsCell(double value, int decimals) { return fixed(scaled(units(value, decimals), decimals)); }

Cell interval(double value, const std::optional<Interval>& range, int decimals) {
    if (!range || !std::isfinite(range->low) || !std::isfinite(range->high)) return decimalsCell(value, decimals);
    const long long point = units(value, decimals);
    Cell cell{Cell::Kind::Interval, scaled(point, decimals), "", scaled(units(range->high, decimals) - point, decimals),
              scaled(point - units(range->low, decimals), decimals), false, 1};
    return cell;
}

Cell par2Cell(const std::optional<double>& mean, const std::optional<Interval>& range = std::nullopt) {
    if (!mean || !std::isfinite(*mean)) return empty();
    return interval(*mean, range, kPar2Decimals);
}

// Two significant digits, and below a thousandth only that.
Cell pCell(const std::optional<double>& p) {
    if (!p || !std::isfinite(*p)) return empty();
    if (*p < 0.001) return fixed("$<$0.001", "<0.001");
    return fixed(twoDigits(*p));
}

// The printed mean PAR-2 of a row, to find the lowest; none without one.
std::optional<long long> printedPar2(const std::optional<double>& mean) {
    if (!mean || !std::isfinite(*mean)) return std::nullopt;
    return units(*mean, kPar2Decimals);
}

// The best of a column over the values there are: every one that ties it is bold.
template <typename T>
struct Best {
    bool lowest;
    std::optional<T> value;
    void see(const std::optional<T>& v) {
        if (v && (!value || (lowest ? *v < *value : *v > *value))) value = v;
    }
    bool is(const std::optional<T>& v) const { return v && value && *v == *value; }
};

// ---- writing a table

// A cell's text without its bold or its span, after out: most cells are
// short, and a table's text is made in one string rather than of a string per cell.
void appendTexText(std::string& out, const Cell& cell) {
    switch (cell.kind) {
        case Cell::Kind::Blank: break;
        case Cell::Kind::Empty: out += "--"; break;
        case Cell::Kind::Label: out += latexText(cell.tex); break;
        case Cell::Kind::Fixed: out += cell.tex; break;
        case Cell::Kind::Interval:
            out += cell.tex;
            if (cell.plus == cell.minus) {
                out += " $\\pm$ ";
                out += cell.plus;
            } else {
                ((((out += "$^{+") += cell.plus) += "}_{-") += cell.minus) += "}$";
            }
            break;
    }
}

std::string texCell(const Cell& cell) {
    std::string text;
    appendTexText(text, cell);
    if (cell.bold && !text.empty()) text = "\\textbf{" + text + "}";
    if (cell.span > 1) text = "\\multicolumn{" + std::to_string(cell.span) + "}{l}{" + text + "}";
    return text;
}

void appendTexCell(std::string& out, const Cell& cell) {
    if (cell.bold || cell.span > 1)
        out += texCell(cell);  // the few cells something wraps
    else
        appendTexText(out, cell);
}

void appendMdText(std::string& out, const Cell& cell) {
    switch (cell.kind) {
        case Cell::Kind::Blank: break;
        case Cell::Kind::Empty: out += "\xE2\x80\x93"; break;  // an en dash
        case Cell::Kind::Label: out += markdownText(cell.tex); break;
        case Cell::Kind::Fixed: out += cell.md; break;
        case Cell::Kind::Interval:
            out += cell.tex;
            if (cell.plus == cell.minus) {
                out += " \xC2\xB1 ";
                out += cell.plus;
            } else {
                (((out += " +") += cell.plus) += "/-") += cell.minus;
            }
            break;
    }
}

std::string mdCell(const Cell& cell) {
    std::string text;
    appendMdText(text, cell);
    if (cell.bold && !text.empty()) text = "**" + text + "**";
    return text;
}

void appendMdCell(std::string& out, const Cell& cell) {
    if (cell.bold)
        out += mdCell(cell);
    else
        appendMdText(out, cell);
}

void appendTexRow(std::string& out, const std::vector<Cell>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += " & ";
        appendTexCell(out, cells[i]);
    }
    out += " \\\\\n";
}

// A tabular; past kPaperRowsOnPage body rows a longtable, whose heading
// repeats on every page and whose foot says where it goes on.
std::string writeTex(const Table& table, const std::vector<std::string>& notes) {
    std::size_t rows = 0;
    for (const auto& section : table.sections) rows += section.size();
    const bool longtable = rows > kPaperRowsOnPage;
    std::string out;
    for (const std::string& note : notes) out += "% " + note + '\n';
    if (longtable && !notes.empty())
        out += "% Longer than a page, so a longtable: needs \\usepackage{longtable}; \\input it outside a table float, "
               "it breaks across pages itself.\n";
    out += std::string(longtable ? "\\begin{longtable}{" : "\\begin{tabular}{") + table.align + "}\n\\toprule\n";
    if (!table.groups.empty()) {
        std::vector<Cell> row;
        std::string rules;
        std::size_t column = 0;
        for (const Group& group : table.groups) {
            for (; column < group.first; ++column) row.push_back(blank());
            row.push_back(fixed("\\multicolumn{" + std::to_string(group.count) + "}{c}{" + texCell(group.cell) + "}", ""));
            if (!rules.empty()) rules += ' ';
            ((((rules += "\\cmidrule(lr){") += std::to_string(group.first + 1)) += '-') += std::to_string(group.first + group.count)) += '}';
            column += group.count;
        }
        for (; column < table.align.size(); ++column) row.push_back(blank());
        appendTexRow(out, row);
        (out += rules) += '\n';
    }
    appendTexRow(out, table.header);
    if (longtable)
        out += "\\midrule\n\\endhead\n\\midrule\n\\multicolumn{" + std::to_string(table.align.size()) +
               "}{r}{\\emph{continued}} \\\\\n\\endfoot\n\\bottomrule\n\\endlastfoot\n";
    bool first = true;
    for (const auto& section : table.sections) {
        if (section.empty()) continue;  // no campaign ranked: one rule, not two
        if (!longtable || !first) out += "\\midrule\n";  // a longtable's first follows its heading's
        first = false;
        for (const auto& row : section) appendTexRow(out, row);
    }
    return out + (longtable ? "\\end{longtable}\n" : "\\bottomrule\n\\end{tabular}\n");
}

void appendMdRow(std::string& out, const std::vector<Cell>& cells) {
    out += '|';
    for (const Cell& cell : cells) {
        out += ' ';
        appendMdCell(out, cell);
        out += " |";
        for (std::size_t i = 1; i < cell.span; ++i) out += "  |";
    }
    out += '\n';
}

std::string writeMarkdown(const Table& table, const std::vector<std::string>& notes) {
    std::string out;
    for (const std::string& note : notes) out += "<!-- " + note + " -->\n";
    if (!notes.empty()) out += '\n';  // the table a block of its own
    std::vector<Cell> header = table.header;
    for (const Group& group : table.groups)
        for (std::size_t i = group.first; i < group.first + group.count && i < header.size(); ++i)
            header[i] = fixed("", mdCell(group.cell) + ' ' + mdCell(header[i]));
    appendMdRow(out, header);
    out += '|';
    for (const char a : table.align) out += a == 'l' ? " :--- |" : a == 'c' ? " :---: |" : " ---: |";
    out += '\n';
    for (const auto& section : table.sections)
        for (const auto& row : section) appendMdRow(out, row);
    return out;
}

// ---- the tables

// The ranking table's columns, in its order: each one's heading, alignment,
// the ranking.csv column it shows (by its CSV name; table_columns.cpp), the
// one of its interval, the VBS row's value (by its key in the summary's
// rows; empty for a blank cell), how its cells are printed, and whether its
// best is bold (1 the most, -1 the least as printed).
struct PaperColumn {
    enum class Form {
        Rank,      // the rank; VBS blank
        Label,     // the campaign's label; VBS "VBS"
        Count,     // a whole number, with its interval where it has one
        Par2,      // seconds to kPar2Decimals, with its interval where it has one
        P,         // pCell's two digits; the first has none
        Distinct,  // yes or no; the first has none
    };
    std::string_view tex, md;
    char align = 'r';
    Form form = Form::Count;
    std::string_view ranked = {}, range = {}, vbs = {};
    int best = 0;
};

using Form = PaperColumn::Form;

constexpr PaperColumn kRankingOnPaper[] = {
    {.tex = "Rank", .md = "Rank", .form = Form::Rank, .ranked = "rank"},
    {.tex = "Campaign", .md = "Campaign", .align = 'l', .form = Form::Label, .ranked = "campaign"},
    {.tex = "Solved", .md = "Solved", .ranked = "solved", .range = "solved_low,solved_high", .vbs = "solved", .best = 1},
    {.tex = "SAT", .md = "SAT", .ranked = "sat_solved", .vbs = "sat", .best = 1},
    {.tex = "UNSAT", .md = "UNSAT", .ranked = "unsat_solved", .vbs = "unsat", .best = 1},
    {.tex = "PAR-2 (s)", .md = "PAR-2 (s)", .form = Form::Par2, .ranked = "par2_mean_s", .range = "par2_low_s,par2_high_s",
     .vbs = "par2Mean", .best = -1},
    {.tex = "$p$", .md = "p", .form = Form::P, .ranked = "wilcoxon_p"},
    {.tex = "$\\neq$ best", .md = "\xE2\x89\xA0 best", .align = 'c', .form = Form::Distinct, .ranked = "distinguishable"},
};

// A heading with the score's name as --par makes it ("PAR-2 (s)" reads "PAR-10 (s)" under --par 10).
std::string parWords(std::string_view text, const Scoring& scoring) {
    std::string out(text);
    if (const std::size_t at = out.find("PAR-2"); at != std::string::npos) out.replace(at, 5, parLabel(scoring));
    return out;
}

std::optional<double> present(const Value& value) { return value.none ? std::nullopt : std::optional<double>(value.number); }
std::optional<Interval> presentRange(const Value& value) {
    return value.none ? std::nullopt : std::optional<Interval>(Interval{value.number, value.high});
}

// The value a column's best is found on: a count, or the mean PAR-2 as printed.
std::optional<long long> compared(Form form, const Value& value) {
    if (value.none) return std::nullopt;
    return form == Form::Par2 ? printedPar2(value.number) : std::optional<long long>(value.whole);
}

// Each column's ranking.csv columns, found once: its value's and its interval's.
struct Fetched {
    const Column<RankingRow>* value;
    const Column<RankingRow>* range;
    const Column<SummaryRow>* vbs;
};

const std::vector<Fetched>& fetched() {
    static const std::vector<Fetched> columns = [] {
        std::vector<Fetched> out;
        for (const PaperColumn& column : kRankingOnPaper)
            out.push_back({columnNamed(rankingColumns(), column.ranked),
                           column.range.empty() ? nullptr : columnNamed(rankingColumns(), column.range),
                           column.vbs.empty() ? nullptr : columnKeyed(summaryColumns(), column.vbs)});
        return out;
    }();
    return columns;
}

Cell rankedCell(const PaperColumn& column, const Value& value, const std::optional<Interval>& range, bool first) {
    switch (column.form) {
        case Form::Rank: return fixed(std::to_string(value.whole));
        case Form::Label: return label(std::string(value.text));
        case Form::Count:
            return column.range.empty() ? fixed(std::to_string(value.whole))
                                        : interval(static_cast<double>(value.whole), range, 0);
        case Form::Par2: return par2Cell(present(value), range);
        // Against itself the first has nothing to say, whatever the ranking holds.
        case Form::P: return first ? empty() : pCell(present(value));
        case Form::Distinct: return !value.none && !first ? fixed(value.flag ? "yes" : "no") : empty();
    }
    return blank();
}

Cell vbsCell(const Report& report, const PaperColumn& column, const Fetched& from, const SummaryRow& row) {
    if (column.form == Form::Label) return fixed("VBS");
    if (!from.vbs) return blank();
    const Value value = from.vbs->value(report, row);
    return column.form == Form::Par2 ? par2Cell(present(value)) : fixed(std::to_string(value.whole));
}

Table summaryTable(const Report& report) {
    Table table;
    table.header.reserve(std::size(kRankingOnPaper));
    for (const PaperColumn& column : kRankingOnPaper) {
        table.align += column.align;
        table.header.push_back(fixed(parWords(column.tex, report.scoring), parWords(column.md, report.scoring)));
    }
    constexpr std::size_t columns = std::size(kRankingOnPaper);
    const std::vector<Fetched>& from = fetched();
    std::vector<const RankingRow*> rows;
    for (const RankingRow& row : report.ranking)
        if (row.campaign < report.campaigns.size()) rows.push_back(&row);
    // Each row's values, then each column's best over them.
    std::vector<Value> values;
    values.resize(rows.size() * columns);
    // Each value made in its place (a copy of a just-returned value stalls the loads on its narrow stores).
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t k = 0; k < columns; ++k)
            if (from[k].value) ::new (static_cast<void*>(&values[r * columns + k])) Value(from[k].value->value(report, *rows[r]));
    std::vector<Best<long long>> best;
    best.reserve(columns);
    for (std::size_t k = 0; k < columns; ++k) {
        best.push_back({kRankingOnPaper[k].best < 0, {}});
        if (kRankingOnPaper[k].best != 0)
            for (std::size_t r = 0; r < rows.size(); ++r) best.back().see(compared(kRankingOnPaper[k].form, values[r * columns + k]));
    }
    // The ranked campaigns, then those without a score in a block of their own, each saying why.
    std::vector<std::vector<Cell>> campaigns, unranked;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<Cell> cells;
        cells.reserve(columns);
        for (std::size_t k = 0; k < columns; ++k) {
            const PaperColumn& column = kRankingOnPaper[k];
            const Value& value = values[r * columns + k];
            const std::optional<Interval> range =
                from[k].range ? presentRange(from[k].range->value(report, *rows[r])) : std::nullopt;
            const bool top = column.best != 0 && best[k].is(compared(column.form, value));
            cells.push_back(bold(rankedCell(column, value, range, r == 0), top));
        }
        if (rows[r]->rank > 0) {
            campaigns.push_back(std::move(cells));
            continue;
        }
        // Its rank, p and distinguishable give way to the reason it has none.
        cells.front() = blank();
        cells.pop_back();
        cells.back() = fixed("unranked: " + rows[r]->unranked);
        cells.back().span = 2;
        unranked.push_back(std::move(cells));
    }
    table.sections.push_back(std::move(campaigns));
    table.sections.push_back(std::move(unranked));
    const auto vbs = std::find_if(report.summary.begin(), report.summary.end(), [](const SummaryRow& row) { return row.vbs; });
    if (vbs != report.summary.end()) {
        std::vector<Cell> cells;
        cells.reserve(columns);
        for (std::size_t k = 0; k < columns; ++k) cells.push_back(vbsCell(report, kRankingOnPaper[k], from[k], *vbs));
        table.sections.push_back({std::move(cells)});
    }
    return table;
}

// The first note says what the file needs; the others say how to read it
// (written as comments: a Markdown one may hold no "--").
std::string firstNote(bool tex, const char* what) {
    return std::string("quorvex-report's ") + what + (tex ? ": needs \\usepackage{booktabs} in the preamble." : ".");
}

// "(s of CPU time, one decimal)": the unit and the clock (--clock) of every PAR-2 cell.
std::string par2Unit(Clock clock) { return std::string("(s of ") + clockTime(clock) + ", one decimal)"; }

std::vector<std::string> summaryNotes(bool tex, Clock clock, const Scoring& scoring) {
    const std::string par = parLabel(scoring);
    const std::string rule = scoring.rankBy == RankBy::Solved ? "Rank by solved, then mean time of the solved runs; mean " +
                                                                    par + " " + par2Unit(clock)
                                                              : "Rank by mean " + par + " " + par2Unit(clock);
    return {firstNote(tex, "ranking"),
            rule + ". Solved and " + par + " with their 95 % paired-bootstrap interval: "
            "value +a -b to its ends, +/- a where both are equal. The best of each column in bold.",
            "SAT, UNSAT: solved of the instances known SAT, UNSAT (VBS: its SAT, UNSAT answers).",
            "p: two-sided Wilcoxon signed-rank test on the per-instance " + par + " against rank 1; "
            "!= best: yes where the interval of the mean " + par + " difference to rank 1 lies outside +/- " +
                sixDigits(scoring.resolution) + " s, the clock's resolution (--resolution)."};
}

Cell familyCell(const FamilyRow& family) { return family.family.empty() ? fixed("(top level)") : label(family.family); }

int familyInstances(const FamilyRow& family) { return family.rows.empty() ? 0 : family.rows.front().instances; }

// What the families tables show of each campaign on a family, in order: its
// heading, its value (by its key in the summary's rows; table_columns.cpp)
// and how it is printed; the best of each family in bold.
struct FamilyStat {
    std::string_view header, key;
    Form form;
    int best;
};

constexpr FamilyStat kFamilyStats[] = {
    {"Solved", "solved", Form::Count, 1},
    {"PAR-2", "par2Mean", Form::Par2, -1},
};

constexpr std::size_t kStats = std::size(kFamilyStats);

// Each statistic's column of the summary's rows, found once.
const std::vector<const Column<SummaryRow>*>& familyFetched() {
    static const std::vector<const Column<SummaryRow>*> columns = [] {
        std::vector<const Column<SummaryRow>*> out;
        for (const FamilyStat& stat : kFamilyStats) out.push_back(columnKeyed(summaryColumns(), stat.key));
        return out;
    }();
    return columns;
}

// The cells of each campaign (in order) over one family, kStats each and
// campaign after campaign, its best in bold.
std::vector<Cell> familyCells(const Report& report, const FamilyRow& family, const std::vector<std::size_t>& order) {
    const std::vector<const Column<SummaryRow>*>& from = familyFetched();
    std::vector<Value> values(order.size() * kStats);
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] < family.rows.size())
            for (std::size_t k = 0; k < kStats; ++k)
                if (from[k]) values[i * kStats + k] = from[k]->value(report, family.rows[order[i]]);
    std::array<Best<long long>, kStats> best;
    for (std::size_t k = 0; k < kStats; ++k) {
        best[k] = {kFamilyStats[k].best < 0, {}};
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] < family.rows.size()) best[k].see(compared(kFamilyStats[k].form, values[i * kStats + k]));
    }
    std::vector<Cell> cells;
    cells.reserve(values.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t k = 0; k < kStats; ++k) {
            if (order[i] >= family.rows.size()) {
                cells.push_back(empty());
                continue;
            }
            const Value& value = values[i * kStats + k];
            const Cell cell = kFamilyStats[k].form == Form::Par2 ? par2Cell(present(value)) : fixed(std::to_string(value.whole));
            cells.push_back(bold(cell, best[k].is(compared(kFamilyStats[k].form, value))));
        }
    return cells;
}

Cell winnerCell(const Report& report, const FamilyRow& family) {
    if (!family.winner || *family.winner >= report.campaigns.size()) return empty();
    return label(report.campaigns[*family.winner].label);
}

// Families as rows, a solved and a PAR-2 column per campaign, then the winner.
Table familiesByRow(const Report& report, const std::vector<std::size_t>& order) {
    Table table;
    table.align = "lr" + std::string(kStats * order.size(), 'r') + "l";
    table.header = {fixed("Family"), fixed("$n$", "n")};
    for (std::size_t i = 0; i < order.size(); ++i) {
        table.groups.push_back({label(report.campaigns[order[i]].label), 2 + kStats * i, kStats});
        for (const FamilyStat& stat : kFamilyStats) table.header.push_back(fixed(parWords(stat.header, report.scoring)));
    }
    table.header.push_back(fixed("Winner"));
    std::vector<std::vector<Cell>> rows;
    for (const FamilyRow& family : report.families) {
        std::vector<Cell> cells = familyCells(report, family, order);
        std::vector<Cell> row;
        row.reserve(cells.size() + 3);
        row.push_back(familyCell(family));
        row.push_back(fixed(std::to_string(familyInstances(family))));
        std::move(cells.begin(), cells.end(), std::back_inserter(row));
        row.push_back(winnerCell(report, family));
        rows.push_back(std::move(row));
    }
    table.sections.push_back(std::move(rows));
    return table;
}

// Campaigns as rows, a solved and a PAR-2 column per family of [first, last),
// then each family's instances and winner.
Table familiesByColumn(const Report& report, const std::vector<std::size_t>& order, std::size_t first, std::size_t last) {
    Table table;
    table.align = "l" + std::string(kStats * (last - first), 'r');
    table.header = {fixed("Campaign")};
    for (std::size_t f = first; f < last; ++f) {
        table.groups.push_back({familyCell(report.families[f]), 1 + kStats * (f - first), kStats});
        for (const FamilyStat& stat : kFamilyStats) table.header.push_back(fixed(parWords(stat.header, report.scoring)));
    }
    std::vector<std::vector<Cell>> byFamily;
    for (std::size_t f = first; f < last; ++f) byFamily.push_back(familyCells(report, report.families[f], order));
    std::vector<std::vector<Cell>> rows;
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::vector<Cell> row;
        row.reserve(1 + kStats * byFamily.size());
        row.push_back(label(report.campaigns[order[i]].label));
        for (const std::vector<Cell>& cells : byFamily)
            row.insert(row.end(), cells.begin() + static_cast<std::ptrdiff_t>(i * kStats),
                       cells.begin() + static_cast<std::ptrdiff_t>((i + 1) * kStats));
        rows.push_back(std::move(row));
    }
    table.sections.push_back(std::move(rows));
    std::vector<Cell> instances = {fixed("$n$", "n")}, winners = {fixed("Winner")};
    for (std::size_t f = first; f < last; ++f) {
        instances.push_back(fixed(std::to_string(familyInstances(report.families[f]))));
        for (std::size_t k = 1; k < kStats; ++k) instances.push_back(blank());
        Cell winner = winnerCell(report, report.families[f]);
        winner.span = kStats;
        winners.push_back(winner);
    }
    table.sections.push_back({instances, winners});
    return table;
}

std::vector<std::string> familiesNotes(bool tex, bool byRow, Clock clock, const Scoring& scoring) {
    return {firstNote(tex, "families"),
            std::string(byRow ? "A row per family, for each campaign" : "A row per campaign, for each family") +
                " solved and mean " + parLabel(scoring) + " " + par2Unit(clock) + "; the best of each family in bold.",
            "n: the family's instances. Winner: the campaign ranked first on the family's instances."};
}

// The families table in the one shape or the other, each piece written by write.
template <typename Write>
std::string familiesTables(const Report& report, const Write& write, bool tex, const std::string& between) {
    if (report.families.empty()) return {};
    const std::vector<std::size_t> order = campaignsInRankOrder(report);
    if (order.size() <= kPaperColumnsAcross) return write(familiesByRow(report, order), familiesNotes(tex, true, report.clock, report.scoring));
    std::string out;
    for (std::size_t first = 0; first < report.families.size(); first += kPaperColumnsAcross) {
        const std::size_t last = std::min(report.families.size(), first + kPaperColumnsAcross);
        out += first == 0 ? write(familiesByColumn(report, order, first, last), familiesNotes(tex, false, report.clock, report.scoring))
                          : between + write(familiesByColumn(report, order, first, last), {});
    }
    return out;
}

}  // namespace

std::string summaryTex(const Report& report) { return writeTex(summaryTable(report), summaryNotes(true, report.clock, report.scoring)); }

std::string summaryMarkdown(const Report& report) { return writeMarkdown(summaryTable(report), summaryNotes(false, report.clock, report.scoring)); }

std::string familiesTex(const Report& report) { return familiesTables(report, writeTex, true, "\n\\medskip\n\n"); }

std::string familiesMarkdown(const Report& report) { return familiesTables(report, writeMarkdown, false, "\n"); }
