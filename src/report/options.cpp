// The option table, a row per option (spelling, default, check, help line),
// and what is made from it: the defaults, getopt_long's parsing, --help. The
// arguments that are no option are the campaigns, taken after the options.
#include "options.hpp"

#include <getopt.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "checking.hpp"
#include "naming.hpp"
#include "runs_columns.hpp"
#include "table_source.hpp"

namespace {

// stat follows symbolic links, so a link to a folder counts as one. A path that cannot be
// examined, for being missing or for lack of permission, reads as no directory, and callers then
// word their own message.
bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A campaign may also be an archive of its logs, named by its kind.
std::string baseName(const std::string& directory) {
    namespace fs = std::filesystem;
    // "runs/a/" has no last component, so its parent "runs/a" is taken and gives "a". "a/.."
    // becomes "." and "..", like ".", names nothing a reader could tell apart: for these the real
    // path is resolved and its last component taken. "/" has none even then, so the argument
    // itself is returned.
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
    // A long option without '=' is kept whole, as find then gives npos; "--par=x" is cut to
    // "--par".
    if (written.starts_with("--")) return written.substr(0, written.find('='));
    return std::string("-") + static_cast<char>(shortKey);
}

// The campaigns (indices; VBS past the last) that --scatter's argument names.
// Labels may hold commas: the split is the one comma with a label on either side.
bool scatterPair(const std::string& asked, const std::vector<CampaignSource>& campaigns,
                 std::pair<std::size_t, std::size_t>& pair, std::string& error) {
    // VBS gets the index one past the last campaign, so the result is right only once the list of
    // campaigns is complete. takeCampaign refuses the label VBS, which keeps the name free for
    // this.
    const auto indexOf = [&campaigns](const std::string& label) -> std::optional<std::size_t> {
        if (label == "VBS") return campaigns.size();
        for (std::size_t c = 0; c < campaigns.size(); ++c)
            if (campaigns[c].label == label) return c;
        return std::nullopt;
    };
    const std::string invalid = "invalid scatter pair '" + asked + "': ";
    // Tries each comma as the split and keeps those where both sides are known. With the labels
    // "a,b" and "c", "a,b,c" fails at the first comma ("a" and "b,c") and holds at the second
    // ("a,b" and "c").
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
        // With a single comma the split meant is plain, so the side that is not known can be
        // named; as the split failed, one of the two is unknown and the loop returns. The message
        // after it serves the case of several commas.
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
    // With the labels "a", "b,c", "a,b" and "c", "a,b,c" reads two ways and neither is preferred.
    // found holds indices and not places, so the commas are gone through again to spell out the
    // splits that hold.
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
    // Written on success alone: a refused argument leaves the caller's pair as it was.
    pair = found[0];
    return true;
}

// OLD, LABEL=OLD or LABEL=OLD:BASE; OLD a report folder or a runs.csv.
bool baselineSource(const std::string& given, BaselineSource& baseline, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code failure;
    std::string path = given;
    // An existing path is taken whole even if it holds '=', and a leading '=' starts no label.
    // "new=old:base" compares the campaign new with the campaign base in old; "new=old" compares
    // new with the campaign of the same label there.
    if (const std::size_t equals = given.find('=');
        equals != std::string::npos && equals > 0 && !fs::exists(given, failure)) {
        baseline.label = given.substr(0, equals);
        baseline.baseline = baseline.label;
        path = given.substr(equals + 1);
        // The last colon splits, and only when the whole is no existing path, so earlier colons
        // stay in the path: "A=run:1:B" gives the path "run:1" and the baseline B.
        if (const std::size_t colon = path.rfind(':'); colon != std::string::npos && !fs::exists(path, failure)) {
            baseline.baseline = path.substr(colon + 1);
            path.resize(colon);
        }
    }
    // From here on the baseline is the table file itself, also when its folder was given. The
    // header is looked at now, so that a wrong path is a usage error; a results table is refused
    // too, as only the Runs kind will do.
    baseline.runs = isDirectory(path) ? (fs::path(path) / "runs.csv").string() : path;
    if (const TableHeader told = tableHeader(baseline.runs); told.kind != TableKind::Runs) {
        error = "baseline '" + path + "' is neither a report folder nor a runs.csv of quorvex-report";
        if (!told.error.empty() || !told.lacks.empty()) error += ": " + (told.error.empty() ? told.lacks : told.error);
        return false;
    }
    return true;
}

// What the command line gives, option by option, before the campaigns are known.
struct Given {
    // The take functions write straight into the caller's options, so after a usage error these
    // may be partly filled. The other members hold what cannot be settled until the scan is over.
    Options& options;
    // Lets a take function tell a value the user gave from the same value taken as the default;
    // see takeResamples and takeProofLimit.
    bool fromCommandLine = false;  // false while the table's defaults are taken
    bool help = false, version = false;
    std::vector<std::string> scatters{};   // checked once the campaigns' labels are known
    std::vector<CampaignSource> tables{};  // --table, put after the campaigns
    // Empty when none was given. The first is kept so that parseOptions can name an option the
    // user really wrote when --check-proofs is missing.
    std::string proofOption{};             // the first of --proof-name, --proof-limit, --recheck-proofs given
};

// Declared ahead because a row holds a Take and a Take is handed the row it was called for, from
// which it reads the bounds and the name for its message.
struct OptionRow;
// Checks an option's argument (nullptr for one that takes none) and keeps it; false, with error, for a bad one.
using Take = bool (*)(const OptionRow& row, const char* text, Given& given, std::string& error);

// The rows of the table fill these members by position, so their order matters: a new member
// belongs at the end with an initializer, as the last three have, or each row must be changed.
struct OptionRow {
    const char* longName;
    char shortName;        // '\0': long option only
    const char* argument;  // nullptr: takes none
    const char* initial;   // the default, written as on the command line and taken before it; nullptr: none
    const char* unset;     // --help's words for a default that is no value (initial nullptr); nullptr: none said
    const char* help;      // --help's line, "(default: ...)" added from initial or unset
    Take take;
    // A whole number's name in its message and its bounds (take: wholeNumberInto).
    const char* what = nullptr;
    std::uint64_t least = 0;                                         // 0, or 1 for a positive number
    std::uint64_t most = std::numeric_limits<std::uint64_t>::max();  // capped by the option's type
};

// All of text a whole number from least to most: no sign, no space, no suffix.
bool wholeNumber(const char* text, std::uint64_t least, std::uint64_t most, std::uint64_t& value) {
    // from_chars for an unsigned type takes no sign and skips no space. "12s" stops before the end
    // and is refused, as are an empty text and a number past 64 bits. A number outside least to
    // most has already been stored in value when false is returned, so callers use value after
    // success alone.
    const char* end = text + std::char_traits<char>::length(text);
    const auto [stop, failure] = std::from_chars(text, end, value);
    return failure == std::errc() && stop == end && stop != text && value >= least && value <= most;
}

// One function for each whole-number member of Options, its type deduced from the member, so that
// a table row can name it as a plain function pointer. The row must give what, as the message is
// built from it.
template <auto member>
bool wholeNumberInto(const OptionRow& row, const char* text, Given& given, std::string& error) {
    using Number = std::remove_reference_t<decltype(given.options.*member)>;
    // The lower of the row's bound and the type's own, so the cast below loses nothing and the
    // message states the bound really applied: --resamples, with 100000000 in its row, is not cut
    // short by a type that holds more.
    const std::uint64_t most = std::min<std::uint64_t>(row.most, std::numeric_limits<Number>::max());
    std::uint64_t value = 0;
    if (!wholeNumber(text, row.least, most, value)) {
        // A positive number is bounded only by its type, which no user meets.
        error = std::string("invalid ") + row.what + " '" + text + "': " +
                (row.least > 0 ? std::string("a positive whole number")
                               : "a whole number from " + std::to_string(row.least) + " to " + std::to_string(most)) +
                " is needed";
        return false;
    }
    given.options.*member = static_cast<Number>(value);
    return true;
}

bool takeOutput(const OptionRow&, const char* text, Given& given, std::string& error) {
    // Reached by "-o ''", for instance when a shell variable is unset. A later -o replaces an
    // earlier one, as it replaces the default taken before the command line.
    if (*text == '\0') {
        error = "the output directory is empty";
        return false;
    }
    given.options.output = text;
    return true;
}

// Said in takeTimeout's message.
static_assert(kLongestLimit == 10000000);

bool takeTimeout(const OptionRow&, const char* text, Given& given, std::string& error) {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    // strtod takes the longest number it finds, so the rest must be empty: "10s" stops at the s
    // and is refused. It also reads "inf" and "nan", and gives infinity for "1e999"; isfinite
    // turns these away.
    if (end == text || *end != '\0' || !std::isfinite(seconds) || seconds <= 0) {
        error = std::string("invalid time limit '") + text + "': a positive number of seconds is needed";
        return false;
    }
    if (seconds > kLongestLimit) {
        error = std::string("invalid time limit '") + text + "': a positive number of seconds up to 10000000 is needed";
        return false;
    }
    // The row has no default, so the limit stays unset unless -t is given; checkCampaigns relies
    // on that to refuse a results table without one.
    given.options.timeout = seconds;
    return true;
}

// The words are matched exactly, so "CPU" is refused. The default "cpu" comes through here as
// well.
bool takeClock(const OptionRow&, const char* text, Given& given, std::string& error) {
    if (std::string_view(text) == "cpu") {
        given.options.clock = Clock::Cpu;
    } else if (std::string_view(text) == "wall") {
        given.options.clock = Clock::Wall;
    } else {
        error = std::string("invalid clock '") + text + "': cpu or wall is needed";
        return false;
    }
    return true;
}

// The limit no user meets: a resolution of a day tells nothing apart.
constexpr double kLargestResolution = 86400;

bool takeResolution(const OptionRow&, const char* text, Given& given, std::string& error) {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    // Zero is accepted here, unlike in a time limit. The upper bound is also written out in the
    // message, so kLargestResolution and the text must change together.
    if (end == text || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > kLargestResolution) {
        error = std::string("invalid resolution '") + text + "': a number of seconds from 0 to 86400 is needed";
        return false;
    }
    given.options.scoring.resolution = seconds;
    return true;
}

// Does not go through wholeNumberInto because the value lies inside options.scoring, which a
// pointer to a member of Options cannot reach. The bounds come from the row, and its most of 100
// is what lets the cast to int lose nothing.
bool takePar(const OptionRow& row, const char* text, Given& given, std::string& error) {
    std::uint64_t value = 0;
    if (!wholeNumber(text, row.least, row.most, value)) {
        error = std::string("invalid ") + row.what + " '" + text + "': a whole number from " + std::to_string(row.least) +
                " to " + std::to_string(row.most) + " is needed";
        return false;
    }
    given.options.scoring.par = static_cast<int>(value);
    return true;
}

// Sets the order alone; K comes from --par, and the two options may stand in either order on the
// command line.
bool takeRankBy(const OptionRow&, const char* text, Given& given, std::string& error) {
    if (std::string_view(text) == "par") {
        given.options.scoring.rankBy = RankBy::Par;
    } else if (std::string_view(text) == "solved") {
        given.options.scoring.rankBy = RankBy::Solved;
    } else {
        error = std::string("invalid ranking '") + text + "': par or solved is needed";
        return false;
    }
    return true;
}

bool takeResamples(const OptionRow& row, const char* text, Given& given, std::string& error) {
    if (!wholeNumberInto<&Options::resamples>(row, text, given, error)) return false;
    // False after the default is taken, true once the command line gives a number, so "--resamples
    // 10000" can be told from the default of the same value.
    given.options.resamplesGiven = given.fromCommandLine;
    return true;
}

bool takeScatter(const OptionRow&, const char* text, Given& given, std::string&) {
    // Kept as written: a campaign may come after the option on the command line, so the labels
    // cannot be looked up yet. checkCampaigns does that, or hands the texts on when a table is
    // among the campaigns.
    given.scatters.push_back(text);
    return true;
}

bool takeFormulas(const OptionRow&, const char* text, Given& given, std::string& error) {
    // Looked at during the scan, so that a mistyped folder ends the program before a log is read.
    // Repeated options add to the list in the order given.
    if (!isDirectory(text)) {
        error = std::string("formula folder '") + text + "' is not a directory";
        return false;
    }
    given.options.formulaFolders.push_back(text);
    return true;
}

bool takeMetadata(const OptionRow&, const char* text, Given& given, std::string&) {
    // The file is not opened here, so a missing one passes this step.
    given.options.metadataFiles.push_back(text);
    return true;
}

// A glob (fnmatch) on the instance's name, or family:GLOB on its family.
bool takeExclude(const OptionRow&, const char* text, Given& given, std::string& error) {
    const std::string_view pattern = text;
    // An empty glob, with or without the prefix, is refused. The prefix stays in the kept text, so
    // whoever applies the pattern must tell "family:GLOB" from a glob on names.
    if (pattern.empty() || pattern == "family:") {
        error = std::string("invalid exclusion '") + text + "': a glob on instance names (or family:GLOB) is needed";
        return false;
    }
    given.options.excludes.emplace_back(pattern);
    return true;
}

bool takeTable(const OptionRow&, const char* text, Given& given, std::string&) {
    // The whole argument goes into directory for now, even a LABEL=FILE; takeTables splits it
    // after the campaigns have been taken.
    CampaignSource source;
    source.directory = text;
    source.table = TableKind::Wide;
    given.tables.push_back(std::move(source));
    return true;
}

bool takeBaseline(const OptionRow&, const char* text, Given& given, std::string& error) {
    // Filled apart from the options, so that a refused baseline leaves no half-filled entry in the
    // list.
    BaselineSource baseline;
    if (!baselineSource(text, baseline, error)) return false;
    given.options.baselines.push_back(std::move(baseline));
    return true;
}

bool takeField(const OptionRow&, const char* text, Given& given, std::string& error) {
    return addField(text, runsColumnNames(), given.options.fields, error);
}

bool takeCheckProofs(const OptionRow&, const char* text, Given& given, std::string& error) {
    Options& options = given.options;
    // The words replace those of an earlier --check-proofs, so the last one counts. The next test
    // reads the first word without asking whether there is one: splitCommand must succeed only
    // with at least one word.
    if (!splitCommand(text, options.checkWords, error)) {
        error = "--check-proofs '" + std::string(text) + "': " + error;
        return false;
    }
    // The program is looked up now, before there is a formula or a proof, so its name must be
    // fixed text. The placeholders are meant for the words after it.
    if (options.checkWords[0].find("{formula}") != std::string::npos ||
        options.checkWords[0].find("{proof}") != std::string::npos) {
        error = "--check-proofs '" + std::string(text) + "': the checker's own name cannot be a placeholder";
        return false;
    }
    options.checkProgram = findProgram(options.checkWords[0], error);
    if (options.checkProgram.empty()) {
        error = "--check-proofs: " + error;
        return false;
    }
    // Set last, once the program is found. parseOptions reads a non-empty checkCommand as the sign
    // that --check-proofs was given.
    options.checkCommand = text;
    return true;
}

bool takeProofName(const OptionRow&, const char* text, Given& given, std::string& error) {
    if (!proofNameValid(text, error)) return false;
    given.options.proofName = text;
    if (given.proofOption.empty()) given.proofOption = "--proof-name";
    return true;
}

bool takeProofLimit(const OptionRow&, const char* text, Given& given, std::string& error) {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    // The same range as a time limit. The message writes the bound out, and the static_assert
    // before takeTimeout holds that number to kLongestLimit.
    if (end == text || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > kLongestLimit) {
        error = std::string("invalid proof limit '") + text +
                "': a positive number of seconds up to 10000000 is needed";
        return false;
    }
    given.options.proofLimit = seconds;
    // The default of 40000 passes through here too. Without the test of fromCommandLine it would
    // count as given, and a command line without --check-proofs would be refused for an option the
    // user did not write.
    if (given.fromCommandLine && given.proofOption.empty()) given.proofOption = "--proof-limit";
    return true;
}

bool takeRecheckProofs(const OptionRow&, const char*, Given& given, std::string&) {
    given.options.recheckProofs = true;
    if (given.proofOption.empty()) given.proofOption = "--recheck-proofs";
    return true;
}

// Serves the options that turn on one bool of Options. There is no form that turns one off again,
// and giving it twice changes nothing.
template <bool Options::*flag>
bool takeFlag(const OptionRow&, const char*, Given& given, std::string&) {
    given.options.*flag = true;
    return true;
}

// As takeFlag, for the bools of Given: --help and --version are requests to parseOptions and not
// settings of the report, so they do not enter Options.
template <bool Given::*flag>
bool takeAsked(const OptionRow&, const char*, Given& given, std::string&) {
    given.*flag = true;
    return true;
}

// In the order of --help. Each row is the whole option: spelling, default, check and help.
constexpr OptionRow optionTable[] = {
    {"output", 'o', "DIR", "quorvex-report", nullptr, "write the report into DIR", takeOutput},
    {"timeout", 't', "SECONDS", nullptr, "a printed one", "the time limit, for PAR-2 and plots", takeTimeout},
    {"clock", '\0', "CLOCK", "cpu", nullptr, "the limit and PAR-2 on cpu or wall time", takeClock},
    // A whole K from 1 to 100: papers take 2 or 10, and K past 100 says nothing more.
    {"par", '\0', "K", "2", nullptr, "score PAR-K: an unsolved instance counts K times the limit",
     takePar, "penalty", 1, 100},
    {"rank-by", '\0', "WHAT", "par", nullptr,
     "rank by mean PAR-K (par), or by solved, then mean time of the solved runs (solved)", takeRankBy},
    {"resolution", '\0', "SECONDS", "0.05", nullptr, "times at most SECONDS (or 1 %) apart are ties in every comparison",
     takeResolution},
    // The default, 0, is threadCount(); past the processors available or 256 it is capped when the run starts.
    {"jobs", 'j', "N", nullptr, nullptr, "read with N threads (default and most: the processors available)",
     wholeNumberInto<&Options::jobs>, "number of jobs", 1},
    {"scatter", '\0', "A,B", nullptr, nullptr, "also plot campaign A against B (labels, or VBS); repeatable",
     takeScatter},
    {"cnf", '\0', "DIR", nullptr, nullptr,
     "check answers against the formulas X.cnf[.xz|.gz|...] under DIR; repeatable", takeFormulas},
    {"meta", '\0', "FILE", nullptr, nullptr, "CSV of instances or hashes: family, expected result; repeatable",
     takeMetadata},
    {"keep-unchecked", '\0', nullptr, nullptr, nullptr,
     "with --cnf, still score the instances whose formula is not CNF or cannot be read", takeFlag<&Options::keepUnchecked>},
    {"exclude", '\0', "PATTERN", nullptr, nullptr,
     "leave out of every score the instances whose name matches the glob PATTERN (family:GLOB: whose family does); "
     "repeatable",
     takeExclude},
    {"certified", '\0', nullptr, nullptr, nullptr,
     "solved only with a checked certificate: SAT a verified model (--cnf), UNSAT a verified proof",
     takeFlag<&Options::certified>},
    // Each resample holds a sum per campaign: a hundred million of them is beyond any use.
    {"resamples", '\0', "N", "10000", nullptr, "bootstrap resamples for ranking.csv's intervals; 0: none",
     takeResamples, "number of resamples", 0, 100000000},
    {"seed", '\0', "N", "1", nullptr, "the bootstrap's seed, so that two runs give the same intervals",
     wholeNumberInto<&Options::seed>, "seed"},
    {"table", '\0', "FILE", nullptr, nullptr,
     "a results table (a row per instance, a column per solver) as campaigns; repeatable", takeTable},
    {"baseline", '\0', "OLD", nullptr, nullptr,
     "compare each campaign with the same label's in OLD (a report folder or its runs.csv); LABEL=OLD:BASE for another",
     takeBaseline},
    {"fail-on-regression", '\0', nullptr, nullptr, nullptr,
     "exit status 3 when an instance is no longer solved, or wrong now", takeFlag<&Options::failOnRegression>},
    {"field", '\0', "NAME=REGEX", nullptr, nullptr,
     "a column NAME: REGEX's one group in the log's last line that matches (time_s, wall_s, memory_mb: where the log "
     "states none); repeatable",
     takeField},
    {"check-proofs", '\0', "COMMAND", nullptr, nullptr,
     "run COMMAND on each UNSAT run's proof beside its log ({formula}, {proof}: the paths; needs --cnf)",
     takeCheckProofs},
    {"proof-name", '\0', "PATTERN", nullptr, "{name}.drat, .lrat, .frat, .pbp, .rup, .proof",
     "the proof's path from its log's folder, {name} the instance", takeProofName},
    {"proof-limit", '\0', "SECONDS", "40000", nullptr,
     "wall seconds per proof check; past them its process group is killed", takeProofLimit},
    {"recheck-proofs", '\0', nullptr, nullptr, nullptr,
     "run again the checks the earlier report at -o kept", takeRecheckProofs},
    {"replicates", '\0', nullptr, nullptr, nullptr,
     "a campaign's logs of one instance are repeated runs (seeds): scored by their mean",
     takeFlag<&Options::replicates>},
    {"quiet", 'q', nullptr, nullptr, nullptr, "no progress bar", takeFlag<&Options::quiet>},
    {"help", 'h', nullptr, nullptr, nullptr, "show this help and exit", takeAsked<&Given::help>},
    {"version", '\0', nullptr, nullptr, nullptr, "show the version and exit", takeAsked<&Given::version>},
};

// getopt_long's key of a row: its short name, else 256 on, past every character.
int keyOf(std::size_t row) {
    // The key must differ for each row, as rowOf finds the row by it. "output" has the key 'o';
    // "clock", the third row and without a short name, gets 256 + 2 = 258. Reordering the table
    // changes such keys without harm, as they are made anew from it.
    const char shortName = optionTable[row].shortName;
    return shortName != '\0' ? shortName : 256 + static_cast<int>(row);
}

const OptionRow* rowOf(int key) {
    for (std::size_t row = 0; row < std::size(optionTable); ++row)
        if (keyOf(row) == key) return &optionTable[row];
    // Reached for ':' and '?', with which getopt_long reports a missing argument and an unknown
    // option; parseOptions then makes the message. No row may therefore use either as its short
    // name.
    return nullptr;
}

// One argument that is no option: a campaign (DIR, LABEL=DIR, an archive, a table of runs), added to options.
bool takeCampaign(const std::string& argument, Options& options, std::string& error) {
    CampaignSource source;
    const std::size_t equals = argument.find('=');
    // A directory whose name holds '=' is still a directory.
    if (equals != std::string::npos && equals > 0 && !isDirectory(argument) && !archiveFile(argument)) {
        source.label = argument.substr(0, equals);
        source.directory = argument.substr(equals + 1);
    } else {
        source.directory = argument;
    }
    // Asked of the path without its label, so "LABEL=logs" and "logs" go the same way from here
    // on.
    const bool archive = archiveFile(source.directory);
    if (!archive && !isDirectory(source.directory)) {
        // A file may be a table of runs: its header tells which.
        std::error_code failure;
        const bool file = std::filesystem::is_regular_file(source.directory, failure);
        TableHeader told;
        // A header is read from a regular file whose name is not an archive's. An archive by name
        // that archiveFile turned down is thus reported as an unreadable archive, not as a table
        // that lacks columns.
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
            return false;
        }
    }
    if (source.table != TableKind::None) {
        // One table may hold several campaigns, whose labels are not known until it is read. So
        // the entry may go in with an empty label, labelled says whether the user gave one, and
        // the comparison with earlier labels below is passed over.
        source.labelled = !source.label.empty();
        if (source.label == "VBS") {
            error = "the label 'VBS' names the virtual best solver; take another campaign of the table";
            return false;
        }
        options.campaigns.push_back(std::move(source));
        return true;
    }
    // The user's label goes first. Otherwise the name of the folder serves, and for an archive
    // archiveLabel makes the label from the file's name.
    if (source.label.empty())
        source.label = archive ? archiveLabel(baseName(source.directory)) : baseName(source.directory);
    // summary.csv's last row is the virtual best solver's.
    if (source.label == "VBS") {
        error = "the label 'VBS' names the virtual best solver; give the campaign another with LABEL=DIR";
        return false;
    }
    // Labels must differ because scatterPair finds a campaign by its label and takes the first
    // that fits. "runs/a old/a" gives the label a twice and is refused; "runs/a x=old/a" passes.
    // Entries that are tables are skipped, as one stands for campaigns still to be read.
    for (const CampaignSource& earlier : options.campaigns)
        if (earlier.table == TableKind::None && earlier.label == source.label) {
            error = "two campaigns are labelled '" + source.label + "'; name them with LABEL=DIR";
            return false;
        }
    options.campaigns.push_back(std::move(source));
    return true;
}

