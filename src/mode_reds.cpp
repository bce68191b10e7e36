// -p: how much a simplifier removed, from the pre/post lines of its table, and the redundancy counts.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "modes.hpp"
#include "scan.hpp"

namespace {

// Counts saturate at the 64-bit limits: an absurd log gives an absurd but defined number.
long long saturatingAdd(long long a, long long b) {
    long long sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? LLONG_MAX : LLONG_MIN;
}

long long saturatingSub(long long a, long long b) {
    long long difference;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? LLONG_MAX : LLONG_MIN;
}

// strtoll clamps out-of-range counts to the limits.
long long count(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// A table line of the simplifier: "c |" and a mark, then six numbers of which
// the first, second and sixth are used.
void readTableLine(const std::string& line, std::string& variables, std::string& clauses, std::string& sixthCount) {
    variables.clear();
    clauses.clear();
    sixthCount.clear();
    std::string rest = line.size() > 4 ? line.substr(4) : std::string();
    eatSpaces(rest);
    variables = getDigitsUntil(rest, ' ');
    eatSpaces(rest);
    clauses = getDigitsUntil(rest, ' ');
    for (int skipped = 0; skipped < 3; ++skipped) {
        eatSpaces(rest);
        eatDigitsUntil(rest, ' ');
    }
    eatSpaces(rest);
    sixthCount = getDigitsUntil(rest, ' ');
}

// The redundancy count behind the first colon (the whole line when it has none).
std::string redundancyCount(const std::string& line) {
    std::size_t colon = line.find(':');
    std::string rest = colon == std::string::npos ? line : line.substr(colon + 1);
    eatSpaces(rest);
    return getDigitsUntil(rest, ' ');
}

bool isPreLine(const std::string& line) {
    return line.size() >= 4 && line[2] == '|' && line[3] == '-' && (line.size() == 4 || line[4] != '-');
}

bool isPostLine(const std::string& line) {
    return line.size() >= 4 && line[2] == '|' && (line[3] == 's' || line[3] == 'v');
}

struct ReductionsLog {
    std::string originalVariables, originalClauses;
    std::string triedRedundancies = "0", originalRedundancies = "0", learntRedundancies = "0";
    long long variablesRemoved = 0, clausesRemoved = 0, preSixthSum = 0, postSixthSum = 0;
    std::string preVariables, preClauses, postVariables, postClauses, sixthCount;
    bool waiting = false;  // a pre line is remembered and only its post line is looked for
    std::string preLine;
};

void processPair(ReductionsLog& log, const std::string& postLine) {
    parse_preLine(log.preLine, log.preVariables, log.preClauses, log.sixthCount);
    long long preSixth = count(log.sixthCount);
    parse_postLine(postLine, log.postVariables, log.postClauses, log.sixthCount);
    long long postSixth = count(log.sixthCount);
    if (postSixth < preSixth) {
        log.preSixthSum = saturatingAdd(log.preSixthSum, preSixth);
        log.postSixthSum = saturatingAdd(log.postSixthSum, postSixth);
    }
    log.variablesRemoved =
        saturatingAdd(log.variablesRemoved, saturatingSub(count(log.preVariables), count(log.postVariables)));
    log.clausesRemoved =
        saturatingAdd(log.clausesRemoved, saturatingSub(count(log.preClauses), count(log.postClauses)));
}

void reductionsLine(ReductionsLog& log, const std::string& input) {
    std::string line = input;
    if (log.waiting) {
        eatString(line, "\x1b[32m");
        eatString(line, "\x1b[38;5;125m");
        eatString(line, resetCode);
        if (!isPostLine(line)) return;  // lines between a pre line and its post line are dropped
        processPair(log, line);
        log.waiting = false;
        return;
    }
    eatString(line, "\x1b[38;5;78m");
    eatString(line, "\x1b[38;5;168m");
    eatString(line, resetCode);
    if (isPreLine(line)) {
        log.preLine = line;
        log.waiting = true;
        return;
    }
    parse_reds(line, log.originalVariables, log.originalClauses, log.triedRedundancies, log.originalRedundancies,
               log.learntRedundancies);
}

}  // namespace

void parse_preLine(const std::string& line, std::string& variables, std::string& clauses, std::string& sixthCount) {
    readTableLine(line, variables, clauses, sixthCount);
}

void parse_postLine(const std::string& line, std::string& variables, std::string& clauses, std::string& sixthCount) {
    readTableLine(line, variables, clauses, sixthCount);
}

void parse_reds(std::string& line, std::string& originalVariables, std::string& originalClauses,
                std::string& triedRedundancies, std::string& originalRedundancies, std::string& learntRedundancies) {
    // The colour codes carry digits that would otherwise be read as numbers.
    eatEvery(line, valueColour);
    eatEvery(line, resetCode);
    const char* text = line.c_str();
    if (eq(text, "c | Read")) {
        std::string copy = line;
        eatNondigits(copy);
        originalVariables = getDigitsUntil(copy, ' ');
        eatNondigits(copy);
        originalClauses = getDigitsUntil(copy, ' ');
    } else if (eq(text, "Tried redundancies")) {
        triedRedundancies = redundancyCount(line);
    } else if (eq(text, "Original redundancies")) {
        originalRedundancies = redundancyCount(line);
    } else if (eq(text, "Learnt redundancies")) {
        learntRedundancies = redundancyCount(line);
    } else if (isSizeLine(line)) {
        readSizeLine(line, originalVariables, originalClauses);
    }
}

double lratio(const double& numerator, const double& denominator) {
    return denominator == 0.0 ? 0.0 : numerator / denominator;
}

double percent(const long long& a, const long long& b) {
    return lratio(100.0 * static_cast<double>(a), static_cast<double>(b));
}

TableMode reductionsMode() {
    auto s = std::make_shared<ReductionsLog>();
    TableMode mode;
    mode.message = "simplifer statistics mode is set";
    mode.prefix = "reductions_";
    mode.header =
        "CNF,V (org),C(org),V (rem),C (rem),%V,%C,Tried reduns,Original reduns,Learnt Reduns,%original,%learnt";
    // Table lines hold a bar, colour codes an escape byte; the rest need a keyword.
    mode.lines = LineFilter({"redundancies", "clauses"}, "|\x1b");
    mode.startLog = [s] { *s = ReductionsLog{}; };
    mode.parseLine = [s](const std::string& line) { reductionsLine(*s, line); };
    mode.finishLog = [s](std::string& row) {
        // A pre line still waiting for its post line is dropped.
        long long originalVariables = count(s->originalVariables);
        long long originalClauses = count(s->originalClauses);
        double variablesPercent = std::ceil(percent(s->variablesRemoved, originalVariables));
        long long sixthReduction = saturatingSub(s->preSixthSum, s->postSixthSum);
        if (sixthReduction < 0) sixthReduction = 0;
        double clausesPercent = std::ceil(
            percent(saturatingAdd(s->clausesRemoved, sixthReduction), saturatingAdd(originalClauses, s->preSixthSum)));
        long long tried = count(s->triedRedundancies);
        double originalPercent = std::ceil(percent(count(s->originalRedundancies), tried));
        double learntPercent = std::ceil(percent(count(s->learntRedundancies), tried));
        ae(row, s->originalVariables);
        ae(row, s->originalClauses);
        ae(row, s->variablesRemoved);
        ae(row, s->clausesRemoved);
        ae(row, variablesPercent);
        ae(row, clausesPercent);
        ae(row, s->triedRedundancies);
        ae(row, s->originalRedundancies);
        ae(row, s->learntRedundancies);
        ae(row, originalPercent);
        ae(row, learntPercent);
        return true;
    };
    return mode;
}
