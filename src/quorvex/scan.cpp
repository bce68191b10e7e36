// The line-scanning primitives of scan.hpp, on strings and on views into the read block.
#include "scan.hpp"

#include <cstdlib>

namespace {

using linescan::cSpace;
using linescan::digit;

bool isNumberChar(unsigned char c) { return digit(c) || c == '.'; }

std::string_view takeFront(std::string_view& text, std::size_t n) {
    std::string_view run = text.substr(0, n);
    text.remove_prefix(n);
    return run;
}

// Runs a view primitive on a string: what the view lost at its front, the string
// loses too, and the run it took comes back as a string of its own.
template <typename Step>
std::string onString(std::string& text, Step step) {
    std::string_view view(text);
    std::string run(step(view));
    text.erase(0, text.size() - view.size());
    return run;
}

}  // namespace

bool eq(std::string_view line, const char* keyword) {
    const void* nul = std::memchr(line.data(), '\0', line.size());
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - line.data()) : line.size();
    if (length == 0) return false;
    const std::size_t keywordLength = std::strlen(keyword);
    return memmem(line.data(), length, keyword, keywordLength) != nullptr;
}

bool eatString(std::string& text, const char* pattern) {
    std::size_t at = text.find(pattern);
    if (at == std::string::npos) return false;
    text.erase(at, std::strlen(pattern));
    return true;
}

void eatEvery(std::string& text, const char* pattern) {
    const std::size_t length = std::strlen(pattern);
    if (length == 0 || text.find(pattern) == std::string::npos) return;
    const char last = pattern[length - 1];
    // Kept text never holds a whole occurrence, so the one a new byte completes
    // is the leftmost of the text as it stands.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[kept++] = text[i];
        if (text[i] == last && kept >= length && text.compare(kept - length, length, pattern) == 0) kept -= length;
    }
    text.resize(kept);
}

void eatSpaces(std::string_view& text) {
    std::size_t n = 0;
    while (n < text.size() && cSpace(text[n])) ++n;
    text.remove_prefix(n);
}

void eatNondigits(std::string_view& text) {
    std::size_t n = 0;
    while (n < text.size() && !digit(text[n])) ++n;
    text.remove_prefix(n);
}

std::string_view getDigits(std::string_view& text) {
    std::size_t n = 0;
    while (n < text.size() && isNumberChar(text[n])) ++n;
    return takeFront(text, n);
}

void eatDigitsUntil(std::string_view& text, const char& stop) { getDigitsUntil(text, stop); }

std::string_view getDigitsUntil(std::string_view& text, const char& stop) {
    std::size_t n = 0;
    while (n < text.size() && isNumberChar(text[n]) && text[n] != stop) ++n;
    return takeFront(text, n);
}

void eatSpaces(std::string& text) {
    onString(text, [](std::string_view& v) {
        eatSpaces(v);
        return std::string_view();
    });
}

void eatNondigits(std::string& text) {
    onString(text, [](std::string_view& v) {
        eatNondigits(v);
        return std::string_view();
    });
}

std::string getDigits(std::string& text) {
    return onString(text, [](std::string_view& v) { return getDigits(v); });
}

void eatDigitsUntil(std::string& text, const char& stop) { getDigitsUntil(text, stop); }

std::string getDigitsUntil(std::string& text, const char& stop) {
    return onString(text, [stop](std::string_view& v) { return getDigitsUntil(v, stop); });
}

std::string getCharsUntil(std::string& text, const char& stop) {
    std::size_t n = text.find(stop);
    if (n == std::string::npos) n = text.size();
    std::string run = text.substr(0, n);
    text.erase(0, n);
    return run;
}

std::size_t valueStart(std::string_view line) {
    std::size_t at = line.find(std::string_view(valueColour, valueColourLength));
    if (at != std::string_view::npos) return at + valueColourLength;
    return afterFirstColon(line);
}

double numberAt(std::string_view line, std::size_t index) {
    std::string_view rest = line.substr(std::min(index, line.size()));
    eatSpaces(rest);
    // Only these bytes can belong to a number atof reads ("1e5", "0x1p4", "inf",
    // "nan(chars)"); the first other byte ends it as the end of the string would.
    std::size_t n = 0;
    while (n < rest.size()) {
        unsigned char c = rest[n];
        if (!(digit(c) || static_cast<unsigned>((c | 0x20) - 'a') < 26u || c == '.' || c == '+' || c == '-' || c == '_' || c == '(' ||
              c == ')'))
            break;
        ++n;
    }
    char local[128];
    std::string wide;
    const char* text = local;
    if (n < sizeof local) {
        std::memcpy(local, rest.data(), n);
        local[n] = '\0';
    } else {
        wide.assign(rest.data(), n);
        text = wide.c_str();
    }
    return std::atof(text);
}

void readSizeLine(std::string_view line, std::string& variables, std::string& clauses) {
    std::string_view rest = line;
    // Drops a leading time stamp such as the 0.412 of "0.412 1234 variables, 5678 clauses".
    if (line.find('.') != std::string_view::npos) eatDigitsUntil(rest, ' ');
    eatSpaces(rest);
    variables.assign(getDigitsUntil(rest, ' '));
    eatNondigits(rest);
    clauses.assign(getDigitsUntil(rest, ' '));
}
