// The ordered parallel pipeline: tasks run on worker threads, each with a
// context of its own (its reused buffers), and are folded on the submitting
// thread in submission order, so what a job writes never depends on scheduling.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// Threads to read with: QUORVEX_THREADS when it is a positive number, else the
// processors this process may run on (so `taskset -c 0` means one).
unsigned threadCount();

// Held while one thread is started. Under an address-space or data limit
// (ulimit -v, -d) a thread's stack, and the malloc arena glibc gives it, are
// taken from what the limit leaves the run itself, which then fails where one
// thread would not; so there, starts are made one at a time, malloc's arenas
// are capped to what the limit carries, and a start is refused unless the
// stack and a margin for the run's own memory still fit.
class ThreadStart {
public:
    ThreadStart();
    ~ThreadStart();
    ThreadStart(const ThreadStart&) = delete;
    ThreadStart& operator=(const ThreadStart&) = delete;
    // False when the thread is not to be started.
    bool allowed() const { return allowed_; }

private:
    bool allowed_ = true, locked_ = false;
};

// For tests: the next `starts` thread starts succeed and every later one is
// refused, as a system without room for one more refuses it; negative: no
// limit, the default.
void limitThreadStartsForTests(long starts);

// Starts thread on work, or, where the system refuses one more thread (its
// stack no longer fits beside the run's memory, or the process has its most),
// returns false and leaves thread as it was: the caller then does without it,
// on fewer threads or on its own. work is taken either way, so what must run
// without the thread is the caller's to keep outside it.
template <class Work>
bool startThread(std::thread& thread, Work&& work) {
    const ThreadStart start;
    if (!start.allowed()) return false;
    try {
        thread = std::thread(std::forward<Work>(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// The Context of tasks that need none of their own.
struct NoContext {};

// Task: movable, with void run(Context&). Context: default-constructible.
//
// An exception a task throws on a worker is kept with it and rethrown on the
// folding thread at that task's turn to be folded, from submit, drain or
// finish, so a run fails where it would on one thread; so is one a fold
// throws. From then on nothing more is folded: submit and drain do nothing,
// and finish and the destructor only end the workers, dropping the tasks left.
template <class Task, class Context>
class OrderedPipeline {
public:
    using Fold = std::function<void(Task&)>;

    // One thread or fewer: every task runs and is folded at once, in the calling thread.
    // A few tasks per worker keep every worker busy while the oldest is
    // awaited; no more, so open logs and held records stay bounded. Where tasks
    // are many and cheap to hold, more of them ride out the folding thread's
    // waits for the processor.
    // Workers the system refuses are done without: the ones started share the
    // work, and with none it runs in the calling thread, folded the same.
    OrderedPipeline(unsigned threads, Fold fold, unsigned tasksPerThread = 4) : fold_(std::move(fold)) {
        if (threads <= 1) return;
        workers_.reserve(threads);
        for (unsigned i = 0; i < threads; ++i) {
            std::thread worker;
            if (!startThread(worker, [this] { work(); })) break;
            workers_.push_back(std::move(worker));
        }
        // No task is submitted yet, so no worker looks at the slots before this.
        std::lock_guard lock(mutex_);
        slots_.resize(workers_.size() * std::max(tasksPerThread, 1u));
    }
    // Ends the workers; tasks finish() did not fold are dropped.
    ~OrderedPipeline() { stop(); }
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;

    // Queues a task; folds the finished ones at the head, and waits for the
    // oldest while the window is full.
    void submit(Task task) {
        if (failed_) return;
        if (workers_.empty()) {
            try {
                task.run(localContext_);
                fold_(task);
            } catch (...) {
                failed_ = true;
                throw;
            }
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
        while (!failed_ && folded_ < submitted_) foldHead(lock);
    }

    // Drains, then ends the workers; nothing may be submitted afterwards.
    void finish() {
        if (workers_.empty()) return;
        drain();
        stop();
    }

    // The worker threads started: none when every task runs in the calling thread.
    std::size_t workers() const { return workers_.size(); }

    // Tasks submitted and not yet folded.
    std::size_t inFlight() {
        std::lock_guard lock(mutex_);
        return submitted_ - folded_;
    }

private:
    struct Slot {
        std::optional<Task> task;
        std::exception_ptr error;  // what its run threw
        bool done = false;
    };

    // Rethrows the head's exception, or one from its fold, with the pipeline failed.
    void foldHead(std::unique_lock<std::mutex>& lock) {
        Slot& slot = slots_[folded_ % slots_.size()];
        headDone_.wait(lock, [&slot] { return slot.done; });
        ++folded_;
        if (slot.error) {
            failed_ = true;
            slot.task.reset();
            std::rethrow_exception(std::exchange(slot.error, nullptr));
        }
        Task task = std::move(*slot.task);
        slot.task.reset();
        lock.unlock();
        try {
            fold_(task);
        } catch (...) {
            lock.lock();
            failed_ = true;
            throw;
        }
        lock.lock();
    }

    // Tasks under way finish; the ones not started are left to the slots.
    void stop() {
        if (workers_.empty()) return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        workReady_.notify_all();
        for (std::thread& worker : workers_) worker.join();
        workers_.clear();
    }

    void work() {
        // Made at the first task, so that a failure to make it is that task's.
        std::optional<Context> context;
        std::unique_lock lock(mutex_);
        for (;;) {
            // Once the run failed, no task is begun: they would only be dropped.
            workReady_.wait(lock, [this] { return stopping_ || (!failed_ && started_ < submitted_); });
            // Stopped with tasks left only when they are dropped.
            if (stopping_) return;
            Slot& slot = slots_[started_++ % slots_.size()];
            lock.unlock();
            try {
                if (!context) context.emplace();
                slot.task->run(*context);
            } catch (...) {
                slot.error = std::current_exception();
            }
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
    bool failed_ = false;  // written by the folding thread only, under the mutex when there are workers
};
