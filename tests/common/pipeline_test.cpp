// The ordered pipeline: folds in submission order however many workers the
// system allows, and a task's exception reaches the folding thread at that
// task's turn, after every earlier task and before any later one.
#include "pipeline.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct Counter {
    int runs = 0;  // tasks this worker ran: a context is never shared
};

// Task i squares i; tasks at or past throwFrom throw, and they take longer the
// earlier they come, so that later tasks often finish first.
struct Square {
    int i = 0;
    int throwFrom = -1;
    long value = 0;
    std::atomic<int>* runs = nullptr;
    void run(Counter& counter) {
        ++counter.runs;
        if (runs) ++*runs;
        std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 13 * 30));
        if (throwFrom >= 0 && i >= throwFrom) throw std::bad_alloc();
        value = static_cast<long>(i) * i;
    }
};

// Lifts the thread start limit whatever a test does.
struct StartLimit {
    explicit StartLimit(long starts) { limitThreadStartsForTests(starts); }
    ~StartLimit() { limitThreadStartsForTests(-1); }
};

TEST(OrderedPipeline, FoldsInOrderWhateverTheThreadsTheSystemAllows) {
    const int tasks = 200;
    for (unsigned threads : {1u, 2u, 8u})
        for (long allowed : {-1L, 0L, 1L, 3L}) {
            StartLimit limit(allowed);
            std::vector<long> folded;
            OrderedPipeline<Square, Counter> pipeline(threads, [&](Square& task) { folded.push_back(task.value); });
            for (int i = 0; i < tasks; ++i) pipeline.submit(Square{i});
            pipeline.finish();
            ASSERT_EQ(folded.size(), static_cast<std::size_t>(tasks)) << threads << " threads, " << allowed << " allowed";
            for (int i = 0; i < tasks; ++i) EXPECT_EQ(folded[static_cast<std::size_t>(i)], static_cast<long>(i) * i);
        }
}

// The fold sees tasks 0..k-1, then the exception of task k, from submit or
// finish; no later task is folded, and the pipeline ends without a hang
// whether it is finished or destroyed by the exception leaving its scope.
TEST(OrderedPipeline, ATaskExceptionComesAtItsTurnToBeFolded) {
    const int tasks = 120;
    for (unsigned threads : {1u, 2u, 8u})
        for (int k : {0, 1, 5, 37, tasks - 1})
            for (bool finishAfterCatch : {false, true}) {
                std::vector<int> folded;
                std::atomic<int> runs{0};
                bool caught = false;
                {
                    OrderedPipeline<Square, Counter> pipeline(threads, [&](Square& task) { folded.push_back(task.i); });
                    try {
                        for (int i = 0; i < tasks; ++i) pipeline.submit(Square{i, k, 0, &runs});
                        pipeline.finish();
                    } catch (const std::bad_alloc&) {
                        caught = true;
                    }
                    // Nothing more is folded, and more tasks are not taken.
                    pipeline.submit(Square{tasks});
                    pipeline.drain();
                    if (finishAfterCatch) pipeline.finish();
                }
                const std::string where = std::to_string(threads) + " threads, throw at " + std::to_string(k);
                EXPECT_TRUE(caught) << where;
                ASSERT_EQ(folded.size(), static_cast<std::size_t>(k)) << where;
                for (int i = 0; i < k; ++i) EXPECT_EQ(folded[static_cast<std::size_t>(i)], i) << where;
                EXPECT_LE(runs.load(), tasks) << where;
            }
}

// The exception leaves the pipeline's scope: its destructor ends the workers,
// with tasks still queued and running, and neither hangs nor terminates.
TEST(OrderedPipeline, AnExceptionUnwindingThroughThePipelineEndsItsWorkers) {
    for (unsigned threads : {2u, 8u})
        for (int k : {0, 3, 50}) {
            std::vector<int> folded;
            const auto run = [&] {
                OrderedPipeline<Square, Counter> pipeline(threads, [&](Square& task) { folded.push_back(task.i); }, 16);
                for (int i = 0; i < 400; ++i) pipeline.submit(Square{i, k});
                pipeline.finish();
            };
            EXPECT_THROW(run(), std::bad_alloc);
            EXPECT_EQ(folded.size(), static_cast<std::size_t>(k));
        }
}

TEST(OrderedPipeline, AFoldThatThrowsStopsTheFolding) {
    for (unsigned threads : {1u, 2u, 8u}) {
        std::vector<int> folded;
        const auto run = [&] {
            OrderedPipeline<Square, Counter> pipeline(threads, [&](Square& task) {
                if (task.i == 10) throw std::runtime_error("fold");
                folded.push_back(task.i);
            });
            for (int i = 0; i < 100; ++i) pipeline.submit(Square{i});
            pipeline.finish();
        };
        EXPECT_THROW(run(), std::runtime_error);
        EXPECT_EQ(folded.size(), 10u) << threads << " threads";
    }
}

// A context that cannot be made on a worker fails the first task it was to
// run (the pipeline's own one, for the calling thread, is made first).
struct Refusing {
    static inline std::atomic<int> made{0};
    Refusing() {
        if (made++ > 0) throw std::bad_alloc();
    }
};

struct Plain {
    void run(Refusing&) {}
};

TEST(OrderedPipeline, AContextThatCannotBeMadeFailsItsTask) {
    Refusing::made = 0;
    int folded = 0;
    const auto run = [&] {
        OrderedPipeline<Plain, Refusing> pipeline(4, [&](Plain&) { ++folded; });
        for (int i = 0; i < 20; ++i) pipeline.submit(Plain{});
        pipeline.finish();
    };
    EXPECT_THROW(run(), std::bad_alloc);
    EXPECT_EQ(folded, 0);
}

}  // namespace
