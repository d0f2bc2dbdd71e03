#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace data {

// A worker thread for the requests nobody needs to wait for: ending a back-office attachment
// the station has let go of (its transactions committed, then detached) and holding the back
// office open. Jobs run one at a time, in the order posted. Whatever a job touches belongs to
// the lane from the moment it is posted: the thread that posted it never uses it again.
class DetachLane {
public:
    DetachLane(); // the thread starts with the first job
    // Runs every job still waiting, then ends the thread.
    ~DetachLane();
    DetachLane(const DetachLane&) = delete;
    DetachLane& operator=(const DetachLane&) = delete;

    void post(std::function<void()> job);
    // Returns once every job posted so far has run.
    void waitIdle();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool running_ = false; // a job is being run now
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace data
