// quorvex-report's plots: writes a gnuplot script and data file per plot and
// runs gnuplot on each, so the user keeps editable sources beside every SVG.
#include "plots.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <type_traits>

#include "output.hpp"
#include "ranking.hpp"
#include "summary.hpp"

extern char** environ;

namespace {

// Colour-blind safe (Okabe-Ito), then dash patterns once the colours run out.
const char* const kColours[] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7", "#E69F00", "#56B4E9", "#F0E442", "#999999"};
constexpr int kColourCount = sizeof kColours / sizeof kColours[0];

// A gnuplot single-quoted string: no escapes are processed inside, '' stands
// for a quote, and a line break would end the command, so controls go.
std::string gpQuote(const std::string& text) {
    std::string out = "'";
    for (unsigned char c : text) {
        if (c == '\'')
            out += "''";
        else if (c < 0x20 || c == 0x7f)
            out += ' ';
        else
            out += static_cast<char>(c);
    }
    return out + "'";
}

// Text gnuplot draws, quoted for gnuplot and made fit for the SVG: gnuplot
// escapes '<' and '&' but writes the rest as it is, and XML forbids "]]>" in
// text, bytes that are not UTF-8 and the characters U+FFFE and U+FFFF. An
// invisible word joiner splits "]]>"; the two characters become U+FFFD, and
// bytes that are not UTF-8 are shown escaped ("\xFE"), as in every file.
std::string gpText(const std::string& text) {
    std::string drawn;
    const std::string valid = shownText(text);
    drawn.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size(); ++i) {
        if (valid.compare(i, 3, "\xEF\xBF\xBE") == 0 || valid.compare(i, 3, "\xEF\xBF\xBF") == 0) {
            drawn += "\xEF\xBF\xBD";
            i += 2;
            continue;
        }
        if (valid[i] == '>' && drawn.ends_with("]]")) drawn += "\xE2\x81\xA0";
        drawn += valid[i];
    }
    return gpQuote(drawn);
}

