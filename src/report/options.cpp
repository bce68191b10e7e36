// The option table, getopt_long parsing made from it, and the --help text.
#include "options.hpp"

#include <getopt.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "naming.hpp"
#include "table_source.hpp"

namespace {

constexpr int fieldKey = 300;  // --field, apart from the other long options' keys

struct OptionRow {
    const char* longName;
    char shortName;        // '\0': long option only
    const char* argument;  // nullptr: takes none
    const char* help;
    int longKey = 0;  // getopt's key of a long option only
};

constexpr int versionKey = 256, scatterKey = 257, cnfKey = 258, metaKey = 259, resamplesKey = 260, seedKey = 261,
              tableKey = 262, baselineKey = 263, failKey = 264, clockKey = 265;

constexpr OptionRow optionTable[] = {
    {"output", 'o', "DIR", "write the report into DIR (default: quorvex-report)"},
    {"timeout", 't', "SECONDS", "the time limit, for PAR-2 and plots (default: a printed one)"},
    {"clock", '\0', "CLOCK", "the limit and PAR-2 on cpu or wall time (default: cpu)", clockKey},
    {"jobs", 'j', "N", "read with N threads (default and most: the processors available)"},
    {"scatter", '\0', "A,B",
     "also plot campaign A against B (labels, or VBS); repeatable", scatterKey},
    {"cnf", '\0', "DIR",
     "check answers against the formulas X.cnf[.xz|.gz|...] under DIR; repeatable", cnfKey},
    {"meta", '\0', "FILE",
     "CSV of instances or hashes: family, expected result; repeatable", metaKey},
    {"resamples", '\0', "N", "bootstrap resamples for ranking.csv's intervals; 0: none (default: 10000)",
     resamplesKey},
    {"seed", '\0', "N", "the bootstrap's seed, so that two runs give the same intervals (default: 1)", seedKey},
    {"table", '\0', "FILE",
     "a results table (a row per instance, a column per solver) as campaigns; repeatable", tableKey},
    {"baseline", '\0', "OLD",
     "compare each campaign with the same label's in OLD (a report folder or its runs.csv); LABEL=OLD:BASE for another",
     baselineKey},
    {"fail-on-regression", '\0', nullptr, "exit status 3 when an instance is no longer solved, or wrong now",
     failKey},
    {"field", '\0', "NAME=REGEX",
     "a column NAME: REGEX's one group in the log's last line that matches (time_s, wall_s, memory_mb: where the log states none); repeatable",
     fieldKey},
    {"quiet", 'q', nullptr, "no progress bar"},
    {"help", 'h', nullptr, "show this help and exit"},
    {"version", '\0', nullptr, "show the version and exit", versionKey},
};

int keyOf(const OptionRow& row) { return row.shortName != '\0' ? row.shortName : row.longKey; }

std::string optionName(const OptionRow& row) { return std::string("--") + row.longName; }

// All of text a whole number that fits: no sign, no space, no suffix.
template <typename Number>
bool wholeNumber(const char* text, Number& value) {
    const char* end = text + std::char_traits<char>::length(text);
    const auto [stop, failure] = std::from_chars(text, end, value);
    return failure == std::errc() && stop == end && stop != text;
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A campaign may also be an archive of its logs, named by its kind.
std::string baseName(const std::string& directory) {
    namespace fs = std::filesystem;
    fs::path path = fs::path(directory).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") {
        std::error_code failure;
        const fs::path absolute = fs::weakly_canonical(fs::absolute(directory), failure);
        if (!failure && absolute.has_filename()) name = absolute.filename().string();
    }
    return name.empty() ? directory : name;
}

// The option as the user wrote it: a long one up to its '=', a short one alone.
std::string spelled(const std::string& written, int shortKey) {
    if (written.starts_with("--")) return written.substr(0, written.find('='));
    return std::string("-") + static_cast<char>(shortKey);
}

// The campaigns (indices; VBS past the last) that --scatter's argument names.
// Labels may hold commas: the split is the one comma with a label on either side.
bool scatterPair(const std::string& asked, const std::vector<CampaignSource>& campaigns,
                 std::pair<std::size_t, std::size_t>& pair, std::string& error) {
    const auto indexOf = [&campaigns](const std::string& label) -> std::optional<std::size_t> {
        if (label == "VBS") return campaigns.size();
        for (std::size_t c = 0; c < campaigns.size(); ++c)
            if (campaigns[c].label == label) return c;
        return std::nullopt;
    };
    const std::string invalid = "invalid scatter pair '" + asked + "': ";
    std::vector<std::pair<std::size_t, std::size_t>> found;
    std::vector<std::size_t> commas;
    for (std::size_t at = asked.find(','); at != std::string::npos; at = asked.find(',', at + 1)) {
        commas.push_back(at);
        const auto a = indexOf(asked.substr(0, at)), b = indexOf(asked.substr(at + 1));
        if (a && b) found.emplace_back(*a, *b);
    }
    if (commas.empty()) {
        error = invalid + "two labels joined by a comma are needed (A,B)";
        return false;
    }
    if (found.empty()) {
        if (commas.size() == 1) {
            for (const std::string& side : {asked.substr(0, commas[0]), asked.substr(commas[0] + 1)})
                if (!indexOf(side)) {
                    error = invalid + "'" + side + "' is not the label of a campaign, nor VBS";
                    return false;
                }
        }
        error = invalid + "no comma in it splits it into two labels of campaigns or VBS";
        return false;
    }
    if (found.size() > 1) {
        std::string splits;
        for (const std::size_t at : commas)
            if (indexOf(asked.substr(0, at)) && indexOf(asked.substr(at + 1)))
                splits += std::string(splits.empty() ? "" : ", or ") + "'" + asked.substr(0, at) + "' against '" +
                          asked.substr(at + 1) + "'";
        error = invalid + "it splits into two labels in more than one way (" + splits +
                "); relabel a campaign with LABEL=DIR";
        return false;
    }
    if (found[0].first == found[0].second) {
        error = invalid + "a campaign against itself";
        return false;
    }
    pair = found[0];
    return true;
}

// OLD, LABEL=OLD or LABEL=OLD:BASE; OLD a report folder or a runs.csv.
bool baselineSource(const std::string& given, BaselineSource& baseline, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code failure;
    std::string path = given;
    if (const std::size_t equals = given.find('='); equals != std::string::npos && equals > 0 && !fs::exists(given, failure)) {
        baseline.label = given.substr(0, equals);
        baseline.baseline = baseline.label;
        path = given.substr(equals + 1);
        if (const std::size_t colon = path.rfind(':'); colon != std::string::npos && !fs::exists(path, failure)) {
            baseline.baseline = path.substr(colon + 1);
            path.resize(colon);
        }
    }
    baseline.runs = isDirectory(path) ? (fs::path(path) / "runs.csv").string() : path;
    if (const TableHeader told = tableHeader(baseline.runs); told.kind != TableKind::Runs) {
        error = "baseline '" + path + "' is neither a report folder nor a runs.csv of quorvex-report";
        if (!told.error.empty() || !told.lacks.empty()) error += ": " + (told.error.empty() ? told.lacks : told.error);
        return false;
    }
    return true;
}

}  // namespace

