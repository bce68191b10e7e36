// CSV cells as both programs write them, and records as the report reads them (RFC 4180 quoting).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A text cell as written: enclosed in double quotes, inner quotes doubled,
// when it holds a comma, a double quote, a carriage return or a line feed.
std::string csvText(std::string_view text);

// One CSV record from text at at (RFC 4180: quotes, doubled quotes, line
// breaks in quotes, CRLF; blank lines are no records); at moves past it.
// False at the end of the text. unclosed, where given, tells whether a
// quoted cell ran to the text's end.
bool csvRecord(std::string_view text, std::size_t& at, std::vector<std::string>& fields, bool* unclosed = nullptr);

// The text with its ASCII letters in lowercase, as header names and hashes are compared.
std::string lowered(std::string_view text);
