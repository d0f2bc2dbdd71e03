#pragma once

#include <firebird/Interface.h>

namespace fb {

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// A fresh status object, disposed with its owner; each call site checks it with throwIfError.
class Status {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::CheckStatusWrapper* get() { return &wrapper_; }
    Firebird::CheckStatusWrapper* operator->() { return &wrapper_; }
    // Throws FbError when the last call failed; then clears the status for the next call.
    void check();

private:
    Firebird::IStatus* status_;
    Firebird::CheckStatusWrapper wrapper_;
};

} // namespace fb
