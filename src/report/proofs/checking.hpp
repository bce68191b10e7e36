// --check-proofs: the user's proof checker run on the proof beside each UNSAT
// run's log, each check in a process group of its own under a wall-clock
// limit, its standard output and error kept in the report folder under
// proofs/. Nothing is ever written beside the logs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report.hpp"

// Splits the command's text into argv words, once: blanks (space, tab,
// newline) part words; '...' keeps every byte; "..." keeps every byte but a
// backslash before " or \, which stands for that byte; a backslash outside
// quotes keeps the byte after it. Nothing is expanded ($, *, ~, |, ;, > are
// bytes like others): no shell ever sees the command. False, with error, for
// an unclosed quote, a trailing backslash or no word at all.
bool splitCommand(std::string_view text, std::vector<std::string>& words, std::string& error);

// Each word with every {formula} and {proof} in it replaced by the paths, in
// one pass from the left: a path that holds a placeholder's text stays as it is.
std::vector<std::string> substituted(const std::vector<std::string>& words, const std::string& formula,
                                     const std::string& proof);

// The program a command's first word names: a word with a slash is that
// file, else the first executable file of its name on PATH. Empty, with
// error, when there is none.
std::string findProgram(const std::string& word, std::string& error);

// --proof-name: the proof's path relative to the log's folder, {name}
// standing for the instance's name taken from the log's file name
// (result_X.txt -> X); a name without it (proof.drat) fits logs in a folder
// each. False, with error, for an empty or an absolute pattern.
bool proofNameValid(std::string_view pattern, std::string& error);
std::string proofNamed(std::string_view pattern, std::string_view name);

// How one run's check ended.
enum class CheckEnd : unsigned char {
    Exited,       // the checker exited by itself: exitStatus
    Signalled,    // a signal ended it before the limit: signal
    TimedOut,     // past the limit, its process group was killed (signal: the one that ended the checker)
    NotStarted,   // the checker could not be started, or its proof not unpacked: detail says why
    NoProof,      // no proof beside the log: nothing was run
    NoFormula,    // the instance has no formula under --cnf: nothing was run
    Unsupported,  // the campaign is no folder of logs (an archive, a table): nothing was run
};
// The ending's word in a check's record: "exit", "signal", "timeout", "not-started", "no-proof", "no-formula", "unsupported".
std::string endName(CheckEnd end);

// A UNSAT run's check: where its output is kept and how it ended.
struct CheckOutcome {
    CheckEnd end = CheckEnd::NoProof;
    int exitStatus = 0;    // Exited
    int signal = 0;        // Signalled, and TimedOut's last signal
    std::string output;    // the kept standard output and error, relative to the report folder
                           // ("proofs/LABEL/LOG.check"); empty when nothing was run
    std::string proof;     // the proof checked (as found beside the log); empty for none
    std::string detail;    // NotStarted and Unsupported: why
    bool reused = false;   // taken from the earlier report's proofs/, not run again
    // The check ran to an end that its output tells (exited or signalled, not
    // killed by the limit, nor never started).
    bool ran() const { return end == CheckEnd::Exited || end == CheckEnd::Signalled; }
};

// One process-group run of a checker: argv[0] is as written, program the file
// started; stdout and stderr both go to output (created anew). Past limit
// seconds the group gets SIGTERM, and SIGKILL grace seconds later; once the
// checker itself ends, whatever it left in its group is killed.
CheckOutcome runChecker(const std::string& program, const std::vector<std::string>& argv, const std::string& output,
                        double limit, double grace);

struct CheckSettings {
    std::string command;             // as given, for the record a reuse compares
    std::vector<std::string> words;  // splitCommand's
    std::string program;             // findProgram's of words[0]
    std::string proofName;           // --proof-name; empty: naming.hpp's proofSuffixes beside the log
    double limit = 40000;            // --proof-limit
    double grace = 2;                // between SIGTERM and SIGKILL
    unsigned jobs = 1;               // checks at once
    bool recheck = false;            // --recheck-proofs: nothing reused
    std::string folder;              // the report's temporary folder, which proofs/ is written into
    std::string earlier;             // the report folder being replaced: its proofs/ may be reused
};

// The path under proofs/ of a run's kept output, less ".check": the label
// and the log's relative path with each part escaped ('%' as %25, '/' of a
// label as %2F, a part "." or ".." or empty as %2E...), so that no two runs
// of a report share one and no part climbs out of proofs/.
std::string keptName(std::string_view label, std::string_view log);

// Checks the proof of every UNSAT run of the report's log campaigns. The
// outcomes stand as the runs do: campaign by campaign, run by run, none for
// a run whose answer is not UNSAT; they never depend on the jobs. What a
// reader should be told (runs without a proof, without a formula, checks
// that could not start) goes to warnings, in run order. False, with error,
// when the report folder cannot be written.
using CheckOutcomes = std::vector<std::vector<std::optional<CheckOutcome>>>;
bool checkProofs(const Report& report, const CheckSettings& settings, CheckOutcomes& outcomes,
                 std::vector<std::string>& warnings, std::string& error);

// Kills the process group of every check still running; for a stop signal.
void killRunningChecks();

// What a check's outcome tells of its run's proof: the kept output read as
// any checker's output, or TIMEOUT for a check killed past --proof-limit;
// none for a check that never ran (no proof, no formula, not started: the
// proof stays MISSING) or whose output cannot be read (error says why).
std::optional<ProofFact> checkedProof(const CheckOutcome& outcome, const std::string& folder, std::string& error);
