// The solver formats: how each solver is recognised from its banner, and how
// its lines are read into one log's values.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logreader.hpp"
#include "run_facts.hpp"
#include "verdicts.hpp"
#include "wrappers.hpp"

struct Reading;

// One solver format, defined in its own format_*.cpp; the registry lists them
// in the order their banners are tried.
struct FormatEntry {
    // The solver's name in runs.csv, its version behind it; quorvex-style logs name theirs with solverName.
    std::string_view name;
    // What every banner of it opens with (a prefix of what recognise asks), so
    // that the lines of a log not yet recognised skip most recognisers unasked.
    std::string_view opening;
    // Whether a line is its banner (then the version it names, if any, is taken).
    bool (*recognise)(std::string_view line, Reading& reading);
    // Every line recognise takes holds one of these.
    std::span<const std::string_view> banners;
    // What one of its lines, after the banner, holds.
    void (*parse)(std::string_view line, Reading& reading);
    // Every line parse can take holds one of these: most lines of a verbose
    // log need not be read at all.
    std::span<const std::string_view> keywords;
    // Its statistics name the search counts as readSearchCounts reads them (their keywords are added).
    bool searchCounts = false;
    // The SAT solvers' formats end their run with an answer line; quorvex-style logs need not.
    bool endsWithAnswer = true;
    // The solver's name, where name and version do not give it.
    std::string (*solverName)(const Reading& reading) = nullptr;
};

// The formats in the order their banners are tried.
std::span<const FormatEntry* const> formatRegistry();

struct QuorvexState {
    std::string banner;  // the log's first line, that names the solver
};

// One log's values as its lines are read; finishReading makes them a Run.
struct Reading {
    const FormatEntry* format = nullptr;  // once its banner was recognised
    std::string version;
    RunEnd end;  // answers, errors, limits and signals the lines name
    std::optional<double> time, wall, memoryMb;
    std::optional<double> printedLimit;  // the time limit the solver states it runs under
    std::optional<long long> conflicts, decisions, propagations;
    bool firstLineSeen = false;  // a line of the solver's (not the model's, not runlim's)
    bool anyLine = false;
    RunlimState runlim;
    WrapperState wrapper;
    TimeReport gnuTime, bashTime;
    QuorvexState quorvex;
    std::optional<std::string> firstLine;  // held until the next line tells whether it opens runexec's header
    bool headerChecked = false;
    std::shared_ptr<Model> model;  // made at the first "v" line
    std::vector<std::string> fields;  // --field values, the last match of each (fields.hpp)
    ProofReading proof;  // a proof checker's output: a side file, or its lines after the solver's answer
    bool checkerInLog = false;  // the log's lines from here on are a checker's
};

// One "v" line's literals, less its "v", into the reading's model; what is
// not a literal is the model's problem.
void readModelLine(std::string_view literals, Reading& reading);
// Whether readLine reads "v" lines at all (default yes): without formulas to
// check them they are skipped, as they are most of a SAT log. Set before any
// log is read.
void readModels(bool wanted);

// An answer line: the last one stands; SAT and UNSAT in one log are two answers.
// indeterminate: an UNKNOWN worded INDETERMINATE, which the reason repeats.
void answer(Reading& reading, Status status, bool indeterminate = false);
// The solver states the time limit it runs under (seconds, when the line gives them).
void statedLimit(Reading& reading, std::optional<double> seconds);

// Reads one line (without its newline) of a log.
void readLine(std::string_view line, Reading& reading);
// The filter of the lines readLine can still learn from, asked after each
// line: every line until the lines that count by their place are past (the
// first two, which may be runexec's header, and the solver's first); then
// those with a keyword of the format its banner named, or with a banner of
// any format while none did, of the wrappers and of the lines every solver shares.
// While models are read (readModels), every line: most of a SAT log is its
// "v" lines then.
const LineFilter* linesWanted(const Reading& reading);
// Makes linesWanted's filters again, with the fields' keywords; before any log is read.
void remakeLinesWanted();
// Each filter linesWanted gives: the banners', then one per format in registry order.
std::vector<const LineFilter*> everyLinesWanted();

// Fills the run's solver, status and values from what the lines gave.
void finishReading(const Reading& reading, Run& run);

// The MiniSat-style statistics lines, also glucose's once their "c " is gone.
void parseMinisatStatistics(std::string_view body, Reading& reading);
// Name and version from a quorvex-style log's first line ("c krelvo SAT solver", "c zendrel 2.1").
std::string quorvexSolverName(std::string_view banner);
// The final search counts as minisat, glucose, cadical, kissat and
// cryptominisat print them: "conflicts", "decisions" or "propagations", blanks,
// a colon, the count (the line less any "c "); true when it was one of them.
bool readSearchCounts(std::string_view body, Reading& reading);
// A statistics comment line of cadical, kissat and cryptominisat: the text after
// its "c " that is not one of the search counts (those it reads); none for a
// line too short, without the blank after its first byte, or a search count.
std::optional<std::string_view> statisticsBody(std::string_view line, Reading& reading);
// The lines readSearchCounts can take hold one of these: "conflicts" alone
// stands on many lines of a verbose log, its label padded or with the colon on few.
extern const std::span<const std::string_view> searchCountKeywords;

// The lines lingeling, plingeling and treengeling share: the version,
// "CAUGHT SIGNAL 15 SIGTERM", "s UNKNOWN" as a comment, "*** ... error"
// messages (with or without "c ") and the counts before their words. The
// comment's body, less "c ", where it is none of them, for the solver's own
// lines; none when it was one, or the line is no comment.
std::optional<std::string_view> lingelingComment(std::string_view line, Reading& reading);
// Every such line holds one of "Version ", "CAUGHT SIGNAL ", "c s ", "*** ",
// "conflicts,", "decisions,", "propagations,": each format lists them.

// Line pieces the formats share.
namespace scan {
// The rest of the line after a label padded with spaces and a colon
// ("conflicts             : 10495"); none unless the line starts so.
std::optional<std::string_view> paddedValue(std::string_view line, std::string_view label);
// The rest of the line after an exact prefix; none unless the line starts with it.
std::optional<std::string_view> after(std::string_view line, std::string_view prefix);
// The number the text begins with (leading blanks and a "+" skipped; what follows it is not looked at).
std::optional<double> leadingNumber(std::string_view text);
// The first whole count of the text; a K or M suffix multiplies ("34K").
std::optional<long long> count(std::string_view text);
// The number right before the word (e.g. "seconds"), searched from the end.
std::optional<double> numberBefore(std::string_view text, std::string_view word);
// Each count right before one of the words "conflicts", "decisions" or
// "propagations" and a comma ("194089 decisions, 142986 conflicts, 5.0 conflicts/sec").
void countsBeforeWords(std::string_view text, Reading& reading);
// The text less leading blanks and ANSI colour codes ("\e[1m\e[34m").
std::string_view skipColours(std::string_view text);
// The first blank-separated word of the text.
std::string_view firstWord(std::string_view text);
std::string_view trimBlanks(std::string_view text);
}  // namespace scan