// A data file column: gnuplot has no escapes there, so the quote becomes an
// apostrophe and a line break cannot start a new row.
std::string datQuote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : shownText(text)) {
        if (c == '"')
            out += '\'';
        else if (c < 0x20 || c == 0x7f)
            out += ' ';
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

// Text for a comment line of a data file or script.
std::string commentText(const std::string& text) {
    std::string out;
    for (unsigned char c : shownText(text)) out += (c < 0x20 || c == 0x7f) ? ' ' : static_cast<char>(c);
    return out;
}

std::string fileLabel(const std::string& label) {
    std::string out;
    for (unsigned char c : label) {
        if (out.size() >= 40) break;
        out += (std::isalnum(c) || c == '-' || c == '_' || c == '.') ? static_cast<char>(c) : '_';
    }
    return out.empty() ? "campaign" : out;
}

// Where the plots sit: the axis range, and the border that unsolved runs are
// placed on.
struct Scale {
    double low = 0.1, border = 1.0;
    std::string note;     // how the border was chosen
    std::string limited;  // the limit, for the cactus
};

std::optional<double> solvedTime(const Run* run, Clock clock) {
    if (run && solvedRight(*run)) return scoredTime(*run, clock);
    return std::nullopt;
}

Scale scaleOf(const Report& report) {
    double smallest = 0, largest = 0;
    for (const InstanceRow& row : report.instances)
        for (const Run* run : row.byCampaign)
            if (auto t = solvedTime(run, report.clock)) {
                if (*t > 0 && (smallest == 0 || *t < smallest)) smallest = *t;
                largest = std::max(largest, *t);
            }
    Scale scale;
    if (smallest > 0) scale.low = std::max(0.001, std::pow(10.0, std::floor(std::log10(smallest * 0.9))));
    if (report.limit && *report.limit > 0) {
        scale.border = std::max(*report.limit, largest);
        scale.note = "unsolved at the time limit, " + nineDigits(scale.border) + " s";
        scale.limited = "time limit " + nineDigits(*report.limit) + " s";
    } else {
        scale.border = largest > 0 ? 2 * largest : 1.0;
        scale.note = "no time limit: unsolved at 2\u00d7 the largest time, " + nineDigits(scale.border) + " s";
        scale.limited = "no time limit";
    }
    if (scale.border <= scale.low) scale.border = scale.low * 10;
    return scale;
}

double clampLow(double t, const Scale& scale) { return std::max(t, scale.low); }

const char* const kTerminalHead =
    "set encoding utf8\n"
    "set terminal svg size %W%,%H% dynamic noenhanced font 'sans-serif,13' background rgb 'white'\n";

std::string terminal(int width, int height) {
    std::string s = "reset\n";  // whatever ~/.gnuplot set
    s += kTerminalHead;
    s.replace(s.find("%W%"), 3, std::to_string(width));
    s.replace(s.find("%H%"), 3, std::to_string(height));
    return s;
}

const char* const kStyle =
    "set border 3 lw 1.2\n"
    "set tics nomirror out\n"
    "set grid xtics ytics mxtics lc rgb '#e0e0e0' lw 1\n";

bool writeFile(const std::string& path, const std::string& content, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Runs gnuplot on script inside dir, without a shell; gnuplot's own message
// becomes the error when it fails.
bool runGnuplot(const std::string& dir, const std::string& script, std::string& error) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string program = "gnuplot";
    std::vector<char*> argv = {program.data(), const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = 0;
    // The stop signals are blocked here for the thread that waits for them;
    // gnuplot gets them as usual, so Ctrl-C stops it too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, stops;
    sigemptyset(&none);
    sigemptyset(&stops);
    for (const int stop : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, stop);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    int rc = posix_spawnp(&pid, "gnuplot", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        error = rc == ENOENT ? "gnuplot not found on PATH (install gnuplot, e.g. Debian's gnuplot-nox)"
                             : "cannot run gnuplot: " + std::string(std::strerror(rc));
        return false;
    }
    std::string messages;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            if (messages.size() < 8192) messages.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    while (!messages.empty() && (messages.back() == '\n' || messages.back() == ' ')) messages.pop_back();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        error = "gnuplot not found on PATH (install gnuplot, e.g. Debian's gnuplot-nox)";
    else
        error = "gnuplot failed on " + dir + "/" + script + (messages.empty() ? "" : ": " + messages);
    return false;
}

// Writes name.gp and name.dat, runs gnuplot, and checks the SVG came out.
bool drawPlot(const std::string& dir, const std::string& name, const std::string& script, const std::string& data,
              std::vector<std::string>& svgFiles, std::string& error) {
    if (!writeFile(dir + "/" + name + ".dat", data, error) || !writeFile(dir + "/" + name + ".gp", script, error))
        return false;
    std::remove((dir + "/" + name + ".svg").c_str());
    if (!runGnuplot(dir, name + ".gp", error)) return false;
    std::ifstream svg(dir + "/" + name + ".svg", std::ios::binary);
    if (!svg || svg.peek() == std::ifstream::traits_type::eof()) {
        error = "gnuplot wrote no " + dir + "/" + name + ".svg";
        return false;
    }
    svgFiles.push_back(name + ".svg");
    return true;
}

std::string lineStyle(int index) {
    std::string s = "lc rgb '" + std::string(kColours[index % kColourCount]) + "' lw 2";
    if (index >= kColourCount) s += " dt " + std::to_string(2 + index / kColourCount % 4);
    return s;
}

// The cactus's key stands beside the plot up to this many lines and labels
// this long (in characters); past either, below it.
constexpr std::size_t kCactusKeyBeside = 12, kCactusKeyLabel = 32;

// The cactus as the page draws it: instances solved across, the time each
// count is reached up (logarithmic), a line per campaign in rank order and
// the VBS. A campaign with no timed solving run has no line and no key entry.
void cactus(const Report& report, const Scale& scale, std::string& script, std::string& data) {
    const std::size_t n = report.campaigns.size();
    std::ostringstream gp;
    // A hundred thousand lines and more: written straight into the text, number by number.
    const std::string clock = clockTime(report.clock);
    std::string text = "# Instances solved within a " + clock + ": time (s), solved; a block per line of cactus.gp.\n";
    text += "# Times below " + nineDigits(scale.low) + " s are drawn at " + nineDigits(scale.low) + " s.\n";
    const auto put = [&text](auto value) {
        if constexpr (std::is_floating_point_v<decltype(value)>)
            appendNineDigits(text, value);
        else
            appendWhole(text, static_cast<long long>(value));
    };
    std::vector<double> times;
    std::vector<std::size_t> timedSolved(n + 1, 0);
    for (std::size_t c = 0; c <= n; ++c) {
        times.clear();
        for (const InstanceRow& row : report.instances) {
            const Run* run = c < n ? (c < row.byCampaign.size() ? row.byCampaign[c] : nullptr) : row.best;
            if (auto t = solvedTime(run, report.clock)) times.push_back(*t);
        }
        std::sort(times.begin(), times.end());
        timedSolved[c] = times.size();
        // No empty block before the first.
        text += c == 0 ? "# " : "\n\n# ";
        text += commentText(c < n ? report.campaigns[c].label : "VBS");
        text += "\n";
        put(scale.low);
        text += " 0\n";
        for (std::size_t i = 0; i < times.size(); ++i) {
            // Runs of one time are one step: only its last count is drawn,
            // and gnuplot's time goes with the points it is given.
            if (i + 1 < times.size() && clampLow(times[i + 1], scale) == clampLow(times[i], scale)) continue;
            put(clampLow(times[i], scale));
            text += ' ';
            put(i + 1);
            text += '\n';
        }
        put(scale.border);
        text += ' ';
        put(times.size());
        text += '\n';
    }
    // Solved runs without a time cannot be placed; the title says how many are left out.
    std::size_t untimed = 0;
    for (const InstanceRow& row : report.instances)
        for (const Run* run : row.byCampaign)
            if (run && solvedRight(*run) && !scoredTime(*run, report.clock)) ++untimed;
    std::string title = std::to_string(report.instances.size()) +
                        (report.instances.size() == 1 ? " instance; " : " instances; ") + scale.limited;
    if (untimed > 0)
        title += "; " + std::to_string(untimed) + (untimed == 1 ? " solved run" : " solved runs") + " without a time left out";
    const std::size_t lineless = static_cast<std::size_t>(std::count(timedSolved.begin(), timedSolved.end() - 1, 0));
    if (lineless > 0)
        title += "; no line for " + std::to_string(lineless) + (lineless == 1 ? " campaign" : " campaigns") +
                 " without a timed solved run";
    data = std::move(text);
    // The lines drawn, in the key's order: by rank, the VBS last and always,
    // so that the plot is never empty.
    std::vector<std::size_t> lines;
    for (const std::size_t c : standingsOrder(report))
        if (timedSolved[c] > 0) lines.push_back(c);
    lines.push_back(n);
    // The key beside the plot while it is short and narrow; past that below
    // it, in as many columns as gnuplot's estimate of the labels' width lets
    // the canvas hold, the canvas taller by its rows, so that the plot keeps
    // its size however many lines there are.
    std::size_t longest = 3;
    for (const std::size_t c : lines) {
        if (c == n) continue;
        const std::string& label = report.campaigns[c].label;
        longest = std::max<std::size_t>(longest, static_cast<std::size_t>(std::count_if(
                                                     label.begin(), label.end(), [](char ch) { return (ch & 0xC0) != 0x80; })));
    }
    const bool below = lines.size() > kCactusKeyBeside || longest > kCactusKeyLabel;
    const std::size_t columns = std::clamp<std::size_t>(static_cast<std::size_t>(940.0 / (9.5 * static_cast<double>(longest) + 80)), 1, 4);
    const std::size_t rows = below ? (lines.size() + columns - 1) / columns : lines.size();
    const int height = below ? 560 + 24 * static_cast<int>(rows) : 560;

    gp << "# Cactus plot by quorvex-report: instances solved within a " << clock << ", a line per campaign and the\n"
       << "# virtual best solver (VBS). Edit and redraw with: gnuplot cactus.gp\n"
       << terminal(1000, height) << "set output 'cactus.svg'\n" << kStyle
       << "set title " << gpText(title) << "\n"
       << "set xlabel 'instances solved'\nset ylabel '" << clockTime(report.clock) << " (s)'\n"
       << "set logscale y\nset mytics 10\nset grid nomxtics mytics\n"
       << "set xrange [0:" << std::max<std::size_t>(1, report.instances.size()) << "]\n"
       << "set yrange [" << nineDigits(scale.low) << ":" << nineDigits(scale.border) << "]\n"
       << "set key outside " << (below ? "below center" : "right top") << " vertical Left reverse box lc rgb '#cccccc' samplen 3 spacing 1.2"
       << (below ? " maxrows " + std::to_string(rows) : std::string()) << "\n"
       << "plot";
    // cactus.dat gives time, then solved: drawn solved across, time up, each
    // count's line rising to the time that reaches the next.
    bool first = true;
    for (const std::size_t c : lines) {
        std::string style = c < n ? lineStyle(static_cast<int>(c)) : "lc rgb 'black' lw 2.5 dt 2";
        gp << (first ? " " : ", \\\n    ") << "'cactus.dat' index " << c << " using 2:1 with fsteps " << style
           << " title " << gpText(c < n ? report.campaigns[c].label : "VBS");
        first = false;
    }
    gp << "\n";
    script = gp.str();
}

enum Kind { BothSat, BothUnsat, Disagree, Unsolved, KindCount };

// A side of a scatter plot: a campaign, or, past the last, the virtual best solver.
const std::string& sideLabel(const Report& report, std::size_t side) {
    static const std::string vbs = "VBS";
    return side < report.campaigns.size() ? report.campaigns[side].label : vbs;
}

// The run a side counts for the instance: the campaign's, or the VBS's solved
// or not, so that an instance the VBS does not solve sits at the border.
const Run* sideRun(const Report& report, const InstanceRow& row, std::size_t side) {
    if (side < report.campaigns.size()) return side < row.byCampaign.size() ? row.byCampaign[side] : nullptr;
    return vbsRun(row.byCampaign, report.clock);
}

void scatter(const Report& report, const Scale& scale, std::size_t a, std::size_t b, const std::string& name,
             std::string& script, std::string& data) {
    const std::string& labelA = sideLabel(report, a);
    const std::string& labelB = sideLabel(report, b);
    const char* const blockTitles[KindCount] = {"SAT", "UNSAT", "SAT/UNSAT disagreement", "unsolved (at the border)"};
    std::vector<std::string> blocks(KindCount);
    auto place = [&](const Run* run) -> std::optional<double> {
        if (!solvedRight(*run)) return scale.border;
        const OptionalDouble time = scoredTime(*run, report.clock);
        if (!time) return std::nullopt;  // solved, but no time to place it at
        return clampLow(*time, scale);
    };
    std::size_t untimed = 0;  // instances left out: a side solved it without a time
    for (const InstanceRow& row : report.instances) {
        const Run* ra = sideRun(report, row, a);
        const Run* rb = sideRun(report, row, b);
        if (!ra || !rb) continue;
        auto x = place(ra), y = place(rb);
        if (!x || !y) {
            ++untimed;
            continue;
        }
        Kind kind = !solvedRight(*ra) || !solvedRight(*rb) ? Unsolved
                    : ra->status != rb->status                  ? Disagree
                    : ra->status == Status::Sat                 ? BothSat
                                                                : BothUnsat;
        blocks[kind] += nineDigits(*x) + ' ' + nineDigits(*y) + ' ' + statusName(ra->status) + ' ' + statusName(rb->status) +
                        ' ' + datQuote(row.instance) + '\n';
    }
    const std::string clock = clockTime(report.clock);
    std::ostringstream dat, gp;
    dat << "# " << commentText(labelA) << " (x) against " << commentText(labelB) << " (y): " << clock << " (s) of each, "
        << "their statuses, the instance.\n# Unsolved runs sit at " << nineDigits(scale.border)
        << " s; times below " << nineDigits(scale.low) << " s at " << nineDigits(scale.low) << " s.\n";
    gp << "# Scatter plot by quorvex-report: " << clock << " per instance of two campaigns.\n"
       << "# Edit and redraw with: gnuplot " << name << ".gp\n"
       << terminal(560, 620) << "set output " << gpQuote(name + ".svg") << "\n" << kStyle << "set border 15 lw 1.2\n"
       << "set title " << gpText(labelA + " vs " + labelB) << "\n"
       << "set label 1 "
       << gpText(scale.note + (untimed == 0 ? std::string()
                                             : "; " + std::to_string(untimed) +
                                                   (untimed == 1 ? " instance" : " instances") + " without a time left out"))
       << " at graph 0.5, graph 1.03 center font ',11' tc rgb '#555555'\n"
       << "set xlabel " << gpText(labelA + ": " + clock + " (s)") << "\n"
       << "set ylabel " << gpText(labelB + ": " + clock + " (s)") << "\n"
       << "set size ratio -1\nset logscale xy\nset mxtics 10\nset mytics 10\n"
       << "set xrange [" << nineDigits(scale.low) << ":" << nineDigits(scale.border) << "]\n"
       << "set yrange [" << nineDigits(scale.low) << ":" << nineDigits(scale.border) << "]\n"
       << "set key outside center bottom horizontal Left reverse box lc rgb '#cccccc' spacing 1.2 maxcols 2 width -3\n"
       << "plot x with lines lc rgb '#777777' lw 1.2 dt 2 title 'y = x'";
    const char* const styles[KindCount] = {"pt 7 ps 0.9 lc rgb '#0072B2'", "pt 5 ps 0.8 lc rgb '#D55E00'",
                                           "pt 9 ps 1.4 lc rgb '#CC0000'", "pt 2 ps 1.0 lc rgb '#555555'"};
    int index = 0;
    for (int k = 0; k < KindCount; ++k) {
        if (blocks[k].empty()) continue;  // gnuplot stops on an empty block
        dat << (index ? "\n\n" : "") << "# " << blockTitles[k] << "\n" << blocks[k];
        gp << ", \\\n    " << gpQuote(name + ".dat") << " index " << index++ << " using 1:2 with points " << styles[k]
           << " title " << gpText(blockTitles[k]);
    }
    gp << "\n";
    script = gp.str();
    data = dat.str();
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> scatterPairs(
    std::size_t campaigns, const std::vector<std::pair<std::size_t, std::size_t>>& asked) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    // Every pair of many campaigns would be a quadratic number of files; few are all drawn.
    constexpr std::size_t everyPairUpTo = 4;
    if (campaigns <= everyPairUpTo)
        for (std::size_t a = 0; a < campaigns; ++a)
            for (std::size_t b = a + 1; b < campaigns; ++b) pairs.emplace_back(a, b);
    for (const auto& [first, second] : asked) {
        // Named copies: clang 14 cannot capture structured bindings.
        const std::size_t a = first, b = second;
        // A pair drawn already, in either order, is not drawn again.
        const bool drawn = std::any_of(pairs.begin(), pairs.end(), [&](const auto& pair) {
            return (pair.first == a && pair.second == b) || (pair.first == b && pair.second == a);
        });
        if (!drawn) pairs.emplace_back(a, b);
    }
    return pairs;
}

bool writePlots(const Report& report, const std::string& dir, std::vector<std::string>& svgFiles, std::string& error,
                const std::vector<std::pair<std::size_t, std::size_t>>& scatters) {
    svgFiles.clear();
    error.clear();
    const Scale scale = scaleOf(report);
    std::string script, data;
    cactus(report, scale, script, data);
    if (!drawPlot(dir, "cactus", script, data, svgFiles, error)) return false;
    std::set<std::string> names = {"cactus"};
    for (const auto& [a, b] : scatterPairs(report.campaigns.size(), scatters)) {
        std::string base = "scatter-" + fileLabel(sideLabel(report, a)) + "-" + fileLabel(sideLabel(report, b));
        std::string name = base;
        for (int i = 2; !names.insert(name).second; ++i) name = base + "-" + std::to_string(i);  // labels alike once sanitized
        scatter(report, scale, a, b, name, script, data);
        if (!drawPlot(dir, name, script, data, svgFiles, error)) return false;
    }
    return true;
}
