// quorvex-report's index.html: one file that opens from disk with no network,
// the plots inlined, every text from the logs escaped.
#include "page.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive.hpp"
#include "fields.hpp"
#include "json.hpp"
#include "output.hpp"
#include "rules.hpp"
#include "summary.hpp"
#include "table_columns.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <span>
#include <sstream>
#include <string_view>
#include <unordered_map>

#ifndef QUORVEX_VERSION
#define QUORVEX_VERSION "dev"
#endif

// Made at build time from page/page.html, page/page.js, page/page.css and Debian's Chart.js.
extern const char kPageHtml[];
extern const char kChartJs[];
extern const char kPageJs[];
extern const char kPageCss[];

namespace {

namespace fs = std::filesystem;

// Text and attribute values alike, shown as every file shows names (bytes
// that are not UTF-8 escaped, shownText); controls HTML does not allow become U+FFFD.
std::string esc(std::string_view raw) {
    const std::string shown = shownAsIs(raw) ? std::string() : shownText(raw);
    const std::string_view s = shown.empty() ? raw : shown;
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '&': out += "&amp;"; ++i; continue;
            case '<': out += "&lt;"; ++i; continue;
            case '>': out += "&gt;"; ++i; continue;
            case '"': out += "&quot;"; ++i; continue;
            case '\'': out += "&#39;"; ++i; continue;
            default: break;
        }
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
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

// The SVG as gnuplot wrote it, made fit to sit inside the page: no XML
// prologue, no tooltips naming gnuplot's internals, and ids prefixed so that
// several plots do not share them.
std::string inlineSvg(std::string svg, const std::string& prefix) {
    std::size_t start = svg.find("<svg");
    if (start == std::string::npos) return {};
    svg.erase(0, start);
    for (const std::string_view marker : {"<title>Gnuplot</title>", "<title>gnuplot_plot_"}) {
        for (std::size_t at = svg.find(marker); at != std::string::npos; at = svg.find(marker, at)) {
            std::size_t end = svg.find("</title>", at);
            if (end == std::string::npos) break;
            svg.erase(at, end + 8 - at);
        }
    }
    std::string out;
    out.reserve(svg.size() + 4096);
    bool inTag = false;  // labels in text content stay as they are
    for (std::size_t i = 0; i < svg.size(); ++i) {
        const char c = svg[i];
        out += c;
        if (c == '<') inTag = true;
        if (c == '>') inTag = false;
        if (!inTag) continue;
        const bool quote = c == '"' || c == '\'';
        const bool idValue = quote && i >= 4 && svg.compare(i - 3, 3, "id=") == 0 &&
                             (svg[i - 4] == ' ' || svg[i - 4] == '\t' || svg[i - 4] == '\n');
        const bool reference = c == '#' && i >= 6 &&
                               (svg.compare(i - 4, 4, "url(") == 0 ||
                                ((svg[i - 1] == '"' || svg[i - 1] == '\'') && svg.compare(i - 6, 5, "href=") == 0));
        if (idValue || reference) out += prefix;
    }
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Percent-encodes a path for a URL; '/' stays a separator.
std::string urlPath(std::string_view path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            out += ch;
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// How a campaign's logs are linked: from a folder, each log under the
// folder's link; from an archive, the archive itself, which a browser can
// open where it cannot open a member.
struct LogLinks {
    std::string base;     // percent-encoded; empty where the campaign cannot be found
    std::string archive;  // the archive's file name, as the runs' logs begin with it; empty for a folder
    // The link under base of each run whose log the report names otherwise than
    // the file is named (a name that is not UTF-8), by its bytes.
    std::unordered_map<const Run*, std::string> bytes;
    // Only the runs in bytes have a link (an earlier report's runs whose logs are still there).
    bool listed = false;
};

// Relative to the report folder, so the links survive moving both together,
// else absolute.
LogLinks logLinks(const Campaign& campaign, const std::string& folder) {
    LogLinks links;
    // A wide table names no logs.
    if (campaign.kind == CampaignKind::Table) return links;
    std::string directory = campaign.directory;
    // An earlier report's log column is the path under its campaign's folder, which runs.csv does not
    // name: a run links its log where that path names a file from the folder holding runs.csv.
    const bool runs = campaign.kind == CampaignKind::Runs;
    if (runs) directory = fs::path(directory).parent_path().string();
    if (directory.empty()) directory = ".";
    std::error_code failure;
    const bool archive = archiveName(directory) && !fs::is_directory(directory, failure);
    if (archive) links.archive = campaign.directory.substr(campaign.directory.rfind('/') + 1);
    const fs::path path = fs::weakly_canonical(fs::absolute(directory, failure), failure);
    if (failure) return links;
    const std::string slash = archive ? "" : "/";
    links.base = "file://" + urlPath(path.generic_string() + (path.generic_string().ends_with('/') ? "" : slash));
    if (!folder.empty()) {
        const fs::path home = fs::weakly_canonical(fs::absolute(folder, failure), failure);
        if (!failure) {
            const fs::path relative = path.lexically_relative(home);
            if (!relative.empty()) {
                std::string text = relative.generic_string();
                if (text == ".") text.clear();
                links.base = urlPath(text.empty() ? text : text + slash);
            }
        }
    }
    if (archive) return links;
    links.listed = runs;
    // Each log looked up from its folder's descriptor: a million runs' paths
    // are neither put together nor walked from the root again.
    const int from = runs ? open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
    std::string name;
    for (const Run& run : campaign.runs) {
        name = run.log.view();
        struct stat file;
        if (runs && (name.empty() || (from >= 0 ? fstatat(from, name.c_str(), &file, 0) != 0 || !S_ISREG(file.st_mode)
                                                 : !fs::is_regular_file(fs::path(directory) / name, failure))))
            continue;
        if (runs || !shownAsIs(name)) links.bytes.emplace(&run, urlPath(name));
    }
    if (from >= 0) close(from);
    return links;
}

int statusCode(Status status) { return static_cast<int>(status); }

// A run in one character: its status (or none), its check and the answer it
// claims, so the runs' statuses cost a byte each and need no separators.
constexpr std::string_view kRunCodes = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
char runCode(const Run* run) {
    if (!run) return kRunCodes[0];
    const int check = run->check == Run::Check::Ok ? 1 : run->check == Run::Check::Wrong ? 2 : 0;
    const std::optional<Status> claim = run->claim();
    const int claimed = claim == Status::Sat ? 1 : claim == Status::Unsat ? 2 : 0;
    return kRunCodes[static_cast<std::size_t>(statusCode(run->status) + 1 + 7 * check + 21 * claimed)];
}

// Values that repeat along a campaign's column (its solver, mostly its reasons
// and its logs' shapes) as value, count, value, count...
class RunLengths {
public:
    explicit RunLengths(JsonWriter& json) : json_(json) { json_.array(); }
    void add(long long value) {
        if (count_ > 0 && value == value_) {
            ++count_;
            return;
        }
        flush();
        value_ = value;
        count_ = 1;
    }
    void end() {
        flush();
        json_.end();
    }

private:
    void flush() {
        if (count_ > 0) json_.integer(value_).integer(count_);
    }
    JsonWriter& json_;
    long long value_ = 0, count_ = 0;
};

// Whether the page holds the pairs matrix and the pairs' counts, which grow
// as the square of the campaigns.
bool pairsOnPage(const Report& report) { return report.campaigns.size() <= kPairsOnPage; }

// The pairs matrix's heading, note and table, which the script fills; past
// the bound, a note that pairs.csv holds them.
std::string pairsSection(const Report& report) {
    if (pairsOnPage(report))
        return "<h3 id=\"pairs-heading\" class=\"js-only\">Pairs</h3>\n<p class=\"note js-only\" id=\"pairs-note\">Instances "
               "the row's campaign solves and the column's does not, less the other way round: blue where the row solves "
               "more, red where the column does. Hover a cell for the counts; click one to see the pair in the scatter "
               "plot.</p>\n<div class=\"scroll js-only\" id=\"pairs-box\"><table class=\"pairs\" id=\"pairs-table\">"
               "<thead></thead><tbody></tbody></table></div>\n";
    return "<h3 id=\"pairs-heading\">Pairs</h3>\n<p class=\"note\" id=\"pairs-left-out\">The pairs matrix is left out: with "
           "more than " + std::to_string(kPairsOnPage) + " campaigns (here " + std::to_string(report.campaigns.size()) +
           ") it would grow as the square of their number. <a href=\"pairs.csv\">pairs.csv</a> holds every pair.</p>\n";
}

// The summary table's columns on the page, in its order: its heading, its
// rows as written here for a page without scripts, and page.js's rows (from
// this list in the page's data) all come from it. A value is the summary's
// column of that key (table_columns.cpp), its interval the ranking's.
struct PageColumn {
    enum class Form { Rank, Label, Count, Seconds, Alert };
    std::string_view key = {};    // data-col: the value in the page's summary rows it shows and sorts by
    std::string_view label = {};  // the heading's HTML
    std::string_view title = {};  // the heading's tooltip, HTML
    std::string_view width = {};  // its col's width; empty to take what is left
    Form form = Form::Count;
    int best = 0;                // the best of the column marked: 1 the most (a count of 0 is nobody's), -1 the least
    std::string_view range = {};      // the ranking's interval shown below the value
    std::string_view total = {};      // a tooltip with the summary's value of this key, in seconds
    std::string_view totalText = {};  // that tooltip's words before the value
    std::string_view why = {};        // an alert's tooltip where the count is above 0
};

using Form = PageColumn::Form;

constexpr PageColumn kSummaryOnPage[] = {
    {.key = "rank", .label = "Rank",
     .title = "rank {{rankRule}}; below it the ranks over the bootstrap's resamples", .width = "3.6em",
     .form = Form::Rank},
    {.key = "campaign", .label = "Campaign", .form = Form::Label},
    {.key = "solved", .label = "Solved", .title = "below it the 95 % interval", .width = "5.7em", .form = Form::Count,
     .best = 1, .range = "solvedRange"},
    {.key = "par2Mean", .label = "Mean {{par}} (s)",
     .title = "{{par}} per instance, the competitions' score; below it the 95 % interval", .width = "7.6em",
     .form = Form::Seconds, .best = -1, .range = "par2Range", .total = "par2", .totalText = "{{par}} sum"},
    {.key = "instances", .label = "Instances", .width = "5.9em", .form = Form::Count},
    {.key = "sat", .label = "SAT", .width = "3.2em", .form = Form::Count, .best = 1},
    {.key = "unsat", .label = "UNSAT", .width = "4.3em", .form = Form::Count, .best = 1},
    {.key = "unknown", .label = "Unknown", .width = "5.7em", .form = Form::Count},
    {.key = "timeout", .label = "Timeout", .width = "5.3em", .form = Form::Count},
    {.key = "memout", .label = "Memout", .width = "5.3em", .form = Form::Count},
    {.key = "error", .label = "Error", .width = "3.7em", .form = Form::Count},
    {.key = "missing", .label = "Missing", .width = "4.9em", .form = Form::Count},
    {.key = "solvedTime", .label = "Time solved (s)", .width = "5.4em", .form = Form::Seconds},
    {.key = "unique", .label = "Unique", .width = "4.3em", .form = Form::Count, .best = 1},
    {.key = "fastest", .label = "Fastest", .title = "instances where it is the fastest solver: its share of the VBS",
     .width = "4.5em", .form = Form::Count, .best = 1},
    {.key = "disagreements", .label = "Disagree&shy;ments", .width = "5.5em", .form = Form::Alert,
     .why = "answers that another campaign contradicts"},
    {.key = "wrong", .label = "Wrong", .width = "4.3em", .form = Form::Alert,
     .why = "answers a model or the metadata disproves"},
    {.key = "certified", .label = "Certified",
     .title = "answers a checked certificate backs: a verified model, a verified proof", .width = "5.3em",
     .form = Form::Count, .best = 1},
};

// The rank's rule as --rank-by makes it, in the page's words.
std::string rankRuleOf(const Report& report) {
    return report.scoring.rankBy == RankBy::Solved ? "by solved, then mean time of the solved runs"
                                                   : "by mean " + parLabel(report.scoring) + ", ties by solved";
}

// A column's words with the score's name (--par) and the rank's rule (--rank-by) in their places.
std::string scoreWords(std::string_view text, const Report& report) {
    std::string out(text);
    for (const auto& [mark, words] : {std::pair<std::string_view, std::string>{"{{par}}", parLabel(report.scoring)},
                                      {"{{rankRule}}", rankRuleOf(report)}})
        for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + words.size()))
            out.replace(at, mark.size(), words);
    return out;
}

constexpr std::string_view formName(Form form) {
    switch (form) {
        case Form::Rank: return "rank";
        case Form::Label: return "label";
        case Form::Count: return "count";
        case Form::Seconds: return "seconds";
        case Form::Alert: return "alert";
    }
    return "";
}

// Each page column's columns of the summary's and the ranking's lists, found once.
struct OnPage {
    const Column<SummaryRow>* value;
    const Column<RankingRow>* range;
    const Column<SummaryRow>* total;
};

const std::vector<OnPage>& onPage() {
    static const std::vector<OnPage> columns = [] {
        std::vector<OnPage> out;
        for (const PageColumn& column : kSummaryOnPage)
            out.push_back({columnKeyed(summaryColumns(), column.key),
                           column.range.empty() ? nullptr : columnKeyed(rankingColumns(), column.range),
                           column.total.empty() ? nullptr : columnKeyed(summaryColumns(), column.total)});
        return out;
    }();
    return columns;
}

// The column's value for row; none without the column.
template <typename Row>
Value valueOf(const Column<Row>* column, const Report& report, const Row& row) {
    return column ? column->value(report, row) : Value{};
}

// The summary table's colgroup and heading.
std::string summaryHead(const Report& report) {
    std::string html = "<colgroup>";
    for (const PageColumn& column : kSummaryOnPage)
        (html += column.width.empty() ? "<col" : "<col style=\"width:" + std::string(column.width) + "\"") += '>';
    html += "</colgroup>\n<thead><tr>";
    for (const PageColumn& column : kSummaryOnPage) {
        ((html += "<th data-col=\"") += column.key) += '"';
        if (column.form == Form::Label) html += " class=\"text\"";
        if (!column.title.empty()) ((html += " title=\"") += scoreWords(column.title, report)) += '"';
        ((html += '>') += scoreWords(column.label, report)) += "</th>";
    }
    return html + "</tr></thead>\n";
}

// The same columns in the page's data, for page.js to lay out its rows by.
void summaryColumnsData(JsonWriter& json, const Report& report) {
    json.key("summaryColumns").array();
    for (const PageColumn& column : kSummaryOnPage) {
        json.object().key("key").string(column.key).key("form").string(formName(column.form));
        if (column.best != 0) json.key("best").integer(column.best);
        for (const auto& [name, text] : {std::pair{"range", column.range}, {"total", column.total},
                                         {"totalText", column.totalText}, {"why", column.why}})
            if (!text.empty()) json.key(name).string(scoreWords(text, report));
        json.end();
    }
    json.end();
}

// The summary's rows as the report has them, a campaign's then VBS: the page
// shows them unfiltered and recomputes them only for a filter.
void summaryData(JsonWriter& json, const Report& report) {
    json.key("summary").array();
    for (const SummaryRow& row : report.summary) writeJsonObject(json, summaryColumns(), report, row);
    json.end().key("ranking").array();
    for (const RankingRow& row : report.ranking) writeJsonObject(json, rankingColumns(), report, row);
    // A pair as an array of its columns' values; none past the page's bound.
    json.end().key("pairs").array();
    if (pairsOnPage(report))
        for (const PairRow& pair : report.pairs) writeJsonArray(json, pairColumns(), report, pair);
    json.end();
}

// The runs, embedded once and by columns: a column per field and campaign over
// the instances; names given once and referred to by index; a run's status in
// one character; a log named by its shape around the instance's name, which
// most logs of a campaign share.
// The data's beginning, which the ranking does not touch: the campaigns and
// the summary's columns, the object left open.
std::string headData(const Report& report) {
    const std::size_t campaigns = report.campaigns.size();
    std::string out;
    JsonWriter json(out);
    json.object().key("limit").number(report.limit).key("clock").string(clockTime(report.clock));
    json.key("resolution").number(report.scoring.resolution).key("par").integer(report.scoring.par);
    json.key("rankBy").string(report.scoring.rankBy == RankBy::Solved ? "solved" : "par");
    json.key("checked").integer(report.checked ? 1 : 0).key("statuses").array();
    for (const char* status : {"SAT", "UNSAT", "UNKNOWN", "TIMEOUT", "MEMOUT", "ERROR"}) json.string(status);
    json.end().key("codes").string(kRunCodes).key("campaigns").array();
    for (std::size_t c = 0; c < campaigns; ++c) {
        const LogLinks links = logLinks(report.campaigns[c], report.folder);
        json.object().key("label").string(report.campaigns[c].label).key("limit").number(report.campaigns[c].limit).key("base");
        links.base.empty() ? json.null() : json.string(links.base);
        if (!links.archive.empty()) json.key("archive").string(links.archive);
        if (links.listed) json.key("listed").integer(1);
        // By the instance's index, so that the page finds a run's from its row.
        if (!links.bytes.empty()) {
            json.key("hrefs").object();
            for (std::size_t i = 0; i < report.instances.size(); ++i) {
                const InstanceRow& row = report.instances[i];
                const auto at = c < row.byCampaign.size() ? links.bytes.find(row.byCampaign[c]) : links.bytes.end();
                if (at != links.bytes.end()) json.key(std::to_string(i)).string(at->second);
            }
            json.end();
        }
        json.end();
    }
    json.end();
    summaryColumnsData(json, report);
    return out;
}

// The summary, the ranking and the pairs: the data's part the ranking makes, between the other two.
std::string rankedData(const Report& report) {
    std::string out;
    JsonWriter json(out);
    json.resume();
    summaryData(json, report);
    return out;
}

// The data's rest, the bulk, which the ranking does not touch either, after out.
void appendRunsData(const Report& report, std::string& out) {
    const std::size_t campaigns = report.campaigns.size();
    out.reserve(out.size() + 16 * report.instances.size() * (campaigns + 1) + 4096);
    JsonWriter json(out);
    json.resume();
    json.key("instances").array();
    for (const InstanceRow& row : report.instances) json.string(row.instance);
    json.end();

    // Families in name order; the page's filter and table refer to them by index.
    std::map<std::string, int> families;
    for (const FamilyRow& family : report.families) families.emplace(family.family, 0);
    bool anyFamily = !families.empty();
    for (const InstanceRow& row : report.instances)
        if (!row.family.empty()) {
            families.emplace(row.family.str(), 0);
            anyFamily = true;
        }
    json.key("families").array();
    if (anyFamily) {
        // Instances at a campaign's top level form a family of their own, only when there are some.
        for (const InstanceRow& row : report.instances)
            if (row.family.empty()) {
                families.emplace("", 0);
                break;
            }
        int index = 0;
        for (auto& [name, at] : families) {
            json.string(name);
            at = index++;
        }
    }
    json.end().key("family").array();
    if (anyFamily) {
        // Consecutive instances share a shared text most often: its index looked up once per run of them.
        const std::string* last = nullptr;
        int index = 0;
        for (const InstanceRow& row : report.instances) {
            if (&row.family.str() != last) {
                last = &row.family.str();
                index = families[*last];
            }
            json.integer(index);
        }
    }
    json.end();

    // By the one copy each shared text has: no text is compared. The empty one is 0.
    std::unordered_map<const std::string*, int> solvers, reasons;
    std::vector<std::string> solverNames{""}, reasonTexts{""};
    auto indexOf = [](std::unordered_map<const std::string*, int>& table, std::vector<std::string>& names,
                      const SharedText& text) {
        if (text.empty()) return 0;
        auto [at, added] = table.emplace(&text.str(), static_cast<int>(names.size()));
        if (added) names.push_back(text.str());
        return at->second;
    };
    const auto runAt = [&report](std::size_t c, std::size_t i) -> const Run* {
        const InstanceRow& row = report.instances[i];
        return c < row.byCampaign.size() ? row.byCampaign[c] : nullptr;
    };
    // The formulas' hashes, only once something was checked.
    json.key("hash").array();
    if (report.checked)
        for (const InstanceRow& row : report.instances) {
            const auto at = report.checks.find(row.instance);
            json.string(at == report.checks.end() ? std::string_view() : std::string_view(at->second.hash));
        }
    json.end().key("runs").array();
    for (std::size_t c = 0; c < campaigns; ++c) {
        std::string codes;
        codes.reserve(report.instances.size());
        for (std::size_t i = 0; i < report.instances.size(); ++i) codes += runCode(runAt(c, i));
        json.string(codes);
    }
    json.end();

    const auto column = [&](const char* name, const auto& cell) {
        json.key(name).array();
        for (std::size_t c = 0; c < campaigns; ++c) {
            json.array();
            for (std::size_t i = 0; i < report.instances.size(); ++i) cell(runAt(c, i));
            json.end();
        }
        json.end();
    };
    // Each run's time on the clock scored: the page's PAR-2, charts and table are on it.
    column("time", [&](const Run* run) {
        const OptionalDouble time = run ? scoredTime(*run, report.clock) : OptionalDouble();
        time ? json.number(*time) : json.integer(-1);
    });
    // A log's shape: its text before and after the instance's name, or the whole
    // log where the name is not in it; 0 for none.
    std::map<std::pair<std::string, std::string>, int> shapeIndex;
    std::vector<std::pair<std::string, std::string>> shapes{{"", ""}};
    std::vector<bool> whole{true};
    const auto shapeOf = [&](const Run* run, const std::string& instance) {
        if (!run) return 0;
        const std::string_view log = run->log;
        const std::size_t at = instance.empty() ? std::string::npos : log.rfind(instance);
        // A log shown with escapes is given whole, so that the page shows it as every file does.
        const bool literal = at == std::string::npos || !shownAsIs(log);
        std::pair<std::string, std::string> key =
            literal ? std::pair{std::string(log), std::string("\x01")}
                    : std::pair{std::string(log.substr(0, at)), std::string(log.substr(at + instance.size()))};
        auto [found, added] = shapeIndex.emplace(std::move(key), static_cast<int>(shapes.size()));
        if (added) {
            shapes.push_back(found->first);
            whole.push_back(literal);
        }
        return found->second;
    };
    for (const auto& [name, kind] : {std::pair{"log", 0}, {"solver", 1}, {"reason", 2}}) {
        json.key(name).array();
        for (std::size_t c = 0; c < campaigns; ++c) {
            RunLengths lengths(json);
            for (std::size_t i = 0; i < report.instances.size(); ++i) {
                const Run* run = runAt(c, i);
                lengths.add(!run       ? 0
                            : kind == 0 ? shapeOf(run, report.instances[i].instance)
                            : kind == 1 ? indexOf(solvers, solverNames, run->solver)
                                        : indexOf(reasons, reasonTexts, run->reason));
            }
            lengths.end();
        }
        json.end();
    }
    // Per run: 1 for an answer a checked certificate backs, 2 for one --certified leaves unsolved, else 0.
    json.key("certs").array();
    for (std::size_t c = 0; c < campaigns; ++c) {
        RunLengths lengths(json);
        for (std::size_t i = 0; i < report.instances.size(); ++i) {
            const Run* run = runAt(c, i);
            lengths.add(!run ? 0 : certifiedAnswer(*run) ? 1 : run->check == Run::Check::Uncertified ? 2 : 0);
        }
        lengths.end();
    }
    json.end();
    // A shape is [before, after] around the name, or the whole log as a string.
    json.key("shapes").array();
    for (std::size_t s = 0; s < shapes.size(); ++s)
        if (whole[s])
            json.string(shapes[s].first);
        else
            json.array().string(shapes[s].first).string(shapes[s].second).end();
    json.end();
    for (const auto& [name, texts] : {std::pair{"solvers", &solverNames}, {"reasons", &reasonTexts}}) {
        json.key(name).array();
        for (const std::string& text : *texts) json.string(text);
        json.end();
    }
    // The user's fields (--field): per field its name, its values given once, and per
    // campaign each run's value by index, 0 for none.
    json.key("fields").array();
    for (std::size_t f = 0; f < fieldColumns().size(); ++f) {
        std::map<std::string_view, int> index{{std::string_view(), 0}};
        std::vector<std::string_view> values{std::string_view()};
        json.object().key("name").string(fieldColumns()[f]).key("runs").array();
        for (std::size_t c = 0; c < campaigns; ++c) {
            RunLengths lengths(json);
            for (std::size_t i = 0; i < report.instances.size(); ++i) {
                const Run* run = runAt(c, i);
                const std::string_view value = run ? fieldValue(*run, f) : std::string_view();
                const auto [at, added] = index.emplace(value, static_cast<int>(values.size()));
                if (added) values.push_back(value);
                lengths.add(at->second);
            }
            lengths.end();
        }
        json.end().key("values").array();
        for (const std::string_view value : values) json.string(value);
        json.end().end();
    }
    json.end();

    // The virtual best solver: its solving run's campaign, else the status of
    // the run that counts for it; and which answers were claimed.
    struct Best {
        int campaign = -1, status = -1, claimed = 0;
    };
    const auto bestOf = [&](const InstanceRow& row) {
        Best best;
        const Run* counted = vbsRun(row.byCampaign, report.clock);
        for (std::size_t c = 0; c < campaigns && c < row.byCampaign.size(); ++c) {
            const Run* run = row.byCampaign[c];
            if (!run) continue;
            if (run == row.best) best.campaign = static_cast<int>(c);
            const std::optional<Status> claim = run->claim();
            if (claim == Status::Sat) best.claimed |= 1;
            if (claim == Status::Unsat) best.claimed |= 2;
        }
        // A wrong answer that counts for the VBS solves nothing: the page's code past the statuses, "unsolved".
        best.status = row.best                                          ? statusCode(row.best->status)
                      : counted && counted->check == Run::Check::Wrong ? 6
                      : counted                                         ? statusCode(counted->status)
                                                                        : -1;
        return best;
    };
    for (const auto& [name, field] : {std::pair{"best", &Best::campaign}, {"vbsStatus", &Best::status}, {"claims", &Best::claimed}}) {
        json.key(name).array();
        for (const InstanceRow& row : report.instances) json.integer(bestOf(row).*field);
        json.end();
    }
    json.end();
}

// The campaigns in the ranking's order where there is one, else in
// command-line order; VBS last either way.
std::vector<std::size_t> summaryOrder(const Report& report) {
    std::vector<std::size_t> order;
    std::vector<bool> placed(report.summary.size(), false);
    for (const RankingRow& row : report.ranking)
        if (row.campaign < report.campaigns.size() && !placed[row.campaign]) {
            order.push_back(row.campaign);
            placed[row.campaign] = true;
        }
    for (std::size_t c = 0; c < report.summary.size(); ++c)
        if (!placed[c]) order.push_back(c);
    return order;
}

std::string range(const std::optional<Interval>& interval, bool times) {
    if (!interval) return {};
    const auto show = [times](double v) { return times ? pageSeconds(v) : nineDigits(v); };
    return "<small class=\"ci\" title=\"95 % interval of the bootstrap\">[" + show(interval->low) + ", " +
           show(interval->high) + "]</small>";
}

// The summary table's rows, in the summary's order, each column's best marked.
std::string summaryRows(const Report& report) {
    std::vector<const RankingRow*> ranked(report.summary.size(), nullptr);
    for (const RankingRow& row : report.ranking)
        if (row.campaign < ranked.size()) ranked[row.campaign] = &row;
    const std::vector<OnPage>& from = onPage();
    // The best of each marked column over the campaigns, as a value compares.
    std::vector<std::optional<double>> best(std::size(kSummaryOnPage));
    for (std::size_t k = 0; k < best.size(); ++k) {
        const PageColumn& column = kSummaryOnPage[k];
        if (column.best == 0) continue;
        if (column.best > 0) best[k] = 1;  // a count of 0 is nobody's best
        for (const SummaryRow& row : report.summary) {
            const Value v = valueOf(from[k].value, report, row);
            if (row.vbs || v.none) continue;
            const double x = v.kind == Value::Kind::Whole ? static_cast<double>(v.whole) : v.number;
            if (!best[k] || column.best * (x - *best[k]) > 0) best[k] = x;
        }
    }
    const auto td = [](bool top, const std::string& text, const std::string& title = "") {
        return std::string("<td") + (top ? " class=\"top\"" : "") + (title.empty() ? "" : " title=\"" + title + "\"") +
               ">" + text + "</td>";
    };
    std::ostringstream html;
    for (const std::size_t c : summaryOrder(report)) {
        const SummaryRow& row = report.summary[c];
        const RankingRow* rank = ranked[c];
        const bool vbs = row.vbs;
        html << "<tr" << (vbs ? " class=\"vbs\"" : "") << ">";
        for (std::size_t k = 0; k < std::size(kSummaryOnPage); ++k) {
            const PageColumn& column = kSummaryOnPage[k];
            const Value v = valueOf(from[k].value, report, row);
            const double x = v.kind == Value::Kind::Whole ? static_cast<double>(v.whole) : v.number;
            const bool top = !vbs && best[k] && !v.none && x == *best[k];
            const auto interval = [&](bool times) {
                if (!rank || !from[k].range) return std::string();
                const Value r = valueOf(from[k].range, report, *rank);
                return r.none ? std::string() : range(Interval{r.number, r.high}, times);
            };
            switch (column.form) {
                case Form::Rank: {
                    std::string rankCell = "&mdash;", rankTitle;
                    if (rank && rank->rank == 0) {
                        rankTitle = "unranked: " + esc(rank->unranked);
                    } else if (rank) {
                        rankCell = std::to_string(rank->rank);
                        if (rank->distinguishable == false) rankCell += "<span class=\"same\">&asymp;</span>";
                        if (rank->rankLow && rank->rankHigh)
                            rankCell += "<small class=\"ci\">" + std::to_string(*rank->rankLow) + "&ndash;" +
                                        std::to_string(*rank->rankHigh) + "</small>";
                        if (rank->firstShare)
                            rankTitle = "first in " + pageSeconds(100 * *rank->firstShare) + " % of the resamples";
                        if (rank->distinguishable == false) rankTitle += "; not told apart from the first";
                    }
                    if (vbs) rankCell.clear();
                    html << td(false, rankCell, rankTitle);
                    break;
                }
                case Form::Label:
                    html << "<td class=\"text label\" title=\"" << esc(row.campaign) << "\">" << esc(row.campaign) << "</td>";
                    break;
                case Form::Count: html << td(top, (v.none ? "&mdash;" : std::to_string(v.whole)) + interval(false)); break;
                case Form::Seconds: {
                    std::string title;
                    if (from[k].total)
                        if (const Value sum = valueOf(from[k].total, report, row); !sum.none)
                            title = scoreWords(column.totalText, report) + " " + pageSeconds(sum.number) + " s";
                    html << td(top, (v.none ? "&mdash;" : pageSeconds(v.number)) + interval(true), title);
                    break;
                }
                case Form::Alert:
                    html << "<td" << (v.whole > 0 ? " class=\"alert\" title=\"" + std::string(column.why) + "\"" : "")
                         << ">" << v.whole << "</td>";
                    break;
            }
        }
        html << "</tr>\n";
    }
    return html.str();
}

// Why a campaign's PAR-2 and time solved are empty, where they are.
std::string untimedNotes(const Report& report) {
    std::ostringstream html;
    for (const SummaryRow& row : report.summary)
        if (row.untimed > 0)
            html << "<p class=\"note warn\">" << esc(row.campaign) << ": " << parLabel(report.scoring) << " and time solved are left empty, as "
                 << row.untimed << (&row == &report.summary.back()
                                        ? (row.untimed == 1 ? " instance is solved only by runs" : " instances are solved only by runs")
                                        : (row.untimed == 1 ? " solved run" : " solved runs"))
                 << (report.clock == Clock::Wall ? " without a stated wall time.</p>\n" : " without a stated time.</p>\n");
    return html.str();
}

std::string campaignRows(const Report& report) {
    std::ostringstream html;
    for (const Campaign& campaign : report.campaigns)
        html << "<tr><td class=\"text\">" << esc(campaign.label) << "</td><td class=\"text\">" << esc(campaign.directory)
             << "</td><td>" << campaign.runs.size() << "</td><td>"
             << (campaign.limit ? nineDigits(*campaign.limit) : "&mdash;") << "</td></tr>\n";
    return html.str();
}

// The family's winner as the ranking names it; where it names none, the
// campaign that solves most of it, then the least mean PAR-2, then the first.
std::optional<std::size_t> winnerOf(const Report& report, const FamilyRow& family) {
    if (family.winner) return *family.winner < report.campaigns.size() ? family.winner : std::nullopt;
    std::optional<std::size_t> winner;
    for (std::size_t c = 0; c < family.rows.size() && c < report.campaigns.size(); ++c) {
        const SummaryRow& row = family.rows[c];
        if (row.solved == 0) continue;
        if (!winner) {
            winner = c;
            continue;
        }
        const SummaryRow& other = family.rows[*winner];
        const auto mean = meanPar2(row), otherMean = meanPar2(other);
        if (row.solved > other.solved || (row.solved == other.solved && mean && (!otherMean || *mean < *otherMean)))
            winner = c;
    }
    return winner;
}

// The whole section, only when there are families: a row per campaign (in the
// summary's order) and a column per family, so that many campaigns read down
// rather than across; each family's best marked and its winner named.
std::string familiesSection(const Report& report) {
    if (report.families.empty()) return {};
    std::ostringstream html;
    html << "<section id=\"families\">\n<h2>Families</h2>\n<p class=\"note\">Solved instances and mean "
         << parLabel(report.scoring)
         << " (s) per "
            "family and campaign, by the summary's rules; the best of each family in bold. Click a heading to sort.</p>\n"
         << "<div class=\"scroll\"><table class=\"families sortable-table\" id=\"families-table\">\n<thead><tr>"
         << "<th>Campaign</th>";
    for (const FamilyRow& family : report.families) {
        int instances = 0;
        for (const SummaryRow& row : family.rows) instances = std::max(instances, row.instances);
        const std::string name = family.family.empty() ? "(top level)" : esc(family.family);
        html << "<th class=\"run\" title=\"" << name << ": " << instances << " instances\">" << name << "<small class=\"ci\">"
             << instances << "</small></th>";
    }
    html << "</tr></thead>\n<tbody>\n";
    // Per family: the most solved and the least mean PAR-2 over the campaigns.
    std::vector<int> most(report.families.size(), 1);  // a count of 0 is nobody's best
    std::vector<std::optional<double>> least(report.families.size());
    for (std::size_t f = 0; f < report.families.size(); ++f)
        for (std::size_t c = 0; c < report.families[f].rows.size() && c < report.campaigns.size(); ++c) {
            const SummaryRow& row = report.families[f].rows[c];
            most[f] = std::max(most[f], row.solved);
            if (const auto mean = meanPar2(row); mean && (!least[f] || *mean < *least[f])) least[f] = mean;
        }
    std::vector<std::optional<std::size_t>> winners;
    for (const FamilyRow& family : report.families) winners.push_back(winnerOf(report, family));
    for (const std::size_t c : summaryOrder(report)) {
        const bool vbs = c >= report.campaigns.size();
        html << "<tr" << (vbs ? " class=\"vbs\"" : "") << "><td class=\"text label\" title=\""
             << esc(vbs ? std::string("VBS") : report.campaigns[c].label) << "\">"
             << esc(vbs ? std::string("VBS") : report.campaigns[c].label) << "</td>";
        for (std::size_t f = 0; f < report.families.size(); ++f) {
            const FamilyRow& family = report.families[f];
            if (c >= family.rows.size()) {
                html << "<td class=\"run\"></td>";
                continue;
            }
            const SummaryRow& row = family.rows[c];
            const std::optional<double> mean = meanPar2(row);
            const bool winner = winners[f] == c;
            html << "<td class=\"run" << (winner ? " winner" : "") << "\" data-v=\"" << row.solved << "\""
                 << (winner ? " title=\"first on this family\"" : "") << "><span"
                 << (!vbs && row.solved == most[f] ? " class=\"top\"" : "") << ">" << row.solved << "</span><small"
                 << (!vbs && mean && mean == least[f] ? " class=\"ci top\"" : " class=\"ci\"") << ">"
                 << (mean ? pageSeconds(*mean) : "&mdash;") << "</small></td>";
        }
        html << "</tr>\n";
    }
    // The winners' row stays under the campaigns whatever the sort.
    html << "</tbody>\n<tfoot><tr class=\"winners\"><td class=\"text\">Winner</td>";
    for (const std::optional<std::size_t>& winner : winners) {
        const std::string label = winner ? esc(report.campaigns[*winner].label) : std::string("&mdash;");
        html << "<td class=\"run text label\" title=\"" << label << "\">" << label << "</td>";
    }
    html << "</tr></tfoot>\n";
    html << "</table></div>\n</section>\n";
    return html.str();
}

std::string figcaption(const std::string& file) {
    const std::string stem = file.size() > 4 && file.ends_with(".svg") ? file.substr(0, file.size() - 4) : file;
    return "<figcaption>" + esc(stem) + "<a href=\"" + esc(file) + "\">svg</a><a href=\"" + esc(stem) +
           ".gp\">gnuplot script</a><a href=\"" + esc(stem) + ".dat\">data</a></figcaption>\n";
}

std::string inlined(const std::string& dir, const std::string& file, std::size_t index) {
    std::string prefix = "p";  // ids unique across the page's plots
    prefix += std::to_string(index + 1);
    prefix += '-';
    const std::string svg = inlineSvg(readFile(dir + "/" + file), prefix);
    return svg.empty() ? "<p class=\"note\">" + esc(file) + " could not be read.</p>\n" : svg + "\n";
}

// Why the static plots are missing, when they are; the usual cause told with its fix.
std::string plotNote(const std::vector<std::string>& svgFiles, const std::string& failure) {
    if (failure.find("gnuplot not found") != std::string::npos)
        return "<p class=\"note\">The static plots were not drawn: gnuplot, which draws them, was not found on PATH. "
               "Install it (on Debian or Ubuntu: <code>apt install gnuplot-nox</code>) and run quorvex-report again.</p>\n";
    if (!failure.empty())
        return std::string("<p class=\"note\">") +
               (svgFiles.empty() ? "The static plots were not drawn: " : "Not every static plot was drawn: ") +
               esc(failure) + "</p>\n";
    return svgFiles.empty() ? "<p class=\"note\">No static plots were drawn.</p>\n" : "";
}

// The static plots for pages without scripts: the cactus ones wide, the scatter ones side by side.
std::string figures(const Report& report, const std::vector<std::string>& svgFiles, const std::string& dir,
                    bool cactus) {
    std::ostringstream html;
    bool any = false;
    for (std::size_t i = 0; i < svgFiles.size(); ++i) {
        if ((svgFiles[i].rfind("cactus", 0) == 0) != cactus) continue;
        if (!cactus && !any) html << "<div class=\"plots\">\n";
        any = true;
        html << (cactus ? "<figure class=\"wide\">\n<noscript>" : "<figure>\n<noscript>") << inlined(dir, svgFiles[i], i)
             << "</noscript>\n" << figcaption(svgFiles[i]) << "</figure>\n";
    }
    if (!cactus && any)
        html << "</div>\n";
    else if (!cactus && report.campaigns.size() > 4)
        html << "<p class=\"note\">With more than 4 campaigns, static scatter plots are drawn only for the pairs asked "
                "with --scatter.</p>\n";
    return html.str();
}

std::string disagreements(const Report& report) {
    if (report.disagreements.empty()) return "<p class=\"note\">No instance is SAT in one campaign and UNSAT in another.</p>\n";
    auto list = [](const std::vector<std::string>& labels) {
        std::string out;
        for (const std::string& label : labels) out += (out.empty() ? "" : ", ") + esc(label);
        return out;
    };
    std::ostringstream html;
    html << "<p class=\"note warn\">" << report.disagreements.size()
         << (report.disagreements.size() == 1 ? " instance is" : " instances are")
         << " SAT in one campaign and UNSAT in another: one of them is wrong (also in "
            "<a href=\"disagreements.csv\">disagreements.csv</a>).</p>\n"
         << "<div class=\"scroll\"><table class=\"disagreements\">\n<thead><tr><th>Instance</th><th class=\"text\">SAT in</th>"
            "<th class=\"text\">UNSAT in</th></tr></thead>\n<tbody>\n";
    for (const Disagreement& d : report.disagreements)
        html << "<tr><td class=\"text\">" << esc(d.instance) << "</td><td class=\"text wrap\">" << list(d.satCampaigns)
             << "</td><td class=\"text wrap\">" << list(d.unsatCampaigns) << "</td></tr>\n";
    html << "</tbody></table></div>\n";
    return html.str();
}

// The whole section, only once answers were checked.
std::string wrongAnswersSection(const Report& report) {
    if (!report.checked) return {};
    std::ostringstream html;
    html << "<section id=\"wrong\">\n<h2>Wrong answers</h2>\n";
    std::size_t count = 0;
    for (const Campaign& campaign : report.campaigns)
        for (const Run& run : campaign.runs) count += run.check == Run::Check::Wrong;
    if (count == 0) {
        html << "<p class=\"note\">No answer is disproved by a model, a formula or the metadata.</p>\n</section>\n";
        return html.str();
    }
    html << "<p class=\"note warn\">" << count << (count == 1 ? " answer is" : " answers are")
         << " wrong: each counts as unsolved (also in <a href=\"runs.csv\">runs.csv</a>, column check).</p>\n"
         << "<div class=\"scroll\"><table class=\"wrong\" id=\"wrong-table\">\n<thead><tr><th>Campaign</th>"
            "<th class=\"text\">Instance</th><th class=\"text\">Answer</th><th class=\"text\">Why</th></tr></thead>\n"
            "<tbody>\n";
    for (const Campaign& campaign : report.campaigns)
        for (const Run& run : campaign.runs)
            if (run.check == Run::Check::Wrong)
                html << "<tr><td class=\"text\">" << esc(campaign.label) << "</td><td class=\"text\">" << esc(run.instance)
                     << "</td><td class=\"text\">" << statusName(run.status) << "</td><td class=\"text wrap\">"
                     << esc(run.reason) << "</td></tr>\n";
    html << "</tbody></table></div>\n</section>\n";
    return html.str();
}

// The whole section, only against a baseline: each campaign's counts, then
// the regressions themselves (the first few hundred; all are in regressions.csv).
std::string regressionsSection(const Report& report) {
    if (!report.baselined) return {};
    std::ostringstream html;
    html << "<section id=\"regressions\">\n<h2>Against the baseline</h2>\n"
         << "<div class=\"scroll\"><table class=\"baseline\">\n<thead><tr><th>Campaign</th><th class=\"text\">Baseline</th>"
            "<th>Newly solved</th><th>No longer solved</th><th>Answer changed</th><th>Wrong now</th>"
            "<th>No longer wrong</th><th>Both solve</th><th>Slower</th><th>Faster</th><th>Median time ratio</th></tr>"
            "</thead>\n<tbody>\n";
    for (const BaselineRow& row : report.baselines) {
        html << "<tr><td class=\"text\">" << esc(report.campaigns[row.campaign].label) << "</td><td class=\"text\">"
             << esc(row.baseline) << "</td><td>" << row.newlySolved << "</td><td"
             << (row.noLongerSolved > 0 ? " class=\"alert\"" : "") << ">" << row.noLongerSolved << "</td><td>"
             << row.answerChanged << "</td><td" << (row.wrongNow > 0 ? " class=\"alert\"" : "") << ">" << row.wrongNow
             << "</td><td>" << row.noLongerWrong << "</td><td>" << row.both << "</td><td>" << row.slower << "</td><td>"
             << row.faster << "</td><td>" << (row.medianRatio ? nineDigits(*row.medianRatio) : "&mdash;") << "</td></tr>\n";
    }
    html << "</tbody></table></div>\n";
    constexpr std::size_t shown = 500;
    std::size_t regressions = 0;
    for (const RegressionRow& row : report.regressions) regressions += row.regression;
    if (regressions == 0) {
        html << "<p class=\"note\">No instance is no longer solved, and no answer became wrong "
                "(every change is in <a href=\"regressions.csv\">regressions.csv</a>).</p>\n</section>\n";
        return html.str();
    }
    html << "<p class=\"note warn\">" << regressions << (regressions == 1 ? " instance is" : " instances are")
         << " no longer solved or answered wrong now"
         << (regressions > shown ? ", the first " + std::to_string(shown) + " here" : std::string())
         << " (every change is in <a href=\"regressions.csv\">regressions.csv</a>).</p>\n"
         << "<div class=\"scroll\"><table class=\"regressions\">\n<thead><tr><th>Campaign</th><th class=\"text\">Instance"
            "</th><th class=\"text\">Before</th><th class=\"text\">Now</th><th>Before (s)</th><th>Now (s)</th>"
            "<th class=\"text\">Change</th></tr></thead>\n<tbody>\n";
    const auto status = [](const std::optional<Status>& value) -> std::string {
        return value ? statusName(*value) : "&mdash;";
    };
    const auto time = [](const std::optional<double>& value) { return value ? pageSeconds(*value) : "&mdash;"; };
    std::size_t written = 0;
    for (const RegressionRow& row : report.regressions) {
        if (!row.regression) continue;
        if (written++ == shown) break;
        html << "<tr><td class=\"text\">" << esc(report.campaigns[row.campaign].label) << "</td><td class=\"text\">"
             << esc(row.instance) << "</td><td class=\"text\">" << status(row.before) << "</td><td class=\"text\">"
             << status(row.after) << "</td><td>" << time(row.beforeTime) << "</td><td>" << time(row.afterTime)
             << "</td><td class=\"text\">" << esc(row.change) << "</td></tr>\n";
    }
    html << "</tbody></table></div>\n</section>\n";
    return html.str();
}

// The line under the title: what the report covers.
std::string meta(const Report& report) {
    const auto count = [](std::size_t n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    std::string line = count(report.campaigns.size(), "campaign") + " &middot; " + count(report.instances.size(), "instance") +
                       " &middot; " + (report.limit ? "time limit " + nineDigits(*report.limit) + " s" : "no time limit") +
                       " &middot; scored on " + clockTime(report.clock);
    if (report.unreadable) line += " &middot; " + count(report.unreadable, "unreadable log");
    // Instances left out of every score, by cause: a reader of the page sees what it does not cover.
    if (!report.leftOut.empty() || !report.leftOutBy.empty()) {
        std::string causes;
        for (const auto& [cause, n] : report.leftOutBy) causes += (causes.empty() ? "" : "; ") + esc(cause) + ": " + std::to_string(n);
        line += " &middot; left out: " + count(report.leftOut.size(), "instance") + " (" + causes + ")";
    }
    return line;
}

using Placeholder = std::pair<std::string_view, std::string_view>;

// Hands write the frame piece by piece, each {{name}} replaced by its value
// (one not given stays as it is); false as soon as write is.
bool fill(std::string_view frame, std::initializer_list<Placeholder> values, const PagePieces& write) {
    for (std::size_t at = frame.find("{{"); at != std::string_view::npos; at = frame.find("{{")) {
        const std::size_t end = frame.find("}}", at);
        if (end == std::string_view::npos) break;
        const std::string_view name = frame.substr(at + 2, end - at - 2);
        const auto value = std::ranges::find(values, name, &Placeholder::first);
        if (!write(frame.substr(0, at)) || !write(value != values.end() ? value->second : frame.substr(at, end + 2 - at)))
            return false;
        frame.remove_prefix(end + 2);
    }
    return write(frame);
}

// The template as embedded, less the comment it opens with for its readers.
std::string_view frame() {
    std::string_view html = kPageHtml;
    if (const std::size_t end = html.find("-->\n"); html.starts_with("<!--") && end != std::string_view::npos)
        html.remove_prefix(end + 4);
    return html;
}

}  // namespace

std::string renderPage(const Report& report, const std::vector<std::string>& svgFiles, const std::string& dir,
                       const std::string& plotFailure) {
    return renderPageAwaiting(report, [&](std::vector<std::string>& files, std::string& failure) {
        files = svgFiles;
        failure = plotFailure;
    }, dir);
}

std::string renderPageAwaiting(const Report& report, const AwaitPlots& awaitPlots, const std::string& dir) {
    std::string page;
    writePage(report, awaitPlots, dir, [&page](std::string_view piece) {
        page += piece;
        return true;
    });
    return page;
}

PageData renderRunsData(const Report& report) {
    PageData data{headData(report), {}};
    appendRunsData(report, data.runs);
    return data;
}

std::string renderPageData(const Report& report) {
    std::string data = headData(report) + rankedData(report);
    appendRunsData(report, data);
    return data;
}

bool writePage(const Report& report, const AwaitPlots& awaitPlots, const std::string& dir, const PagePieces& write) {
    // The table's data first, the bulk of the work: the plots may still be drawn meanwhile.
    return writePage(report, renderRunsData(report), awaitPlots, dir, write);
}

bool writePage(const Report& report, const PageData& data, const AwaitPlots& awaitPlots, const std::string& dir,
               const PagePieces& write) {
    // What comes before the plots is made while they may still be drawn; nothing is written until they are.
    const std::string summary = summaryRows(report), notes = untimedNotes(report), campaigns = campaignRows(report),
                      families = familiesSection(report);
    std::vector<std::string> svgFiles;
    std::string plotFailure;
    awaitPlots(svgFiles, plotFailure);
    const std::string disagreementCount = std::to_string(report.disagreements.size());
    // --par and --rank-by in the page's own words.
    const std::string par = parLabel(report.scoring);
    const std::string penalty = report.scoring.par == 1   ? "once"
                                : report.scoring.par == 2 ? "twice"
                                                          : std::to_string(report.scoring.par) + " times";
    const bool bySolved = report.scoring.rankBy == RankBy::Solved;
    const std::string rankRule = rankRuleOf(report);
    const std::string rankNote =
        bySolved ? "by solved, then mean time of the solved runs" : "by mean " + par + " (" + par + " per instance), ties by solved";
    // The data goes out as it is, never copied into the page's text.
    return fill(frame(),
                {{"style", kPageCss},
                 {"meta", meta(report)},
                 {"clockTime", report.clock == Clock::Wall ? "Wall time" : "CPU time"},
                 {"clockTimeLower", clockTime(report.clock)},
                 {"par", par},
                 {"penalty", penalty},
                 {"rankRule", rankRule},
                 {"rankNote", rankNote},
                 {"familiesLink", report.families.empty() ? "" : "<a href=\"#families\">Families</a>"},
                 {"disagreementCount", disagreementCount},
                 {"wrongLink", report.checked ? "<a href=\"#wrong\">Wrong answers</a>" : ""},
                 {"regressionsLink", report.baselined ? "<a href=\"#regressions\">Baseline</a>" : ""},
                 {"summaryHead", summaryHead(report)},
                 {"summaryRows", summary},
                 {"untimedNotes", notes},
                 {"campaignRows", campaigns},
                 {"families", families},
                 {"plotNote", plotNote(svgFiles, plotFailure)},
                 {"cactusFigures", figures(report, svgFiles, dir, true)},
                 {"scatterFigures", figures(report, svgFiles, dir, false)},
                 {"pairs", pairsSection(report)},
                 {"disagreements", disagreements(report)},
                 {"wrongAnswers", wrongAnswersSection(report)},
                 {"regressions", regressionsSection(report)},
                 {"dataHead", data.head},
                 {"dataRanked", rankedData(report)},
                 {"dataRuns", data.runs},
                 {"chartJs", kChartJs},
                 {"script", kPageJs},
                 {"version", QUORVEX_VERSION}},
                write);
}
