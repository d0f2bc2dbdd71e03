#pragma once

#include <firebird/Interface.h>

#include <chrono>
#include <cstdint>

namespace fb {

// Ends a call on an attachment that has waited too long for the server. A link that stops
// forwarding packets leaves the client waiting for an answer until TCP gives up, many minutes
// later; past the limit the attachment is closed on this side (cancel with abort, from the
// watchdog's own thread), which makes the waiting call return at once with an error. The
// attachment is of no use afterwards.
class Watchdog {
public:
    // Watches `att` (nothing when it is null or the limit is zero or less) until the object
    // goes away or disarm() is called.
    class Armed {
    public:
        Armed() = default;
        Armed(Firebird::IAttachment* att, std::chrono::milliseconds limit);
        ~Armed();
        Armed(const Armed&) = delete;
        Armed& operator=(const Armed&) = delete;

        void disarm();
        // The limit passed and the attachment was aborted (the watch ends here).
        bool fired();

    private:
        std::uint64_t id_ = 0;
        bool fired_ = false;
    };
};

} // namespace fb
