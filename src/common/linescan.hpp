// Line-scanning pieces both programs share: the byte classes their helpers
// are built on, and the colour code quorvex-style solvers print before a value.
#pragma once

#include <string_view>

namespace linescan {

// The colour code that may stand right before a value, and the reset code after it.
inline constexpr std::string_view valueColour = "\x1b[38;5;106m";
inline constexpr std::string_view resetCode = "\x1b[0m";

inline bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Two kinds of space, kept apart on purpose. quorvex's helpers skip what the C
// library's isspace skips (its values are read as atof reads them, and its
// tables are fixed byte for byte); the report's skip only the blanks a solver
// pads with and a carriage return, so a form feed or vertical tab stays text.
inline bool cSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace linescan
