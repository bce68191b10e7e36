#include "pipeline.hpp"

#include <sched.h>

#include <cstdlib>

unsigned threadCount() {
    constexpr unsigned most = 256;
    if (const char* setting = std::getenv("QUORVEX_THREADS")) {
        char* end = nullptr;
        unsigned long value = std::strtoul(setting, &end, 10);
        if (end != setting && *end == '\0' && value > 0) return value < most ? static_cast<unsigned>(value) : most;
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
    int count = CPU_COUNT(&allowed);
    return count < 1 ? 1 : count < static_cast<int>(most) ? static_cast<unsigned>(count) : most;
}

