// Proof checkers' output: each checker is a record of the lines that name it
// and of its verdict lines; a checker's output, read line by line (beside a
// log, after the solver's lines in it, or as --check-proofs keeps it), gives
// the proof's facts. Readers record them; only scoring makes them a status.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "run_facts.hpp"

// What a checker's output says of the proof (ProofFact keeps it compactly in the run).
enum class ProofVerdict : unsigned char { Verified, Rejected, Timeout, Memout, NoVerdict };

// "VERIFIED", "REJECTED", "TIMEOUT", "MEMOUT", "NO VERDICT": runs.csv's proof column.
std::string_view proofVerdictName(ProofVerdict verdict);

// A verdict line: the whole line (less a carriage return before it, as
// drat-trim overwrites its progress line, and blanks after it), or its opening.
struct VerdictLine {
    std::string_view text;
    ProofVerdict verdict;
    bool opening = false;  // the line need only open with text ("c MEMOUT ...")
};

// One checker: its name, the openings of lines only it prints (its banner),
// and its verdict lines. Lines exactly equal are never taken for one another:
// "s NOT VERIFIED" is no "s VERIFIED".
struct CheckerEntry {
    std::string_view name;
    std::span<const std::string_view> marks;
    std::span<const VerdictLine> verdicts;
};

// The checkers, in the order an output that no banner names is given to the
// first whose verdict line it holds ("s VERIFIED": drat-trim).
std::span<const CheckerEntry* const> checkerRegistry();

// Every line a checker's output is read for holds one of these (the log
// reader's keyword filter lets them through).
std::span<const std::string_view> checkerKeywords();

// What one checker output says: the checker's name (empty when no line names
// one), its verdict (NoVerdict when no verdict line stands in it: never
// verified), the verdict line as evidence, and the same facts as the run keeps them.
struct ProofFacts {
    std::string_view checker;
    ProofVerdict verdict = ProofVerdict::NoVerdict;
    std::string line;  // the verdict line as it stands (less its carriage return and blanks after); empty for none
    ProofFact fact;    // what Run::proof keeps of it (present() once an output was read); scoring judges it
};

// A checker's output read one line at a time. A later verdict replaces a
// verified one, never another (two checks certify only when both verify).
class ProofReading {
public:
    // One line, with or without its newline and carriage returns.
    void take(std::string_view line);
    // Whether a line opens a checker's output: its banner or a verdict line
    // (after a solver's answer in its log, the checker's lines start there).
    static bool opensOutput(std::string_view line);
    bool started() const { return started_; }
    ProofFacts facts() const;

private:
    bool started_ = false;
    int marked_ = -1;    // the checker whose banner was seen, by its place in the registry
    int checker_ = -1;   // the checker and verdict line taken, by their places
    int line_ = -1;
    std::string text_;   // that line as it stands
};

// The line as a terminal shows it: past its last carriage return, blanks after it cut.
std::string_view shownCheckerLine(std::string_view line);

// One checker output, from a stream, or from a file (in any compression);
// a file that cannot be read to its end gives false and error says why.
ProofFacts readCheckerOutput(std::istream& in);
bool readCheckerFile(const std::string& path, ProofFacts& facts, std::string& error);


// The facts again from what runs.csv writes of them: its proof cell and the
// reason's "checker: verdict line" (an earlier report read as a campaign);
// none for an empty cell or MISSING.
ProofFact proofFactWritten(std::string_view proofCell, std::string_view reason);

// The run's compact facts told again: the checker's name, its verdict, its
// verdict line (as the checker's record writes it); for a fact with no output, none.
std::string_view checkerName(ProofFact fact);
// The facts of a check --check-proofs killed past --proof-limit: TIMEOUT,
// named "--check-proofs: killed past --proof-limit".
ProofFact killedPastLimit();
ProofVerdict proofVerdict(ProofFact fact);
std::string_view verdictLine(ProofFact fact);
