// summary.tex, summary.md, families.tex and families.md: each table is laid
// out once as cells and then written in either syntax, so both say the same.
#include "paper.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <vector>

#include "numbers.hpp"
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
    std::string out = (negative ? "-" : "") + std::to_string(magnitude / unit);
    if (decimals > 0) {
        std::string fraction = std::to_string(magnitude % unit);
        out += '.' + std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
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
    char text[32];
    std::snprintf(text, sizeof text, "%#.2g", *p);
    return fixed(text);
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

std::string texCell(const Cell& cell) {
    std::string text;
    switch (cell.kind) {
        case Cell::Kind::Blank: break;
        case Cell::Kind::Empty: text = "--"; break;
        case Cell::Kind::Label: text = latexText(cell.tex); break;
        case Cell::Kind::Fixed: text = cell.tex; break;
        case Cell::Kind::Interval:
            text = cell.plus == cell.minus ? cell.tex + " $\\pm$ " + cell.plus
                                           : cell.tex + "$^{+" + cell.plus + "}_{-" + cell.minus + "}$";
            break;
    }
    if (cell.bold && !text.empty()) text = "\\textbf{" + text + "}";
    if (cell.span > 1) text = "\\multicolumn{" + std::to_string(cell.span) + "}{l}{" + text + "}";
    return text;
}

std::string mdCell(const Cell& cell) {
    std::string text;
    switch (cell.kind) {
        case Cell::Kind::Blank: break;
        case Cell::Kind::Empty: text = "\xE2\x80\x93"; break;  // an en dash
        case Cell::Kind::Label: text = markdownText(cell.tex); break;
        case Cell::Kind::Fixed: text = cell.md; break;
        case Cell::Kind::Interval:
            text = cell.plus == cell.minus ? cell.tex + " \xC2\xB1 " + cell.plus
                                           : cell.tex + " +" + cell.plus + "/-" + cell.minus;
            break;
    }
    if (cell.bold && !text.empty()) text = "**" + text + "**";
    return text;
}

std::string texRow(const std::vector<Cell>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? " & " : "") + texCell(cells[i]);
    return line + " \\\\\n";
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
            rules += (rules.empty() ? "" : " ") + std::string("\\cmidrule(lr){") + std::to_string(group.first + 1) + "-" +
                     std::to_string(group.first + group.count) + "}";
            column += group.count;
        }
        for (; column < table.align.size(); ++column) row.push_back(blank());
        out += texRow(row) + rules + '\n';
    }
    out += texRow(table.header);
    if (longtable)
        out += "\\midrule\n\\endhead\n\\midrule\n\\multicolumn{" + std::to_string(table.align.size()) +
               "}{r}{\\emph{continued}} \\\\\n\\endfoot\n\\bottomrule\n\\endlastfoot\n";
    bool first = true;
    for (const auto& section : table.sections) {
        if (section.empty()) continue;  // no campaign ranked: one rule, not two
        if (!longtable || !first) out += "\\midrule\n";  // a longtable's first follows its heading's
        first = false;
        for (const auto& row : section) out += texRow(row);
    }
    return out + (longtable ? "\\end{longtable}\n" : "\\bottomrule\n\\end{tabular}\n");
}

std::string mdRow(const std::vector<Cell>& cells) {
    std::string line = "|";
    for (const Cell& cell : cells) {
        line += ' ' + mdCell(cell) + " |";
        for (std::size_t i = 1; i < cell.span; ++i) line += "  |";
    }
    return line + '\n';
}

std::string writeMarkdown(const Table& table, const std::vector<std::string>& notes) {
    std::string out;
    for (const std::string& note : notes) out += "<!-- " + note + " -->\n";
    if (!notes.empty()) out += '\n';  // the table a block of its own
    std::vector<Cell> header = table.header;
    for (const Group& group : table.groups)
        for (std::size_t i = group.first; i < group.first + group.count && i < header.size(); ++i)
            header[i] = fixed("", mdCell(group.cell) + ' ' + mdCell(header[i]));
    out += mdRow(header) + '|';
    for (const char a : table.align) out += a == 'l' ? " :--- |" : a == 'c' ? " :---: |" : " ---: |";
    out += '\n';
    for (const auto& section : table.sections)
        for (const auto& row : section) out += mdRow(row);
    return out;
}

// ---- the tables

// Campaigns in rank order where the ranking has them, the rest in command-line order.
std::vector<std::size_t> campaignOrder(const Report& report) {
    std::vector<std::size_t> order;
    std::vector<bool> placed(report.campaigns.size(), false);
    for (const RankingRow& row : report.ranking)
        if (row.campaign < placed.size() && !placed[row.campaign]) {
            order.push_back(row.campaign);
            placed[row.campaign] = true;
        }
    for (std::size_t c = 0; c < placed.size(); ++c)
        if (!placed[c]) order.push_back(c);
    return order;
}

