// Text helpers of the report's rooms alike: names made valid UTF-8, and
// texts put in byte order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD.
std::string validUtf8(std::string_view text);

// The places of the texts in byte order, equal texts in place order. Texts that
// share a long beginning ("result_bench0000.txt", ...) are told apart eight
// bytes at a time past it, not byte by byte from their start.
std::vector<std::uint32_t> byteOrder(const std::vector<std::string_view>& texts);

// The first ten of the lines, then one that counts the rest: "… and N more
// ONE|MANY (WHERE)", so that standard error names a few and says where all are.
std::vector<std::string> fewNamed(std::vector<std::string> lines, const char* one, const char* many, const char* where);
