#include "data/Database.h"

#include "data/DataError.h"
#include "data/Transaction.h"
#include "data/fb/FbError.h"
#include "platform/DatabaseName.h"

#include <algorithm>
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

void Database::connect() {
    if (connected())
        return;
    fb::ConnectParams params = credentials_ ? credentials_() : fb::ConnectParams{};
    guard([&] { att_ = fb::Attachment::attach(mapDatabaseName(databaseName_), params); });
}

void Database::failed(const fb::FbError& e) {
    // Called from the handler of `e`: a bare throw keeps whatever was raised.
    if (!e.isConnectionLoss() || dynamic_cast<const ConnectionLost*>(&e))
        throw;
    abandon();
    throw ConnectionLost(e, objectName_, databaseName_);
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
    try {
        att_.ping();
        return false;
    } catch (const fb::FbError& e) {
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
    } catch (const fb::FbError&) {
        // the attachment is released either way; a lost connection has nothing to detach
    }
    if (firstError)
        std::rethrow_exception(firstError);
}

const fb::Attachment& Database::attachment() const {
    if (!att_.isValid())
        throw DataError(QStringLiteral("%1: database not connected").arg(objectName_));
    return att_;
}

} // namespace data
