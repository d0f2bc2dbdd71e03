#include "data/DetachLane.h"

namespace data {

DetachLane::DetachLane() = default;

DetachLane::~DetachLane() {
    if (!thread_.joinable())
        return; // nothing was ever posted
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void DetachLane::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // Started with its first job: a set of connections that never lets one go (a background
        // try, a test) costs no thread.
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

void DetachLane::waitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !running_; });
}

void DetachLane::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
            return; // stopping, and nothing is left to do
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        lock.unlock();
        try {
            job();
        } catch (...) {
            // nobody waits for the outcome: a job that fails has only saved nothing
        }
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

} // namespace data