// --table's campaigns, after the others: FILE or LABEL=FILE.
void takeTables(std::vector<CampaignSource>& tables, Options& options) {
    for (CampaignSource& table : tables) {
        // As with a baseline, an existing file is taken whole even if its name holds '='.
        // "s=t.csv" becomes the label s and the file t.csv.
        if (const std::size_t equals = table.directory.find('=');
            equals != std::string::npos && equals > 0 && !std::filesystem::exists(table.directory)) {
            table.label = table.directory.substr(0, equals);
            table.directory.erase(0, equals + 1);
            table.labelled = true;
        }
        // Moved out, so the caller's list holds only emptied entries afterwards. They go in
        // without passing takeCampaign.
        options.campaigns.push_back(std::move(table));
    }
}

// What needs every campaign: one at least, a time limit for a results table, and --scatter's labels.
bool checkCampaigns(Given& given, std::string& error) {
    Options& options = given.options;
    if (options.campaigns.empty()) {
        error = "no campaign given";
        return false;
    }
    bool tabled = false;
    for (const CampaignSource& source : options.campaigns) {
        tabled = tabled || source.table != TableKind::None;
        // Asked for a results table alone: a runs.csv or a folder of logs passes without -t. The
        // check must wait for the end of the scan, as -t may come after the table on the command
        // line.
        if (source.table == TableKind::Wide && !options.timeout) {
            error = "results table '" + source.directory +
                    "' needs the time limit (-t SECONDS): its values at or over it are unsolved";
            return false;
        }
    }
    // A table's campaigns are known once it is read: its scatter pairs are made then.
    if (tabled) {
        options.scatterLabels = std::move(given.scatters);
        return true;
    }
    // The list of campaigns is complete here, which the index of VBS needs: with two campaigns it
    // is 2, and a third added later would take that index for itself.
    for (const std::string& asked : given.scatters) {
        std::pair<std::size_t, std::size_t> pair;
        if (!scatterPair(asked, options.campaigns, pair, error)) return false;
        options.scatters.push_back(pair);
    }
    return true;
}

}  // namespace

