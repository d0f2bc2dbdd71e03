#pragma once

#include "data/fb/FbApi.h"

#include <firebird/Interface.h>
#include <utility>

namespace fb {

// Sole owner of one interface pointer of the client. `End` is how the interface is ended when
// its owner is done with it (detach, rollback, free, close): a static `end(T*, status)`. An end
// the server refuses still leaves nothing behind here: the pointer is then released. Move-only.
template <typename T, typename End> class Handle {
public:
    Handle() = default;
    explicit Handle(T* p) : p_(p) {}
    // Ends what is still held; a destructor has nobody to report a failure to.
    ~Handle() {
        if (p_) {
            Status st;
            End::end(p_, st.get());
            if (st->getState() & Firebird::IStatus::STATE_ERRORS)
                p_->release();
        }
    }
    Handle(Handle&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Handle old(std::move(*this));
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // Ends the interface; it is gone afterwards even when the server reports an error, which is
    // then thrown.
    void end() {
        if (!p_)
            return;
        Status st;
        T* p = std::exchange(p_, nullptr);
        End::end(p, st.get());
        if (st->getState() & Firebird::IStatus::STATE_ERRORS) {
            p->release();
            st.check();
        }
    }
    // Lets go of the pointer without a request to the server (its connection is lost, or the
    // call that ended it has already succeeded).
    void release() {
        if (T* p = std::exchange(p_, nullptr))
            p->release();
    }
    // One request on the interface (nothing when none is held); throws what the server reports.
    template <typename Call> void run(Call call) const {
        if (!p_)
            return;
        Status st;
        call(p_, st.get());
        st.check();
    }
    // Ends the interface by a request of its own that also lets it go (commit, drop); when that
    // request fails the interface stays here as it was, and the error is thrown.
    template <typename Call> void endBy(Call call) {
        run(call);
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

// Ending rules, one per kind of interface.
struct Detach {
    template <typename T> static void end(T* p, Firebird::CheckStatusWrapper* st) { p->detach(st); }
};
struct Rollback {
    static void end(Firebird::ITransaction* p, Firebird::CheckStatusWrapper* st) {
        p->rollback(st);
    }
};
struct Free {
    static void end(Firebird::IStatement* p, Firebird::CheckStatusWrapper* st) { p->free(st); }
};
struct Close {
    static void end(Firebird::IResultSet* p, Firebird::CheckStatusWrapper* st) { p->close(st); }
};
// Interfaces with nothing to end on the server (metadata): releasing is all.
struct JustRelease {
    template <typename T> static void end(T* p, Firebird::CheckStatusWrapper*) { p->release(); }
};

} // namespace fb
