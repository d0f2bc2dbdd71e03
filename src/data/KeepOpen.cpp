#include "data/KeepOpen.h"

#include "data/fb/FbError.h"
#include "platform/DatabaseName.h"

#include <utility>

namespace data {

void KeepOpen::follow(const Database& db) {
    if (!enabled_ || !db.connected()) {
        release();
        return;
    }
    if (holding() && name_ == db.databaseName()) {
        try {
            att_.ping();
            return;
        } catch (const fb::FbError&) {
            // Lost (server restarted, attachment deleted): let go without a word to the server,
            // which may no longer answer on that connection; attached afresh below.
            att_.abort();
            att_.release();
        }
    }
    // The old hold goes only once the new one is in place (or has failed).
    fb::Attachment old = std::move(att_);
    name_ = db.databaseName();
    try {
        att_ = fb::Attachment::attach(mapDatabaseName(name_),
                                      credentials_ ? credentials_() : fb::ConnectParams{});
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
