// The paired bootstrap alone: bootstrapSums over n instances with columns
// campaigns, each solving every other instance (as the benchmark of 100,000
// small logs), timed over a few runs; with a hash of every sum's bits, so
// that two builds can be shown to give the same numbers.
//
//   bootstrap_bench [n] [resamples] [threads] [columns] [runs] [seed]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "statistics.hpp"
#include "timing.hpp"

int main(int argc, char** argv) {
    const auto arg = [&](int at, unsigned long long otherwise) {
        return argc > at ? std::strtoull(argv[at], nullptr, 10) : otherwise;
    };
    const std::size_t n = arg(1, 100000), resamples = arg(2, 10000), columns = arg(4, 1), runs = arg(5, 5);
    const auto threads = static_cast<unsigned>(arg(3, 15));
    const std::uint64_t seed = arg(6, 20240501);
    std::vector<SparseValues> sparse(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        sparse[c].base = c % 2 ? 2000 : 0;
        for (std::size_t i = c % 2; i < n; i += 2) {
            sparse[c].at.push_back(static_cast<std::uint32_t>(i));
            sparse[c].value.push_back(static_cast<double>((i * 7919 + c) % 1000) * 0.25 + 0.125);
        }
    }
    std::vector<double> seconds;
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<BootstrapSum> sums = bootstrapSums(sparse, n, resamples, seed, threads);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (run == 0)
            for (const BootstrapSum& sum : sums)
                for (const double value : {sum.drawn, sum.total}) {
                    std::uint64_t bits;
                    std::memcpy(&bits, &value, sizeof bits);
                    hash = (hash ^ bits) * 1099511628211ull;
                }
    }
    std::printf("n %zu, %zu resamples, %zu columns, %u threads: median %.1f ms of %zu runs (min %.1f); sums %016llx\n",
                n, resamples, columns, threads, 1e3 * median(seconds), runs,
                1e3 * *std::min_element(seconds.begin(), seconds.end()), static_cast<unsigned long long>(hash));
}