// The same check for the pairs that checkCampaigns put off into scatterLabels, to be run with the
// labels known after the tables are read. Indices refer to places in labels, with VBS at
// labels.size(). Pairs are appended, and those before a bad one stay in the list when it returns
// false.
bool scatterPairs(const std::vector<std::string>& asked, const std::vector<std::string>& labels,
                  std::vector<std::pair<std::size_t, std::size_t>>& pairs, std::string& error) {
    std::vector<CampaignSource> campaigns;
    // scatterPair looks at the label alone, so the other members are filled with neutral values.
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
        // Both forms are six characters wide, so the long names line up whether or not there is a
        // short one.
        std::string left = row.shortName != '\0' ? std::string("  -") + row.shortName + ", " : std::string("      ");
        left += std::string("--") + row.longName;
        if (row.argument) left += std::string("=") + row.argument;
        // The help line starts at column 25, or two spaces after a longer option. "  -o,
        // --output=DIR" has 18 characters and is padded to 25; "      --fail-on-regression" has 26
        // and is padded to 28.
        left.resize(std::max<std::size_t>(left.size() + 2, 25), ' ');
        text += left + row.help;
        // A real default goes before the words of unset. A row with neither gets no note, as
        // --jobs, whose help line tells its default itself.
        if (const char* byDefault = row.initial ? row.initial : row.unset)
            text += std::string(" (default: ") + byDefault + ")";
        text += "\n";
    }
    text +=
        "\nThe output folder is replaced as a whole; one that is neither empty nor a report\n"
        "of quorvex-report is refused.\n"
        "\nA scatter plot is drawn for every pair of campaigns when there are at most 4,\n"
        "else only for the pairs --scatter asks for.\n"
        "\nWith --cnf or --meta the answers are checked (instances.csv, the columns model\n"
        "and check of runs.csv): a wrong one counts as unsolved and is named on\n"
        "standard error; the exit status does not change.\n"
        "\nWith --check-proofs each check's output is kept in the report folder as\n"
        "proofs/LABEL/LOG.check; the checks the replaced report kept are reused.\n"
        "\nExit status: 0; 1 when some log could not be read (the report is still written);\n"
        "2 for a usage error or a refused output folder; 3 with --fail-on-regression when\n"
        "a campaign lost an instance or answers one wrong that its baseline did not;\n"
        "130, 143, 129 when stopped by SIGINT, SIGTERM, SIGHUP (the earlier report is\n"
        "left as it was).\n";
    return text;
}