bool scatterPairs(const std::vector<std::string>& asked, const std::vector<std::string>& labels,
                  std::vector<std::pair<std::size_t, std::size_t>>& pairs, std::string& error) {
    std::vector<CampaignSource> campaigns;
    for (const std::string& label : labels) campaigns.push_back({label, "", TableKind::None, false});
    for (const std::string& one : asked) {
        std::pair<std::size_t, std::size_t> pair;
        if (!scatterPair(one, campaigns, pair, error)) return false;
        pairs.push_back(pair);
    }
    return true;
}

std::string helpText() {
    std::string text =
        "Usage: quorvex-report [OPTIONS] CAMPAIGN...\n"
        "Reads campaigns of SAT-solver logs and writes one folder: runs.csv (every run),\n"
        "summary.csv (per campaign and the virtual best solver), ranking.csv (ranked,\n"
        "with bootstrap intervals and tests), pairs.csv, plots and index.html.\n"
        "A CAMPAIGN is a directory of logs, one per instance, or LABEL=DIR; the label\n"
        "defaults to the directory's base name. It may also be an earlier report's\n"
        "runs.csv (each of its campaigns, or LABEL=FILE for one), a results table\n"
        "(one column per solver, each a campaign; -t is then needed) or a BenchExec\n"
        "result file (NAME.results.xml, also .xml.bz2 or .xml.gz).\n\nOptions:\n";
    for (const OptionRow& row : optionTable) {
        std::string left = row.shortName != '\0' ? std::string("  -") + row.shortName + ", " : std::string("      ");
        left += optionName(row);
        if (row.argument) left += std::string("=") + row.argument;
        left.resize(std::max<std::size_t>(left.size() + 2, 25), ' ');
        text += left + row.help + "\n";
    }
    text +=
        "\nThe output folder is replaced as a whole; one that is neither empty nor a report\n"
        "of quorvex-report is refused.\n"
        "\nA scatter plot is drawn for every pair of campaigns when there are at most 4,\n"
        "else only for the pairs --scatter asks for.\n"
        "\nWith --cnf or --meta the answers are checked (instances.csv, the columns model\n"
        "and check of runs.csv): a wrong one counts as unsolved and is named on\n"
        "standard error; the exit status does not change.\n"
        "\nExit status: 0; 1 when some log could not be read (the report is still written);\n"
        "2 for a usage error or a refused output folder; 3 with --fail-on-regression when\n"
        "a campaign lost an instance or answers one wrong that its baseline did not;\n"
        "130, 143, 129 when stopped by SIGINT, SIGTERM, SIGHUP (the earlier report is\n"
        "left as it was).\n";
    return text;
}

