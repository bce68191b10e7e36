// Memory that ran out while one input was read: the allocation failure, with
// the log or formula it was reading, so that the run stops with a message
// naming it instead of an abort.
#pragma once

#include <exception>
#include <string>

class MemoryExhausted : public std::exception {
public:
    // reading: what was being read ("the log x.txt").
    explicit MemoryExhausted(std::string reading) : message_("out of memory while reading " + std::move(reading)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};