Table summaryTable(const Report& report) {
    Table table;
    table.align = "rlrrrrrc";
    table.header = {fixed("Rank"),         fixed("Campaign"), fixed("Solved"), fixed("SAT"), fixed("UNSAT"),
                    fixed(parLabel(report.scoring) + " (s)"), fixed("$p$", "p"), fixed("$\\neq$ best", "\xE2\x89\xA0 best")};
    std::vector<const RankingRow*> rows;
    for (const RankingRow& row : report.ranking)
        if (row.campaign < report.campaigns.size()) rows.push_back(&row);
    Best<int> solvedBest{false, {}}, satBest{false, {}}, unsatBest{false, {}};
    Best<long long> par2Best{true, {}};
    for (const RankingRow* row : rows) {
        solvedBest.see(row->solved);
        satBest.see(row->satSolved);
        unsatBest.see(row->unsatSolved);
        par2Best.see(printedPar2(row->par2Mean));
    }
    // The ranked campaigns, then those without a score in a block of their own, each saying why.
    std::vector<std::vector<Cell>> campaigns, unranked;
    for (const RankingRow* row : rows) {
        // Against itself the first has nothing to say, whatever the ranking holds.
        const bool first = row == rows.front();
        const Cell distinct =
            row->distinguishable && !first ? fixed(*row->distinguishable ? "yes" : "no") : empty();
        std::vector<Cell> cells = {fixed(std::to_string(row->rank)), label(report.campaigns[row->campaign].label),
                                   bold(interval(row->solved, row->solvedRange, 0), solvedBest.is(row->solved)),
                                   bold(fixed(std::to_string(row->satSolved)), satBest.is(row->satSolved)),
                                   bold(fixed(std::to_string(row->unsatSolved)), unsatBest.is(row->unsatSolved)),
                                   bold(par2Cell(row->par2Mean, row->par2Range), par2Best.is(printedPar2(row->par2Mean))),
                                   first ? empty() : pCell(row->wilcoxonP), distinct};
        if (row->rank > 0) {
            campaigns.push_back(std::move(cells));
            continue;
        }
        cells.front() = blank();
        cells.pop_back();
        cells.back() = fixed("unranked: " + row->unranked);
        cells.back().span = 2;
        unranked.push_back(std::move(cells));
    }
    table.sections.push_back(std::move(campaigns));
    table.sections.push_back(std::move(unranked));
    const auto vbs = std::find_if(report.summary.begin(), report.summary.end(), [](const SummaryRow& row) { return row.vbs; });
    if (vbs != report.summary.end())
        table.sections.push_back({{blank(), fixed("VBS"), fixed(std::to_string(vbs->solved)), fixed(std::to_string(vbs->sat)),
                                   fixed(std::to_string(vbs->unsat)), par2Cell(meanPar2(*vbs)), blank(), blank()}});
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

// The solved and PAR-2 cells of each campaign (in order) over one family, its best in bold.
std::vector<std::pair<Cell, Cell>> familyCells(const FamilyRow& family, const std::vector<std::size_t>& order) {
    Best<int> solved{false, {}};
    Best<long long> par2{true, {}};
    for (const std::size_t c : order)
        if (c < family.rows.size()) {
            solved.see(family.rows[c].solved);
            par2.see(printedPar2(meanPar2(family.rows[c])));
        }
    std::vector<std::pair<Cell, Cell>> cells;
    for (const std::size_t c : order) {
        if (c >= family.rows.size()) {
            cells.emplace_back(empty(), empty());
            continue;
        }
        const SummaryRow& row = family.rows[c];
        cells.emplace_back(bold(fixed(std::to_string(row.solved)), solved.is(row.solved)),
                           bold(par2Cell(meanPar2(row)), par2.is(printedPar2(meanPar2(row)))));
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
    table.align = "lr" + std::string(2 * order.size(), 'r') + "l";
    table.header = {fixed("Family"), fixed("$n$", "n")};
    for (std::size_t i = 0; i < order.size(); ++i) {
        table.groups.push_back({label(report.campaigns[order[i]].label), 2 + 2 * i, 2});
        table.header.push_back(fixed("Solved"));
        table.header.push_back(fixed(parLabel(report.scoring)));
    }
    table.header.push_back(fixed("Winner"));
    std::vector<std::vector<Cell>> rows;
    for (const FamilyRow& family : report.families) {
        std::vector<Cell> row = {familyCell(family), fixed(std::to_string(familyInstances(family)))};
        for (auto& [solved, par2] : familyCells(family, order)) {
            row.push_back(solved);
            row.push_back(par2);
        }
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
    table.align = "l" + std::string(2 * (last - first), 'r');
    table.header = {fixed("Campaign")};
    for (std::size_t f = first; f < last; ++f) {
        table.groups.push_back({familyCell(report.families[f]), 1 + 2 * (f - first), 2});
        table.header.push_back(fixed("Solved"));
        table.header.push_back(fixed(parLabel(report.scoring)));
    }
    std::vector<std::vector<std::pair<Cell, Cell>>> byFamily;
    for (std::size_t f = first; f < last; ++f) byFamily.push_back(familyCells(report.families[f], order));
    std::vector<std::vector<Cell>> rows;
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::vector<Cell> row = {label(report.campaigns[order[i]].label)};
        for (const auto& cells : byFamily) {
            row.push_back(cells[i].first);
            row.push_back(cells[i].second);
        }
        rows.push_back(std::move(row));
    }
    table.sections.push_back(std::move(rows));
    std::vector<Cell> instances = {fixed("$n$", "n")}, winners = {fixed("Winner")};
    for (std::size_t f = first; f < last; ++f) {
        instances.push_back(fixed(std::to_string(familyInstances(report.families[f]))));
        instances.push_back(blank());
        Cell winner = winnerCell(report, report.families[f]);
        winner.span = 2;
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
    const std::vector<std::size_t> order = campaignOrder(report);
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
