// Streaming log input: reads a log in large blocks and hands on only the lines
// that can hold one of a mode's keywords, so a log's size never costs memory
// and lines no rule can take cost no more than a table look-up or two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Which lines a mode wants to see. Every line that holds one of the keywords or
// one of the trigger bytes is passed on; a filter with neither passes every
// line. Passing a line the parser then ignores is harmless, so a keyword may
// stand for several (e.g. "SATISFIABLE" for "UNSATISFIABLE").
class LineFilter {
public:
    LineFilter() = default;  // every line
    // Keywords have two bytes at least (the search steps over byte pairs); single
    // bytes go among the trigger bytes.
    LineFilter(std::vector<std::string> keywords, std::string triggerBytes);

    bool passesEveryLine() const { return keywords_.empty() && triggers_.empty(); }

    // Appends, in ascending order, the starts of keyword and trigger-byte
    // occurrences in data[0, length); a line may be named more than once.
    void collect(const char* data, std::size_t length, std::vector<std::size_t>& hits) const;

private:
    void collectKeywords(const unsigned char* data, std::size_t length, std::vector<std::size_t>& hits) const;

    std::vector<std::string> keywords_;
    std::string triggers_;
    std::size_t window_ = 0;  // length of the shortest keyword
    // Multi-keyword skip search over byte pairs: shift_[pair] is how far the
    // window end may jump; 0 means some keyword's window ends in this pair.
    std::vector<std::uint8_t> shift_;
    std::vector<std::vector<std::uint16_t>> candidates_;  // keyword indexes by final pair
    std::vector<std::uint16_t> candidateSlot_;            // pair -> slot in candidates_ + 1
};

// One log opened for reading; reused for every log of a run.
class LogInput {
public:
    // The block size is the unit of reading; tests pick small ones to cut lines at block ends.
    explicit LogInput(std::size_t blockSize = 128 << 10);
    ~LogInput();
    LogInput(const LogInput&) = delete;
    LogInput& operator=(const LogInput&) = delete;

    bool open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Calls onLine, in file order, with every line the filter passes: the text
    // up to the next newline (a carriage return stays), the last line also
    // without one. Reading ends at end of file or at the first read error.
    void forEachLine(const LineFilter& filter, const std::function<void(const std::string&)>& onLine);

private:
    void handBlock(const char* data, std::size_t length, const LineFilter& filter,
                   const std::function<void(const std::string&)>& onLine);

    std::size_t blockSize_;
    int fd_ = -1;
    std::vector<char> buffer_;
    std::string line_;               // reused so that a passed line costs no allocation
    std::vector<std::size_t> hits_;  // reused likewise
};
