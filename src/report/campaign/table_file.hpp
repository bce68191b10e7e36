// The text of a table (a runs.csv, a wide results table, a --meta file):
// plain or compressed, read whole, but never one line past a bound, so that a
// device or a file without line breaks stops with a message, not with the
// machine's memory.
#pragma once

#include <cstddef>
#include <string>

#include "logreader.hpp"

// The bound on a table's line: a log line's.
constexpr std::size_t kTableLineLimit = LogReader::defaultLineLimit;

// Reads the table at path into content, decompressed when its first bytes
// are gzip's, xz's, bzip2's, zstd's or lzma's, less a leading byte order mark;
// with headerOnly, only up to its first line break (content may hold more).
// False, with error naming the path, when it cannot be read, is a directory,
// or has a line longer than lineLimit.
bool readTableText(const std::string& path, std::string& content, std::string& error, bool headerOnly = false,
                   std::size_t lineLimit = kTableLineLimit);
