// Logs held in memory for quorvex's unit tests, read through the real log input.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "logreader.hpp"

// Opens input on an anonymous file holding content.
inline void openContent(LogInput& input, const std::string& content) {
    int fd = memfd_create("log", 0);
    if (fd < 0) throw std::runtime_error("memfd_create failed");
    if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
        throw std::runtime_error("write failed");
    bool opened = input.open("/proc/self/fd/" + std::to_string(fd));
    ::close(fd);
    if (!opened) throw std::runtime_error("open failed");
}
