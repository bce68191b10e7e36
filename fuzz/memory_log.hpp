// The fuzz input as a log file in memory, which the real reader opens by path.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "logreader.hpp"

inline int memoryLogDescriptor() {
    static int fd = memfd_create("fuzz-log", 0);
    return fd;
}

// Makes the input the log's whole content.
inline void setMemoryLog(const std::uint8_t* data, std::size_t size) {
    int fd = memoryLogDescriptor();
    if (fd < 0 || ftruncate(fd, 0) != 0) std::abort();
    if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
}

inline void openMemoryLog(LogFile& file) {
    if (!file.open("/proc/self/fd/" + std::to_string(memoryLogDescriptor()))) std::abort();
}
