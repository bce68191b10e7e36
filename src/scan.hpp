// Line scanning primitives with which the parsers take a log line apart.
// All classes are the C locale's; bytes are compared by value.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

// Terminal colour code that may stand right before a value, and the reset code after it.
inline constexpr const char* valueColour = "\x1b[38;5;106m";
inline constexpr std::size_t valueColourLength = 11;
inline constexpr const char* resetCode = "\x1b[0m";

// The keyword test: the keyword occurs in the text, which ends at its first NUL.
inline bool eq(const char* text, const char* keyword) {
    return text[0] != '\0' && std::strstr(text, keyword) != nullptr;
}

bool eatString(std::string& text, const char* pattern);
// Removes every occurrence, including those that earlier removals join together;
// the same result as calling eatString until it fails, in linear time.
void eatEvery(std::string& text, const char* pattern);
void eatSpaces(std::string& text);
void eatNondigits(std::string& text);
std::string getDigits(std::string& text);
void eatDigitsUntil(std::string& text, const char& stop);
std::string getDigitsUntil(std::string& text, const char& stop);
std::string getCharsUntil(std::string& text, const char& stop);

// Index at which a line's value begins: behind the value colour code, else
// behind the first colon, else 0 (not found plus one wraps to 0).
std::size_t valueStart(const std::string& line);

// Index just behind the first colon; 0 when the line has none.
inline std::size_t afterFirstColon(const std::string& line) { return line.find(':') + 1; }
// Index just behind the last colon; 0 when the line has none.
inline std::size_t afterLastColon(const std::string& line) { return line.rfind(':') + 1; }

// A size line names both "variables" and "clauses" (plain search, past any NUL);
// readSizeLine takes its two counts.
inline bool isSizeLine(const std::string& line) {
    return line.find("variables") != std::string::npos && line.find("clauses") != std::string::npos;
}
void readSizeLine(const std::string& line, std::string& variables, std::string& clauses);

// The C library's reading of a number from an index of the line (0 when none).
double numberAt(const std::string& line, std::size_t index);
