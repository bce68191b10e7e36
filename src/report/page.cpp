// quorvex-report's index.html: one file that opens from disk with no network,
// the plots inlined, every text from the logs escaped.
#include "page.hpp"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>

#ifndef QUORVEX_VERSION
// Stands in when the build defines no version. The footer streams the value without escaping, so a
// version given by the build has to be fit for HTML.
#define QUORVEX_VERSION "dev"
#endif

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and the range
    // tests below would fail.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    // The lead byte gives the length: 0xc3 starts two bytes, 0xe2 three. Continuation bytes (0x80
    // to 0xbf), 0xc0, 0xc1 and anything above 0xf4 cannot start a sequence and give 0.
    std::size_t n = c < 0x80 ? 1 : c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    // A sequence cut off by the end of the text is invalid; this test also keeps the reads below
    // within s.
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((c == 0xe0 && byte(i + 1) < 0xa0) || (c == 0xed && byte(i + 1) >= 0xa0) || (c == 0xf0 && byte(i + 1) < 0x90) ||
        (c == 0xf4 && byte(i + 1) >= 0x90))
        return 0;
    return n;
}

// Text and attribute values alike; bytes that are not UTF-8, and controls
// HTML does not allow, become U+FFFD.
std::string esc(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // There is no step in the loop header: each branch moves i by what it consumed, one byte or a
    // whole sequence.
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The continue statements go on with the for loop, not the switch, so an escaped character
        // never reaches the tests below. Both quote characters are covered because the result also
        // goes into quoted attributes such as title.
        switch (c) {
            case '&': out += "&amp;"; ++i; continue;
            case '<': out += "&lt;"; ++i; continue;
            case '>': out += "&gt;"; ++i; continue;
            case '"': out += "&quot;"; ++i; continue;
            case '\'': out += "&#39;"; ++i; continue;
            default: break;
        }
        // Tab and newline pass through; a carriage return counts as a control here and is
        // replaced.
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        // On an invalid sequence only one byte is skipped, so reading picks up again at the next
        // possible start. The bytes E2 82 at the end of a text therefore become two U+FFFD, and
        // the "<" in E2 "<" is still escaped.
        std::size_t n = utf8Length(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

// Two decimals below 1000 and one from there on: 3.14159 gives "3.14", 1234.56 gives "1234.6". The
// choice is made before rounding, so 999.999 prints as "1000.00".
std::string seconds(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, value >= 1000 ? 1 : 2);
    return std::string(buffer, result.ptr);
}

// Up to nine significant digits without trailing zeros, for limits: 5000.0 gives "5000", 0.5 gives
// "0.5", while 1e9 already turns to "1e+09".
std::string plain(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
    return std::string(buffer, result.ptr);
}

std::string cssStatus(Status status) {
    std::string name = statusName(status);
    // Lowers by ASCII offset, which works only as long as statusName returns nothing but capital
    // letters: "TIMEOUT" becomes "st-timeout". The selectors in kStyle are spelled to match.
    for (char& c : name) c = static_cast<char>(c - 'A' + 'a');
    return "st-" + name;
}

// The class names here are shared with the HTML built below, so rename them in both places. A
// status class sits on the cell and colours the .st badge inside it. The raw literal ends at the
// first closing parenthesis followed by a double quote, so the CSS must not contain that pair.
const char* const kStyle = R"(
:root { color-scheme: light; --ink: #1d232b; --muted: #5d6875; --line: #d9dee4; --head: #f3f5f8; --best: #e3f4e8; }
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.5 system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", sans-serif; color: var(--ink); background: #fff; }
main { max-width: 1240px; margin: 0 auto; padding: 28px 32px 48px; }
h1 { font-size: 26px; margin: 0 0 4px; }
h2 { font-size: 19px; margin: 36px 0 12px; padding-bottom: 6px; border-bottom: 2px solid var(--line); }
p.meta, p.note, figcaption, footer { color: var(--muted); }
p.warn { color: #9b1111; }
p.meta { margin: 0 0 8px; }
nav a { margin-right: 16px; }
a { color: #0b5cad; text-decoration: none; }
a:hover { text-decoration: underline; }
.scroll { overflow-x: auto; }
table { border-collapse: collapse; font-size: 14px; font-variant-numeric: tabular-nums; }
th, td { padding: 4px 9px; border-bottom: 1px solid var(--line); text-align: right; white-space: nowrap; }
th { background: var(--head); font-weight: 600; position: sticky; top: 0; }
th:first-child, td:first-child, th.text { text-align: left; }
table.instances th.run { text-align: center; }
td.text { text-align: left; }
td.wrap { white-space: normal; }
tr.vbs td { font-style: italic; background: #fafbfc; }
td.top { font-weight: 700; }
table.instances td.run { border-left: 1px solid var(--line); }
td.best { font-weight: 700; background: var(--best); }
td.none { color: #aab2bb; }
.st { display: inline-block; min-width: 5.6em; margin-left: 8px; padding: 0 6px; border-radius: 3px; font-size: 12px; font-weight: 600; text-align: center; }
.st-sat .st { background: #dcebfa; color: #0b4f8a; }
.st-unsat .st { background: #fbe5d6; color: #8a3b0b; }
.st-unknown .st, .st-timeout .st, .st-memout .st { background: #eceff2; color: #4c5661; }
.st-error .st { background: #f9d6d6; color: #9b1111; }
.st-unknown, .st-timeout, .st-memout, .st-error { color: var(--muted); }
.plots { display: grid; grid-template-columns: repeat(auto-fill, minmax(520px, 1fr)); gap: 24px; }
figure { margin: 0; }
figure.wide { max-width: 1000px; margin-bottom: 24px; }
figure svg { display: block; width: 100%; height: auto; border: 1px solid var(--line); border-radius: 4px; }
figcaption { font-size: 13px; margin-top: 6px; }
figcaption a { margin-left: 10px; }
footer { margin-top: 40px; font-size: 13px; }
)";

// The SVG as gnuplot wrote it, made fit to sit inside the page: no XML
// prologue, no tooltips naming gnuplot's internals, and ids prefixed so that
// several plots do not share them.
std::string inlineSvg(std::string svg, const std::string& prefix) {
    // Everything before the root element goes. Text without one gives an empty string, which plots
    // reports as a file that could not be read.
    std::size_t start = svg.find("<svg");
    if (start == std::string::npos) return {};
    svg.erase(0, start);
    // The first marker is a complete title, the second only the beginning of one, so both are
    // removed up to their closing tag.
    for (const std::string_view marker : {"<title>Gnuplot</title>", "<title>gnuplot_plot_"}) {
        for (std::size_t at = svg.find(marker); at != std::string::npos; at = svg.find(marker, at)) {
            std::size_t end = svg.find("</title>", at);
            // An unterminated title is left alone; going on would do arithmetic with npos.
            if (end == std::string::npos) break;
            // 8 is the length of "</title>". The search then resumes at the same position, where
            // the text behind the title now stands.
            svg.erase(at, end + 8 - at);
        }
    }
    std::string out;
    out.reserve(svg.size() + 4096);
    bool inTag = false;  // labels in text content stay as they are
    for (std::size_t i = 0; i < svg.size(); ++i) {
        const char c = svg[i];
        // The character is copied before the tests, so a prefix added below lands right after the
        // opening quote or the "#".
        out += c;
        if (c == '<') inTag = true;
        if (c == '>') inTag = false;
        if (!inTag) continue;
        const bool quote = c == '"' || c == '\'';
        // With prefix "p1-", id="a" becomes id="p1-a". The blank required before "id=" keeps
        // attributes that merely end in those letters, such as data-id, out of it.
        const bool idValue = quote && i >= 4 && svg.compare(i - 3, 3, "id=") == 0 &&
                             (svg[i - 4] == ' ' || svg[i - 4] == '\t' || svg[i - 4] == '\n');
        // References must get the same prefix as the ids they name: url(#a) becomes url(#p1-a),
        // and href="#a" or xlink:href="#a" likewise. A colour such as fill="#ff0000" matches
        // neither form and stays. The lower bound on i keeps both look-backs inside the string.
        const bool reference = c == '#' && i >= 6 &&
                               (svg.compare(i - 4, 4, "url(") == 0 ||
                                ((svg[i - 1] == '"' || svg[i - 1] == '\'') && svg.compare(i - 6, 5, "href=") == 0));
        if (idValue || reference) out += prefix;
    }
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened and an empty one look the same to the caller.
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void summary(std::ostringstream& html, const Report& report) {
    // The highest solved count, for the bold cell. With campaigns at 40, 55 and 55 and a VBS row
    // at 70 it is 55, and both 55s turn bold. Starting at -1 lets a count of 0 be the highest too.
    int most = -1;
    for (const SummaryRow& row : report.summary)
        if (row.campaign != "VBS" || report.summary.size() == 1) most = std::max(most, row.solved);
    html << "<section id=\"summary\">\n<h2>Summary</h2>\n<div class=\"scroll\"><table class=\"summary\">\n<thead><tr>"
         << "<th>Campaign</th><th>Instances</th><th>Solved</th><th>SAT</th><th>UNSAT</th><th>Unknown</th><th>Timeout</th>"
         << "<th>Memout</th><th>Error</th><th>Missing</th><th>PAR-2 (s)</th><th>Time solved (s)</th><th>Unique</th><th>Disagreements</th>"
         << "</tr></thead>\n<tbody>\n";
    // Goes by index because the VBS row is told by its position: with two campaigns, only a third
    // row, at index 2, is styled as VBS.
    for (std::size_t i = 0; i < report.summary.size(); ++i) {
        const SummaryRow& row = report.summary[i];
        // The VBS row is the last; a campaign may be labelled "VBS" too.
        const bool vbs = i + 1 == report.summary.size() && i == report.campaigns.size();
        // An absent PAR-2 or solved time shows as a dash, so that it is not mistaken for zero
        // seconds.
        html << "<tr" << (vbs ? " class=\"vbs\"" : "") << "><td class=\"text\">" << esc(row.campaign) << "</td><td>"
             << row.instances << "</td><td" << (!vbs && row.solved == most ? " class=\"top\"" : "") << ">" << row.solved
             << "</td><td>" << row.sat << "</td><td>" << row.unsat << "</td><td>" << row.unknown << "</td><td>"
             << row.timeout << "</td><td>" << row.memout << "</td><td>" << row.error << "</td><td>" << row.missing
             << "</td><td>" << (row.par2 ? seconds(*row.par2) : "&mdash;") << "</td><td>"
             << (row.solvedTime ? seconds(*row.solvedTime) : "&mdash;") << "</td><td>"
             << row.unique << "</td><td>" << row.disagreements << "</td></tr>\n";
    }
    html << "</tbody></table></div>\n";
    html << "<p class=\"note\">PAR-2: time solved plus twice the limit per unsolved or missing instance; a run over "
            "the limit is a timeout, whatever it answered. Missing: instances other campaigns have a log of and this one "
            "has not. Unique: instances no other campaign solves. VBS: the virtual best solver, the fastest timed solving "
            "run per instance.</p>\n";
    for (const SummaryRow& row : report.summary)
        if (row.untimed > 0)
            html << "<p class=\"note warn\">" << esc(row.campaign) << ": PAR-2 and time solved are left empty, as "
                 << row.untimed << (&row == &report.summary.back()
                                        ? (row.untimed == 1 ? " instance is solved only by runs" : " instances are solved only by runs")
                                        : (row.untimed == 1 ? " solved run" : " solved runs"))
                 << " without a stated time.</p>\n";
    html << "<div class=\"scroll\"><table class=\"campaigns\">\n<thead><tr><th>Campaign</th><th class=\"text\">Directory</th>"
            "<th>Logs</th><th>Limit (s)</th></tr></thead>\n<tbody>\n";
    // Labels and directories are escaped here, at the point of output; the report holds them raw.
    for (const Campaign& campaign : report.campaigns)
        html << "<tr><td class=\"text\">" << esc(campaign.label) << "</td><td class=\"text\">" << esc(campaign.directory)
             << "</td><td>" << campaign.runs.size() << "</td><td>"
             << (campaign.limit ? plain(*campaign.limit) : "&mdash;") << "</td></tr>\n";
    html << "</tbody></table></div>\n</section>\n";
}

void plots(std::ostringstream& html, const std::vector<std::string>& svgFiles, const std::string& dir,
           const std::string& failure) {
    // A failure does not end the section: its note comes first, and the SVGs that were drawn still
    // follow.
    html << "<section id=\"plots\">\n<h2>Plots</h2>\n";
    // The usual cause, told with its fix.
    if (failure.find("gnuplot not found") != std::string::npos)
        html << "<p class=\"note\">No plots were drawn: gnuplot, which draws them, was not found on PATH. Install it "
                "(on Debian or Ubuntu: <code>apt install gnuplot-nox</code>) and run quorvex-report again.</p>\n";
    else if (!failure.empty())
        html << "<p class=\"note\">" << (svgFiles.empty() ? "No plots were drawn: " : "Not every plot was drawn: ")
             << esc(failure) << "</p>\n";
    else if (svgFiles.empty())
        html << "<p class=\"note\">No plots were drawn.</p>\n";
    // The grid opens at the first plot that is not a cactus plot and stays open to the end. Cactus
    // plots therefore have to come first in svgFiles to stand outside it at full width.
    bool gridOpen = false;
    for (std::size_t i = 0; i < svgFiles.size(); ++i) {
        const std::string& file = svgFiles[i];
        // rfind from position 0 can match only at the start, so this is a prefix test.
        const bool wide = file.rfind("cactus", 0) == 0;
        if (!wide && !gridOpen) {
            html << "<div class=\"plots\">\n";
            gridOpen = true;
        }
        // The script and data are linked under the same stem: "cactus.svg" leads to "cactus.gp"
        // and "cactus.dat". A name of just ".svg" is kept whole, so the stem is not empty.
        const std::string stem = file.size() > 4 && file.ends_with(".svg") ? file.substr(0, file.size() - 4) : file;
        // Gives "p1-", "p2-" and so on, taken from the index and so different for each figure.
        std::string prefix = "p";
        prefix += std::to_string(i + 1);
        prefix += '-';
        // The SVG is read from dir while the links below use the bare file name, so they work only
        // when the page is saved in that same directory.
        const std::string svg = inlineSvg(readFile(dir + "/" + file), prefix);
        html << "<figure" << (wide ? " class=\"wide\"" : "") << ">\n";
        if (svg.empty())
            html << "<p class=\"note\">" << esc(file) << " could not be read.</p>\n";
        else
            html << svg << "\n";
        // The caption and its links are written even when the SVG could not be inlined.
        html << "<figcaption>" << esc(stem) << "<a href=\"" << esc(file) << "\">svg</a><a href=\"" << esc(stem)
             << ".gp\">gnuplot script</a><a href=\"" << esc(stem) << ".dat\">data</a></figcaption>\n</figure>\n";
    }
    if (gridOpen) html << "</div>\n";
    html << "</section>\n";
}

void disagreements(std::ostringstream& html, const Report& report) {
    html << "<section id=\"disagreements\">\n<h2>Disagreements</h2>\n";
    // This branch closes the section itself, since it returns before the closing tags at the end.
    if (report.disagreements.empty()) {
        html << "<p class=\"note\">No instance is SAT in one campaign and UNSAT in another.</p>\n</section>\n";
        return;
    }
    // Returns finished HTML with each label already escaped; escaping the result again would show
    // the entities as text.
    auto list = [](const std::vector<std::string>& labels) {
        std::string out;
        for (const std::string& label : labels) out += (out.empty() ? "" : ", ") + esc(label);
        return out;
    };
    html << "<div class=\"scroll\"><table class=\"disagreements\">\n<thead><tr><th>Instance</th><th class=\"text\">SAT in</th>"
            "<th class=\"text\">UNSAT in</th></tr></thead>\n<tbody>\n";
    for (const Disagreement& d : report.disagreements)
        html << "<tr><td class=\"text\">" << esc(d.instance) << "</td><td class=\"text wrap\">" << list(d.satCampaigns)
             << "</td><td class=\"text wrap\">" << list(d.unsatCampaigns) << "</td></tr>\n";
    html << "</tbody></table></div>\n</section>\n";
}

void instances(std::ostringstream& html, const Report& report) {
    html << "<section id=\"instances\">\n<h2>Instances</h2>\n"
         << "<p class=\"note\">CPU time in seconds and status per campaign; the fastest solving run of each instance is "
            "bold on green. Hover a cell for the solver and the log.</p>\n"
         << "<div class=\"scroll\"><table class=\"instances\">\n<thead><tr><th>Instance</th>";
    // Column c belongs to report.campaigns[c], and the cells below are written in the same order.
    for (const Campaign& campaign : report.campaigns) html << "<th class=\"run\">" << esc(campaign.label) << "</th>";
    html << "<th class=\"text\">Fastest</th></tr></thead>\n<tbody>\n";
    for (const InstanceRow& row : report.instances) {
        html << "<tr><td class=\"text\">" << esc(row.instance) << "</td>";
        // Collects labels that are already escaped, which is why it is written out unchanged at
        // the end of the row.
        std::string fastest;
        for (std::size_t c = 0; c < report.campaigns.size(); ++c) {
            // A row shorter than the list of campaigns and a null entry both mean there is no log.
            const Run* run = c < row.byCampaign.size() ? row.byCampaign[c] : nullptr;
            if (!run) {
                html << "<td class=\"run none\" title=\"no log\">&mdash;</td>";
                continue;
            }
            // Ties with the best run are as good as it.
            const bool best = row.best && solved(run->status) &&
                              (run == row.best || (run->time && row.best->time && *run->time == *row.best->time));
            // Times are compared as stored, not as printed: 1.501 and 1.502 both show as "1.50",
            // yet only the first is marked. Two runs at exactly 1.5 are both marked and listed as
            // "A, B". If the best run has no time, only that run itself matches.
            if (best) fastest += (fastest.empty() ? "" : ", ") + esc(report.campaigns[c].label);
            // The tip is put together from raw text and escaped once, as a whole, when written
            // into the title attribute. The two bytes added between its parts are a middle dot in
            // UTF-8.
            std::string tip = run->solver.empty() ? "solver not recognised" : run->solver;
            if (!run->log.empty()) tip += " \xC2\xB7 " + run->log;
            if (!run->reason.empty()) tip += " \xC2\xB7 " + run->reason;
            html << "<td class=\"run " << cssStatus(run->status) << (best ? " best" : "") << "\" title=\"" << esc(tip)
                 << "\">" << (run->time ? seconds(*run->time) : "&mdash;") << "<span class=\"st\">"
                 << statusName(run->status) << "</span></td>";
        }
        // A dash here means that no run was marked as best for the instance.
        html << "<td class=\"text\">" << (fastest.empty() ? "&mdash;" : fastest) << "</td></tr>\n";
    }
    html << "</tbody></table></div>\n</section>\n";
}

}  // namespace

// Builds the page in one stream, handed by reference to the four section writers, and returns it
// without writing to disk. The SVG files are read during the call, so they must be complete in dir
// beforehand. The style sheet and the inlined SVGs go in unescaped; labels, paths and other report
// texts pass through esc.
std::string renderPage(const Report& report, const std::vector<std::string>& svgFiles, const std::string& dir,
                       const std::string& plotFailure) {
    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         << "<title>quorvex report</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n<main>\n"
         << "<h1>Solver report</h1>\n<p class=\"meta\">" << report.campaigns.size() << " campaign"
         << (report.campaigns.size() == 1 ? "" : "s") << " &middot; " << report.instances.size() << " instance"
         << (report.instances.size() == 1 ? "" : "s") << " &middot; "
         << (report.limit ? "time limit " + plain(*report.limit) + " s" : std::string("no time limit"));
    // Left out when every log could be read, as the count is then 0.
    if (report.unreadable) html << " &middot; " << report.unreadable << " unreadable log" << (report.unreadable == 1 ? "" : "s");
    // The anchors must match the ids the section writers set.
    html << "</p>\n<nav><a href=\"#summary\">Summary</a><a href=\"#plots\">Plots</a><a href=\"#disagreements\">"
         << "Disagreements (" << report.disagreements.size() << ")</a><a href=\"#instances\">Instances</a></nav>\n";
    // The order of the calls is the order on the page, the same as in the navigation above. Each
    // writer opens and closes its own section.
    summary(html, report);
    plots(html, svgFiles, dir, plotFailure);
    disagreements(html, report);
    instances(html, report);
    html << "<footer>Made by quorvex-report " << QUORVEX_VERSION << ".</footer>\n</main>\n</body>\n</html>\n";
    return html.str();
}
