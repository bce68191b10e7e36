// Text helpers of the report's rooms alike: names shown as valid UTF-8 and
// on the terminal, and texts put in byte order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Names are kept as their bytes; only what is shown is made valid UTF-8.

// The length of the well-formed UTF-8 sequence at text[i], or 0: no overlong
// forms, no surrogates, nothing past U+10FFFF. The one UTF-8 decoder of both programs.
std::size_t utf8Length(std::string_view text, std::size_t i);
// utf8Length, and the sequence's code point in code (the byte itself where there is no sequence).
std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t& code);

// The text less the spaces and tabs around it (a table's cell, an XML attribute).
std::string_view trimmed(std::string_view text);

// The byte order mark a spreadsheet or an XML document may open with.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The text less a byte order mark it opens with.
inline std::string_view withoutByteOrderMark(std::string_view text) {
    return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

// The text as the report's files show it: valid UTF-8, each byte that is not
// part of a well-formed UTF-8 sequence written "\xFE" (uppercase hex), and a
// backslash that begins "\x" and two hex digits written "\x5C", so that two
// names shown alike are the same bytes.
std::string shownText(std::string_view bytes);
// True where shownText gives the text as it is (valid UTF-8, no "\x" escape to tell).
bool shownAsIs(std::string_view bytes);
// The bytes a shown text stands for: "\x5C" and "\x80".."\xFF" read back,
// every other byte kept, so that bytesOfShown(shownText(b)) == b.
std::string bytesOfShown(std::string_view shown);
// The text as standard error shows it: shownText's form with the control
// characters escaped too ("\n", "\t", "\r", other bytes 0x00-0x1F and 0x7F
// as "\x1B"), and a backslash that would read as one of these escapes
// written "\x5C", so that a name cannot move the cursor, colour the terminal
// or pass for another line.
std::string terminalText(std::string_view bytes);

// The places of the texts in byte order, equal texts in place order. Texts that
// share a long beginning ("result_bench0000.txt", ...) are told apart eight
// bytes at a time past it, not byte by byte from their start.
std::vector<std::uint32_t> byteOrder(const std::vector<std::string_view>& texts);

// The first ten of the lines, then one that counts the rest: "… and N more
// ONE|MANY (WHERE)", so that standard error names a few and says where all are.
std::vector<std::string> fewNamed(std::vector<std::string> lines, const char* one, const char* many, const char* where);
