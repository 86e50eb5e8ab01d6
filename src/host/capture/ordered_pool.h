#pragma once
// A few threads that run jobs side by side and hand their results back in the
// order the jobs came, for output whose pieces are independent to make but
// must be written in sequence (each PNG of a frame export, each frame of an
// animated PNG).
//
// Every worker owns one State (a deflate stream, say) for its whole life, so
// that what is costly to set up is set up once a thread, not once a job.
// The threads block every signal: signals stay with the thread that made the
// pool, whose waits they are meant to cut short.
#include <signal.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace host {

template <typename State, typename Result>
class OrderedPool {
public:

    explicit OrderedPool(int workers) {
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        try {
            for (int i = 0; i < (workers > 0 ? workers : 1); ++i) threads_.emplace_back([this] { work(); });
        } catch (...) {
            pthread_sigmask(SIG_SETMASK, &before, nullptr);
            stop();
            throw;
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    // Jobs not yet taken are dropped; the ones running are waited for.
    ~OrderedPool() { stop(); }
    OrderedPool(const OrderedPool&) = delete;
    OrderedPool& operator=(const OrderedPool&) = delete;

    // `job(State&)` returns the Result; it may hold what cannot be copied.
    template <typename Job>
    void submit(Job job) {
        auto held = std::make_unique<HeldJob<Job>>(std::move(job));
        std::lock_guard lock(mutex_);
        slots_.push_back(Slot{std::move(held), std::nullopt, nullptr, false});
        work_.notify_one();
    }

    // Jobs submitted and not yet taken.
    std::size_t pending() const {
        std::lock_guard lock(mutex_);
        return slots_.size();
    }

    // The oldest job's result, once it is done; what it threw is thrown here.
    // Only when something is pending.
    Result take() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return slots_.front().done; });
        Slot slot = std::move(slots_.front());
        slots_.pop_front();
        ++first_;
        lock.unlock();
        if (slot.error) std::rethrow_exception(slot.error);
        return std::move(*slot.result);
    }

private:
    struct AnyJob {
        virtual ~AnyJob() = default;
        virtual Result run(State& state) = 0;
    };
    template <typename Job>
    struct HeldJob final : AnyJob {
        explicit HeldJob(Job&& j) : job(std::move(j)) {}
        Result run(State& state) override { return job(state); }
        Job job;
    };

    struct Slot {
        std::unique_ptr<AnyJob> job;
        std::optional<Result> result;
        std::exception_ptr error;
        bool done;
    };

    void work() {
        State state;
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return stopping_ || next_ < first_ + slots_.size(); });
            if (stopping_) return;
            // A deque keeps its elements in place as others come and go.
            Slot& slot = slots_[next_ - first_];
            ++next_;
            std::unique_ptr<AnyJob> job = std::move(slot.job);
            lock.unlock();
            std::optional<Result> result;
            std::exception_ptr error;
            try {
                result.emplace(job->run(state));
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            slot.result = std::move(result);
            slot.error = error;
            slot.done = true;
            done_.notify_all();
        }
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            work_.notify_all();
        }
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
    }

    mutable std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<Slot> slots_;
    std::size_t first_ = 0;  // the number of the job at slots_.front()
    std::size_t next_ = 0;   // the number of the next job to start
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace host
