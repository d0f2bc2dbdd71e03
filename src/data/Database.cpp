#include "data/Database.h"

#include "data/DataError.h"
#include "data/Transaction.h"
#include "data/fb/FbError.h"
#include "platform/DatabaseName.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace data {

Database::Database(QString objectName) : objectName_(std::move(objectName)) {}

Database::~Database() {
    try {
        disconnect();
    } catch (...) {
        // nothing sensible is left to do with the error at destruction
    }
}

void Database::removeTransaction(Transaction* t) {
    transactions_.erase(std::remove(transactions_.begin(), transactions_.end(), t),
                        transactions_.end());
}

Database::Watch::Watch(Database& db)
    : db_(db), outermost_(db.watchDepth_++ == 0),
      armed_(outermost_ ? db.att_.get() : nullptr, std::chrono::milliseconds(db.callLimitMs_)) {}

Database::Watch::~Watch() {
    --db_.watchDepth_;
}

void Database::connect() {
    if (connected())
        return;
    fb::ConnectParams params = credentials_ ? credentials_() : fb::ConnectParams{};
    // There is no attachment to abort while the attach itself waits: the client gives up on a
    // server that does not take the connection by itself, after whole seconds.
    params.connectTimeout = (callLimitMs_ + 999) / 1000;
    const auto start = std::chrono::steady_clock::now();
    try {
        guard([&] { att_ = fb::Attachment::attach(mapDatabaseName(databaseName_), params); });
    } catch (const ConnectionLost& e) {
        const auto waited = std::chrono::steady_clock::now() - start;
        if (params.connectTimeout > 0 && !e.timedOut() &&
            waited >= std::chrono::seconds(params.connectTimeout))
            throw TimedOut(e, objectName_, databaseName_, params.connectTimeout * 1000);
        throw;
    }
}

void Database::failed(const fb::FbError& e, Watch& watch) {
    if (watch.fired())
        timedOut(e);
    // Called from the handler of `e`: a bare throw keeps whatever was raised.
    if (!e.isConnectionLoss() || dynamic_cast<const ConnectionLost*>(&e))
        throw;
    abandon();
    throw ConnectionLost(e, objectName_, databaseName_);
}

void Database::timedOut(const fb::FbError& e) {
    abandon();
    throw TimedOut(e, objectName_, databaseName_, callLimitMs_);
}

void Database::abandon() {
    att_.abort(); // nothing below may wait for an answer
    for (Transaction* t : transactions_)
        t->abandon();
    att_.release();
}

bool Database::dropIfLost() {
    if (!connected())
        return false;
    Watch watch(*this);
    try {
        att_.ping();
        return false;
    } catch (const fb::FbError& e) {
        if (watch.fired())
            timedOut(e); // making it again would wait as long
        if (!e.isConnectionLoss())
            throw;
        abandon();
    }
    return true;
}

bool Database::renew() {
    if (!dropIfLost())
        return false;
    connect();
    return true;
}

void Database::disconnect() {
    if (!connected())
        return;
    Watch watch(*this);
    std::exception_ptr firstError;
    for (Transaction* t : transactions_) {
        try {
            t->endForDisconnect();
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    try {
        att_.detach();
    } catch (const fb::FbError& e) {
        // the attachment is released either way; a lost connection has nothing to detach
        if (watch.fired())
            timedOut(e);
    }
    if (watch.fired())
        timedOut(fb::FbError(QString(), {}));
    if (firstError)
        std::rethrow_exception(firstError);
}

Database::Retired Database::retire() {
    Retired r;
    if (!connected())
        return r;
    for (Transaction* t : transactions_) {
        fb::Transaction handle = t->takeForDisconnect(r.statements);
        if (handle.isActive())
            r.transactions.push_back(std::move(handle));
    }
    r.attachment = std::move(att_);
    r.limitMs = callLimitMs_;
    return r;
}

void Database::Retired::end() {
    // Nobody waits for this, but a silent server must not hold the lane, and with it the hold
    // of the back office, for as long as TCP takes.
    fb::Watchdog::Armed watch(attachment.get(),
                              std::chrono::milliseconds(limitMs > 0 ? limitMs : 5000));
    for (fb::Transaction& t : transactions) {
        try {
            t.commit();
        } catch (const fb::FbError& e) {
            if (watch.fired() || e.isConnectionLoss()) {
                attachment.abort(); // nothing more to send on a connection the server dropped
                break;
            }
            try {
                t.rollback();
            } catch (const fb::FbError&) {
                // released by rollback() whatever the server says
            }
        }
    }
    for (fb::Transaction& t : transactions)
        t.release();
    try {
        attachment.detach();
    } catch (const fb::FbError&) {
        // the attachment is released either way
    }
    // Freed with the attachment: letting go of them now sends nothing.
    for (fb::Statement& s : statements)
        s.release();
}

const fb::Attachment& Database::attachment() const {
    if (!att_.isValid())
        throw DataError(QStringLiteral("%1: database not connected").arg(objectName_));
    return att_;
}

} // namespace data
