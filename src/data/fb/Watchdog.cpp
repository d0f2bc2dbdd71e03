#include "data/fb/Watchdog.h"

#include "data/fb/FbApi.h"

#include <ibase.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace fb {

namespace {

using Clock = std::chrono::steady_clock;

struct Watch {
    Firebird::IAttachment* att;
    Clock::time_point deadline;
};

// One thread for every watched call of the process. It holds a reference to each attachment it
// watches, so an attachment let go of by its owner in the middle of a call stays valid here.
class Dog {
public:
    static Dog& instance() {
        static Dog dog;
        return dog;
    }

    std::uint64_t arm(Firebird::IAttachment* att, Clock::time_point deadline) {
        att->addRef();
        std::lock_guard lock(mutex_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        const std::uint64_t id = ++lastId_;
        watches_.emplace(id, Watch{att, deadline});
        wake_.notify_one();
        return id;
    }

    // True when the watch had fired.
    bool disarm(std::uint64_t id) {
        Firebird::IAttachment* att = nullptr;
        bool fired = false;
        {
            std::lock_guard lock(mutex_);
            if (auto it = watches_.find(id); it != watches_.end()) {
                att = it->second.att;
                watches_.erase(it);
            } else if (auto f = fired_.find(id); f != fired_.end()) {
                fired_.erase(f);
                fired = true;
            }
        }
        if (att)
            att->release();
        return fired;
    }

    ~Dog() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable())
            thread_.join();
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (watches_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto first = watches_.begin();
            for (auto it = watches_.begin(); it != watches_.end(); ++it)
                if (it->second.deadline < first->second.deadline)
                    first = it;
            // A copy: the watch may be disarmed, and erased, while this thread waits.
            const Clock::time_point deadline = first->second.deadline;
            if (Clock::now() < deadline) {
                wake_.wait_until(lock, deadline);
                continue;
            }
            // Aborting only shuts the socket down on this side: it does not wait for anything.
            Firebird::IAttachment* att = first->second.att;
            fired_.insert(first->first);
            watches_.erase(first);
            Status st;
            att->cancelOperation(st.get(), fb_cancel_abort);
            att->release();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::uint64_t, Watch> watches_;
    std::set<std::uint64_t> fired_;
    std::uint64_t lastId_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace

Watchdog::Armed::Armed(Firebird::IAttachment* att, std::chrono::milliseconds limit) {
    if (att && limit.count() > 0)
        id_ = Dog::instance().arm(att, Clock::now() + limit);
}

Watchdog::Armed::~Armed() {
    disarm();
}

void Watchdog::Armed::disarm() {
    if (id_ == 0)
        return;
    fired_ = Dog::instance().disarm(id_);
    id_ = 0;
}

bool Watchdog::Armed::fired() {
    disarm();
    return fired_;
}

} // namespace fb
