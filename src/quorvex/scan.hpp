// Line scanning primitives with which the parsers take a log line apart.
// All classes are the C locale's; bytes are compared by value. Each primitive
// comes for a string and for a view into the read block: the parsers use the
// views, so that a line costs no copy.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "linescan.hpp"

// Terminal colour code that may stand right before a value, and the reset code after it.
inline constexpr const char* valueColour = linescan::valueColour.data();
inline constexpr std::size_t valueColourLength = linescan::valueColour.size();
inline constexpr const char* resetCode = linescan::resetCode.data();

// The keyword test: the keyword occurs in the text, which ends at its first NUL.
inline bool eq(const char* text, const char* keyword) {
    return text[0] != '\0' && std::strstr(text, keyword) != nullptr;
}
// The same test on a line: the line is searched up to its first NUL.
bool eq(std::string_view line, const char* keyword);

bool eatString(std::string& text, const char* pattern);
// Removes every occurrence, including those that earlier removals join together;
// the same result as calling eatString until it fails, in linear time.
void eatEvery(std::string& text, const char* pattern);

void eatSpaces(std::string_view& text);
void eatNondigits(std::string_view& text);
std::string_view getDigits(std::string_view& text);
void eatDigitsUntil(std::string_view& text, const char& stop);
std::string_view getDigitsUntil(std::string_view& text, const char& stop);

void eatSpaces(std::string& text);
void eatNondigits(std::string& text);
std::string getDigits(std::string& text);
void eatDigitsUntil(std::string& text, const char& stop);
std::string getDigitsUntil(std::string& text, const char& stop);
std::string getCharsUntil(std::string& text, const char& stop);

// Index at which a line's value begins: behind the value colour code, else
// behind the first colon, else 0 (not found plus one wraps to 0).
std::size_t valueStart(std::string_view line);

// Index just behind the first colon; 0 when the line has none.
inline std::size_t afterFirstColon(std::string_view line) { return line.find(':') + 1; }
// Index just behind the last colon; 0 when the line has none.
inline std::size_t afterLastColon(std::string_view line) { return line.rfind(':') + 1; }

// A size line names both "variables" and "clauses" (plain search, past any NUL);
// readSizeLine takes its two counts.
inline bool isSizeLine(std::string_view line) {
    return line.find("variables") != std::string_view::npos && line.find("clauses") != std::string_view::npos;
}
void readSizeLine(std::string_view line, std::string& variables, std::string& clauses);

// The C library's atof of the line from an index (0 when no number stands
// there); the number ends with the line, as if the line were a string of its own.
double numberAt(std::string_view line, std::size_t index);
