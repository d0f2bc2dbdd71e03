#include "data/KeepOpen.h"

#include "data/fb/FbError.h"
#include "data/fb/Watchdog.h"
#include "platform/DatabaseName.h"

#include <utility>

namespace data {

namespace {

// Letting go never waits for a server that does not answer: detached within the limit (a
// default one when the connection followed had none), or at least released.
void Detach(fb::Attachment& att, int limitMs) {
    fb::Watchdog::Armed watch(att.get(), std::chrono::milliseconds(limitMs > 0 ? limitMs : 5000));
    try {
        att.detach();
    } catch (const fb::FbError&) {
        // released all the same
    }
}

} // namespace

void KeepOpen::follow(const QString& name, int limitMs) {
    if (!enabled_ || name.isEmpty()) {
        release();
        return;
    }
    limitMs_ = limitMs;
    const std::chrono::milliseconds limit(limitMs_);
    if (holding() && name_ == name) {
        fb::Watchdog::Armed watch(att_.get(), limit);
        try {
            att_.ping();
            return;
        } catch (const fb::FbError&) {
            // Lost (server restarted, attachment deleted): let go without a word to the server,
            // which may no longer answer on that connection; attached afresh below, unless the
            // server did not answer at all.
            att_.abort();
            att_.release();
        }
        if (watch.fired()) {
            name_.clear();
            return;
        }
    }
    // The old hold goes only once the new one is in place (or has failed).
    fb::Attachment old = std::move(att_);
    name_ = name;
    try {
        fb::ConnectParams params = credentials_ ? credentials_() : fb::ConnectParams{};
        params.connectTimeout = int((limit.count() + 999) / 1000);
        att_ = fb::Attachment::attach(mapDatabaseName(name_), params);
    } catch (const std::exception&) {
        name_.clear(); // not held; the station works all the same
    }
    Detach(old, limitMs_);
}

void KeepOpen::release() {
    // Detached, or at least released when the server is gone or does not answer in time; it
    // held no transaction.
    fb::Attachment gone = std::move(att_);
    name_.clear();
    Detach(gone, limitMs_);
}

void KeepOpen::setEnabled(bool on) {
    enabled_ = on;
    if (!on)
        release();
}

} // namespace data
