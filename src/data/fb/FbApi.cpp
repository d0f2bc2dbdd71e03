#include "data/fb/FbApi.h"

#include "data/fb/FbError.h"

namespace fb {

Firebird::IMaster* master() {
    static Firebird::IMaster* m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil* util() {
    static Firebird::IUtil* u = master()->getUtilInterface();
    return u;
}

Firebird::IProvider* provider() {
    // The dispatcher lives for the whole process; releasing it at exit races the client's own
    // shutdown, so it is deliberately kept.
    static Firebird::IProvider* p = master()->getDispatcher();
    return p;
}

Status::Status() : status_(master()->getStatus()), wrapper_(status_) {}

Status::~Status() {
    status_->dispose();
}

void Status::check() {
    if (wrapper_.getState() & Firebird::IStatus::STATE_ERRORS) {
        try {
            throwIfError(&wrapper_);
        } catch (...) {
            wrapper_.init();
            throw;
        }
    }
}

} // namespace fb
