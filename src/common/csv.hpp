// CSV cells as both programs write them (RFC 4180 quoting).
#pragma once

#include <string>
#include <string_view>

// A text cell as written: enclosed in double quotes, inner quotes doubled,
// when it holds a comma, a double quote, a carriage return or a line feed.
std::string csvText(std::string_view text);
