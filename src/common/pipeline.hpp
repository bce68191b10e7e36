// The ordered parallel pipeline: tasks run on worker threads, each with a
// context of its own (its reused buffers), and are folded on the submitting
// thread in submission order, so what a job writes never depends on scheduling.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Threads to read with: QUORVEX_THREADS when it is a positive number, else the
// processors this process may run on (so `taskset -c 0` means one).
unsigned threadCount();

// Task: movable, with void run(Context&). Context: default-constructible.
template <class Task, class Context>
class OrderedPipeline {
public:
    using Fold = std::function<void(Task&)>;

    // One thread or fewer: every task runs and is folded at once, in the calling thread.
    // A few tasks per worker keep every worker busy while the oldest is
    // awaited; no more, so open logs and held records stay bounded. Where tasks
    // are many and cheap to hold, more of them ride out the folding thread's
    // waits for the processor.
    OrderedPipeline(unsigned threads, Fold fold, unsigned tasksPerThread = 4) : fold_(std::move(fold)) {
        if (threads <= 1) return;
        slots_.resize(static_cast<std::size_t>(threads) * std::max(tasksPerThread, 1u));
        for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
    }
    ~OrderedPipeline() { finish(); }
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;

    // Queues a task; folds the finished ones at the head, and waits for the
    // oldest while the window is full.
    void submit(Task task) {
        if (workers_.empty()) {
            task.run(localContext_);
            fold_(task);
            return;
        }
        std::unique_lock lock(mutex_);
        while (submitted_ - folded_ == slots_.size()) foldHead(lock);
        Slot& slot = slots_[submitted_ % slots_.size()];
        slot.task.emplace(std::move(task));
        slot.done = false;
        ++submitted_;
        workReady_.notify_one();
        while (folded_ < submitted_ && slots_[folded_ % slots_.size()].done) foldHead(lock);
    }

    // Waits for every submitted task and folds it.
    void drain() {
        if (workers_.empty()) return;
        std::unique_lock lock(mutex_);
        while (folded_ < submitted_) foldHead(lock);
    }

    // Drains, then ends the workers; nothing may be submitted afterwards.
    void finish() {
        if (workers_.empty()) return;
        drain();
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        workReady_.notify_all();
        for (std::thread& worker : workers_) worker.join();
        workers_.clear();
    }

    // Tasks submitted and not yet folded.
    std::size_t inFlight() {
        std::lock_guard lock(mutex_);
        return submitted_ - folded_;
    }

private:
    struct Slot {
        std::optional<Task> task;
        bool done = false;
    };

    void foldHead(std::unique_lock<std::mutex>& lock) {
        Slot& slot = slots_[folded_ % slots_.size()];
        headDone_.wait(lock, [&slot] { return slot.done; });
        Task task = std::move(*slot.task);
        slot.task.reset();
        ++folded_;
        lock.unlock();
        fold_(task);
        lock.lock();
    }

    void work() {
        Context context;
        std::unique_lock lock(mutex_);
        for (;;) {
            workReady_.wait(lock, [this] { return stopping_ || started_ < submitted_; });
            if (started_ == submitted_) return;  // stopping, and nothing left
            Slot& slot = slots_[started_++ % slots_.size()];
            lock.unlock();
            slot.task->run(context);
            lock.lock();
            slot.done = true;
            // Only the head is ever waited for.
            if (&slot == &slots_[folded_ % slots_.size()]) headDone_.notify_one();
        }
    }

    Fold fold_;
    Context localContext_;
    std::vector<Slot> slots_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable workReady_, headDone_;
    std::size_t submitted_ = 0, started_ = 0, folded_ = 0;
    bool stopping_ = false;
};
