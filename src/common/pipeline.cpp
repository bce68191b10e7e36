#include "pipeline.hpp"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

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

namespace {

std::atomic<long> startsLeft{-1};  // negative: no limit

bool testLimitAllows() {
    long left = startsLeft.load();
    while (left > 0 && !startsLeft.compare_exchange_weak(left, left - 1)) {
    }
    return left != 0;
}

// What a thread start must find free under a memory limit: 0 without one.
std::size_t neededForAThread() {
    static const std::size_t needed = [] {
        rlimit space{}, data{};
        const bool spaceLimited = getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY;
        const bool dataLimited = getrlimit(RLIMIT_DATA, &data) == 0 && data.rlim_cur != RLIM_INFINITY;
        if (!spaceLimited && !dataLimited) return std::size_t{0};
        const rlim_t limit = !dataLimited ? space.rlim_cur : !spaceLimited ? data.rlim_cur
                                                                            : std::min(space.rlim_cur, data.rlim_cur);
        constexpr std::size_t mib = std::size_t{1} << 20;
#ifdef M_ARENA_MAX
        if (spaceLimited) {
            // glibc reserves 64 MiB of address space for each arena and gives
            // each new thread one: at most an eighth of the limit goes to them.
            const auto arenas = static_cast<int>(std::clamp<rlim_t>(space.rlim_cur / (512 * mib), 1, 64));
            mallopt(M_ARENA_MAX, arenas);
        }
#endif
        std::size_t stack = 8 * mib;
        pthread_attr_t attributes;
        if (pthread_getattr_default_np(&attributes) == 0) {
            pthread_attr_getstacksize(&attributes, &stack);
            pthread_attr_destroy(&attributes);
        }
        // The run's own memory beside the threads': a quarter of the limit,
        // and never less than 128 MiB, which holds a line at the line
        // reader's limit and the rest of a small run.
        return stack + std::max<std::size_t>(128 * mib, static_cast<std::size_t>(limit / 4));
    }();
    return needed;
}

// Whether so much is free under the limits: a mapping of that size is made,
// never touched, and given back.
bool fits(std::size_t size) {
    void* probe = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) return false;
    munmap(probe, size);
    return true;
}

std::mutex startMutex;  // one start at a time under a limit, so that no two count the same room

}  // namespace

ThreadStart::ThreadStart() {
    if (!testLimitAllows()) {
        allowed_ = false;
        return;
    }
    const std::size_t needed = neededForAThread();
    if (needed == 0) return;
    startMutex.lock();
    locked_ = true;
    allowed_ = fits(needed);
}

ThreadStart::~ThreadStart() {
    if (locked_) startMutex.unlock();
}

void limitThreadStartsForTests(long starts) { startsLeft.store(starts < 0 ? -1 : starts); }