// Takes the defaults, then the command line's options, then the campaigns, and last checks what
// needs them all. The first problem ends it with error set. Repeatable options append, so options
// should come in fresh: a second parse into the same object would add to the first one's lists.
Parsed parseOptions(int argc, char** argv, Options& options, std::string& error) {
    Given given{options};
    // The defaults go through the checks the command line's values do.
    for (const OptionRow& row : optionTable)
        if (row.initial && !row.take(row, row.initial, given, error)) return Parsed::UsageError;
    // Must stand between the defaults and the scan: set earlier, the defaults would count as given
    // by the user; set later, the user's values would not.
    given.fromCommandLine = true;

    std::vector<option> longOptions;
    std::string shortOptions = ":";  // a missing argument is told apart from an unknown option
    for (std::size_t row = 0; row < std::size(optionTable); ++row) {
        const OptionRow& one = optionTable[row];
        // With a null flag getopt_long returns the last member as the key, which for a row with a
        // short name is the same key its short form gives. Both spellings thus reach the same row.
        longOptions.push_back({one.longName, one.argument ? required_argument : no_argument, nullptr, keyOf(row)});
        if (one.shortName != '\0') {
            shortOptions += one.shortName;
            if (one.argument) shortOptions += ':';
        }
    }
    // getopt_long finds the end of the list by this row of zeros.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // Keeps getopt_long from printing messages of its own; the caller gets them through error
    // instead.
    opterr = 0;
    optind = 0;  // a fresh scan, also when parsing twice in one process
    for (int key; (key = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr)) != -1;) {
        if (const OptionRow* row = rowOf(key)) {
            // optarg is null for an option without an argument, which the take functions of such
            // rows do not read.
            if (!row->take(*row, optarg, given, error)) return Parsed::UsageError;
            continue;
        }
        // The argument just taken (a long option is never in a cluster).
        const std::string written = optind > 0 && optind <= argc ? argv[optind - 1] : "";
        error = key == ':' ? "option '" + spelled(written, optopt) + "' needs an argument"
                           : "unknown option '" + spelled(written, optopt) + "'";
        return Parsed::UsageError;
    }
    // Asked after the whole scan, so a bad option anywhere is still an error, and before the
    // campaigns, so that neither request needs one. With both given, help wins.
    if (given.help) return Parsed::Help;
    if (given.version) return Parsed::Version;
    // Before anything is read: a check that cannot run is known at once.
    if (!given.proofOption.empty() && options.checkCommand.empty()) {
        error = given.proofOption + " needs --check-proofs";
        return Parsed::UsageError;
    }
    if (!options.checkCommand.empty() && options.formulaFolders.empty()) {
        error = "--check-proofs needs --cnf DIR: the checker is given each instance's formula";
        return Parsed::UsageError;
    }

    // getopt_long has moved the arguments that are no option behind the others, so they start at
    // optind even if options were written between them. They are taken in the order given, which
    // sets their indices.
    for (int i = optind; i < argc; ++i)
        if (!takeCampaign(argv[i], options, error)) return Parsed::UsageError;
    takeTables(given.tables, options);
    // Must come last: it needs the campaigns of both kinds in place, and -t if it was given.
    return checkCampaigns(given, error) ? Parsed::Run : Parsed::UsageError;
}
