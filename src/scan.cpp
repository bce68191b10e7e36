/*
 * Small text scanners that pull numbers and words out of solver log lines. Most of them consume a
 * string from its front: the eat functions discard what they match, the get functions return it,
 * and both leave the rest for the next call, so the order of calls decides what is read. eatString
 * and eatEvery instead remove a pattern wherever it stands. valueStart and numberAt leave the line
 * untouched and work with an index into it.
 */
#include "scan.hpp"

#include <cstdlib>

namespace {

// Taking unsigned char keeps bytes above 127 from turning negative; the range covers tab, newline,
// vertical tab, form feed and carriage return.
bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isNumberChar(unsigned char c) { return isDigit(c) || c == '.'; }

// Ends at stop or at the first byte that is neither digit nor dot, so stop matters only when it is
// one of those: "3.14" with '.' gives 1, with ' ' gives 4.
std::size_t numberRunUntil(const std::string& text, char stop) {
    std::size_t n = 0;
    while (n < text.size() && isNumberChar(text[n]) && text[n] != stop) ++n;
    return n;
}

}  // namespace

bool eatString(std::string& text, const char* pattern) {
    std::size_t at = text.find(pattern);
    if (at == std::string::npos) return false;
    text.erase(at, std::strlen(pattern));
    return true;
}

// Also removes occurrences that form when a removal joins its two sides: "aabb" without "ab" ends
// up empty.
void eatEvery(std::string& text, const char* pattern) {
    const std::size_t length = std::strlen(pattern);
    if (length == 0 || text.find(pattern) == std::string::npos) return;
    const char last = pattern[length - 1];
    // Kept text never holds a whole occurrence, so the one a new byte completes
    // is the leftmost of the text as it stands.
    std::size_t kept = 0;
    // Compacts in place in a single pass; kept never passes i, so no unread byte is overwritten.
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[kept++] = text[i];
        if (text[i] == last && kept >= length && text.compare(kept - length, length, pattern) == 0) kept -= length;
    }
    text.resize(kept);
}

void eatSpaces(std::string& text) {
    std::size_t n = 0;
    while (n < text.size() && isSpace(text[n])) ++n;
    text.erase(0, n);
}

// Empties the text when it holds no digit. A leading dot goes too, so ".5" becomes "5".
void eatNondigits(std::string& text) {
    std::size_t n = 0;
    while (n < text.size() && !isDigit(text[n])) ++n;
    text.erase(0, n);
}

// Signs and exponents end the run: "1e5" gives "1", and "-3" gives an empty string and leaves the
// text as it was.
std::string getDigits(std::string& text) {
    std::size_t n = 0;
    while (n < text.size() && isNumberChar(text[n])) ++n;
    std::string run = text.substr(0, n);
    text.erase(0, n);
    return run;
}

void eatDigitsUntil(std::string& text, const char& stop) { text.erase(0, numberRunUntil(text, stop)); }

std::string getDigitsUntil(std::string& text, const char& stop) {
    std::size_t n = numberRunUntil(text, stop);
    std::string run = text.substr(0, n);
    text.erase(0, n);
    return run;
}

// The stop character stays in the text; if it is absent, the whole text is taken.
std::string getCharsUntil(std::string& text, const char& stop) {
    std::size_t n = 0;
    while (n < text.size() && text[n] != stop) ++n;
    std::string run = text.substr(0, n);
    text.erase(0, n);
    return run;
}

std::size_t valueStart(const std::string& line) {
    std::size_t at = line.find(valueColour);
    if (at != std::string::npos) return at + valueColourLength;
    return afterFirstColon(line);
}

// index must not exceed line.size(). atof skips leading blanks and gives 0 where no number
// follows.
double numberAt(const std::string& line, std::size_t index) { return std::atof(line.c_str() + index); }

void readSizeLine(const std::string& line, std::string& variables, std::string& clauses) {
    std::string copy = line;
    // Drops a leading time stamp such as the 0.412 of "0.412 1234 variables, 5678 clauses".
    if (line.find('.') != std::string::npos) eatDigitsUntil(copy, ' ');
    eatSpaces(copy);
    // For "1234 variables, 5678 clauses" this takes "1234", the next call drops " variables, ",
    // and the last takes "5678".
    variables = getDigitsUntil(copy, ' ');
    eatNondigits(copy);
    clauses = getDigitsUntil(copy, ' ');
}
