// The fuzz input as files in memory, which the real readers open by path.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "logreader.hpp"

// A file whose whole content is set from the input, reused for every input.
class MemoryFile {
public:
    explicit MemoryFile(const char* name) : fd_(memfd_create(name, 0)) {
        if (fd_ < 0) std::abort();
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    void set(const void* data, std::size_t size) const {
        if (ftruncate(fd_, 0) != 0) std::abort();
        if (size > 0 && pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }
    void open(LogFile& file) const {
        if (!file.open(path())) std::abort();
    }

private:
    int fd_;
};

inline const MemoryFile& memoryLog() {
    static const MemoryFile log("fuzz-log");
    return log;
}

// Makes the input the log's whole content.
inline void setMemoryLog(const std::uint8_t* data, std::size_t size) { memoryLog().set(data, size); }

inline void openMemoryLog(LogFile& file) { memoryLog().open(file); }
