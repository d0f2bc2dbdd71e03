#include "data/KeepOpen.h"

#include "data/fb/FbError.h"
#include "data/fb/Watchdog.h"
#include "platform/DatabaseName.h"

#include <utility>

namespace data {

void KeepOpen::follow(const Database& db) {
    if (!enabled_ || !db.connected()) {
        release();
        return;
    }
    // As long as the connection followed may wait for the server, and no longer.
    const std::chrono::milliseconds limit(db.callLimit());
    if (holding() && name_ == db.databaseName()) {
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
    name_ = db.databaseName();
    try {
        fb::ConnectParams params = credentials_ ? credentials_() : fb::ConnectParams{};
        params.connectTimeout = int((limit.count() + 999) / 1000);
        att_ = fb::Attachment::attach(mapDatabaseName(name_), params);
    } catch (const std::exception&) {
        name_.clear(); // not held; the station works all the same
    }
}

void KeepOpen::release() {
    // Detached, or at least released when the server is gone; it held no transaction.
    fb::Attachment gone = std::move(att_);
    name_.clear();
}

void KeepOpen::setEnabled(bool on) {
    enabled_ = on;
    if (!on)
        release();
}

} // namespace data