Parsed parseOptions(int argc, char** argv, Options& options, std::string& error) {
    std::vector<option> longOptions;
    std::string shortOptions = ":";  // a missing argument is told apart from an unknown option
    for (const OptionRow& row : optionTable) {
        longOptions.push_back({row.longName, row.argument ? required_argument : no_argument, nullptr, keyOf(row)});
        if (row.shortName != '\0') {
            shortOptions += row.shortName;
            if (row.argument) shortOptions += ':';
        }
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    opterr = 0;
    optind = 0;  // a fresh scan, also when parsing twice in one process
    bool help = false, version = false;
    std::vector<std::string> scatters;  // checked once the campaigns' labels are known
    std::vector<CampaignSource> tables;  // --table, after the campaigns
    for (;;) {
        const int key = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
        if (key == -1) break;
        // The argument just taken (a long option is never in a cluster).
        const std::string written = optind > 0 && optind <= argc ? argv[optind - 1] : "";
        switch (key) {
            case 'o':
                if (*optarg == '\0') {
                    error = "the output directory is empty";
                    return Parsed::UsageError;
                }
                options.output = optarg;
                break;
            case 't': {
                char* end = nullptr;
                const double seconds = std::strtod(optarg, &end);
                if (end == optarg || *end != '\0' || !std::isfinite(seconds) || seconds <= 0) {
                    error = std::string("invalid time limit '") + optarg + "': a positive number of seconds is needed";
                    return Parsed::UsageError;
                }
                if (seconds > kLongestLimit) {
                    error = std::string("invalid time limit '") + optarg +
                            "': a positive number of seconds up to 10000000 is needed";
                    return Parsed::UsageError;
                }
                options.timeout = seconds;
                break;
            }
            case clockKey:
                if (std::string_view(optarg) == "cpu") {
                    options.clock = Clock::Cpu;
                } else if (std::string_view(optarg) == "wall") {
                    options.clock = Clock::Wall;
                } else {
                    error = std::string("invalid clock '") + optarg + "': cpu or wall is needed";
                    return Parsed::UsageError;
                }
                break;
            case 'j': {
                unsigned jobs = 0;
                const char* end = optarg + std::char_traits<char>::length(optarg);
                const auto [stop, failure] = std::from_chars(optarg, end, jobs);
                if (failure != std::errc() || stop != end || jobs == 0) {
                    error = std::string("invalid number of jobs '") + optarg + "': a positive whole number is needed";
                    return Parsed::UsageError;
                }
                options.jobs = jobs;
                break;
            }
            case scatterKey:
                scatters.push_back(optarg);
                break;
            case cnfKey:
                if (!isDirectory(optarg)) {
                    error = std::string("formula folder '") + optarg + "' is not a directory";
                    return Parsed::UsageError;
                }
                options.formulaFolders.push_back(optarg);
                break;
            case metaKey:
                options.metadataFiles.push_back(optarg);
                break;
            case resamplesKey:
                // Each resample holds a sum per campaign: a hundred million of them is beyond any use.
                if (!wholeNumber(optarg, options.resamples) || options.resamples > 100000000) {
                    error = std::string("invalid number of resamples '") + optarg +
                            "': a whole number from 0 to 100000000 is needed";
                    return Parsed::UsageError;
                }
                options.resamplesGiven = true;
                break;
            case seedKey:
                if (!wholeNumber(optarg, options.seed)) {
                    error = std::string("invalid seed '") + optarg + "': a whole number from 0 to 18446744073709551615 is needed";
                    return Parsed::UsageError;
                }
                break;
            case baselineKey: {
                BaselineSource baseline;
                if (!baselineSource(optarg, baseline, error)) return Parsed::UsageError;
                options.baselines.push_back(std::move(baseline));
                break;
            }
            case failKey:
                options.failOnRegression = true;
                break;
            case tableKey: {
                CampaignSource source;
                source.directory = optarg;
                source.table = TableKind::Wide;
                tables.push_back(std::move(source));
                break;
            }
            case fieldKey:
                if (!addField(optarg, options.fields, error)) return Parsed::UsageError;
                break;
            case 'q':
                options.quiet = true;
                break;
            case 'h':
                help = true;
                break;
            case versionKey:
                version = true;
                break;
            case ':':
                error = "option '" + spelled(written, optopt) + "' needs an argument";
                return Parsed::UsageError;
            default:
                error = "unknown option '" + spelled(written, optopt) + "'";
                return Parsed::UsageError;
        }
    }
    if (help) return Parsed::Help;
    if (version) return Parsed::Version;

    for (int i = optind; i < argc; ++i) {
        const std::string argument = argv[i];
        CampaignSource source;
        const std::size_t equals = argument.find('=');
        // A directory whose name holds '=' is still a directory.
        if (equals != std::string::npos && equals > 0 && !isDirectory(argument) && !archiveFile(argument)) {
            source.label = argument.substr(0, equals);
            source.directory = argument.substr(equals + 1);
        } else {
            source.directory = argument;
        }
        const bool archive = archiveFile(source.directory);
        if (!archive && !isDirectory(source.directory)) {
            // A file may be a table of runs: its header tells which.
            std::error_code failure;
            const bool file = std::filesystem::is_regular_file(source.directory, failure);
            TableHeader told;
            if (!archiveName(source.directory) && file) told = tableHeader(source.directory);
            source.table = told.kind;
            if (source.table == TableKind::None) {
                error = "campaign '" + source.directory + "' is not a directory";
                if (archiveName(source.directory))
                    error += " nor a readable archive";
                else if (!told.error.empty())
                    error += ", an archive, nor a table of runs: " + told.error;
                else if (file)
                    error += ", an archive, nor a table of runs: " + told.lacks;
                return Parsed::UsageError;
            }
        }
        if (source.table != TableKind::None) {
            source.labelled = !source.label.empty();
            if (source.label == "VBS") {
                error = "the label 'VBS' names the virtual best solver; take another campaign of the table";
                return Parsed::UsageError;
            }
            options.campaigns.push_back(std::move(source));
            continue;
        }
        if (source.label.empty())
            source.label = archive ? archiveLabel(baseName(source.directory)) : baseName(source.directory);
        // summary.csv's last row is the virtual best solver's.
        if (source.label == "VBS") {
            error = "the label 'VBS' names the virtual best solver; give the campaign another with LABEL=DIR";
            return Parsed::UsageError;
        }
        for (const CampaignSource& earlier : options.campaigns)
            if (earlier.table == TableKind::None && earlier.label == source.label) {
                error = "two campaigns are labelled '" + source.label + "'; name them with LABEL=DIR";
                return Parsed::UsageError;
            }
        options.campaigns.push_back(std::move(source));
    }
    for (CampaignSource& table : tables) {
        if (const std::size_t equals = table.directory.find('='); equals != std::string::npos && equals > 0 &&
                                                                   !std::filesystem::exists(table.directory)) {
            table.label = table.directory.substr(0, equals);
            table.directory.erase(0, equals + 1);
            table.labelled = true;
        }
        options.campaigns.push_back(std::move(table));
    }
    if (options.campaigns.empty()) {
        error = "no campaign given";
        return Parsed::UsageError;
    }
    bool tabled = false;
    for (const CampaignSource& source : options.campaigns) {
        tabled = tabled || source.table != TableKind::None;
        if (source.table == TableKind::Wide && !options.timeout) {
            error = "results table '" + source.directory +
                    "' needs the time limit (-t SECONDS): its values at or over it are unsolved";
            return Parsed::UsageError;
        }
    }
    // A table's campaigns are known once it is read: its scatter pairs are made then.
    if (tabled) {
        options.scatterLabels = std::move(scatters);
        scatters.clear();
    }
    for (const std::string& asked : scatters) {
        std::pair<std::size_t, std::size_t> pair;
        if (!scatterPair(asked, options.campaigns, pair, error)) return Parsed::UsageError;
        options.scatters.push_back(pair);
    }
    return Parsed::Run;
}
