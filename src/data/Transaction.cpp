/*
 * Wraps one server transaction of a Database together with the datasets that use it: ending the
 * work closes those datasets first, and every server call goes through the database's guard. The
 * database keeps a register of its transactions, joined in the constructor and left in the
 * destructor, and uses the disconnect and abandon paths when its connection ends.
 */
#include "data/Transaction.h"

#include "data/ConnectionLost.h"
#include "data/DataSet.h"
#include "data/Database.h"
#include "data/fb/FbError.h"

#include <algorithm>

namespace data {

Transaction::Transaction(QString objectName, Database& db)
    : objectName_(std::move(objectName)), db_(db) {
    db_.addTransaction(this);
}

Transaction::~Transaction() {
    db_.removeTransaction(this);
}

void Transaction::removeUser(DataSet* ds) {
    users_.erase(std::remove(users_.begin(), users_.end(), ds), users_.end());
}

void Transaction::start() {
    if (active())
        return;
    db_.connect();
    db_.guard([this] { tra_ = fb::Transaction::start(db_.attachment()); });
}

void Transaction::closeUsers(bool connectionGoes) {
    // copy: closing a dataset may unregister it
    auto users = users_;
    for (DataSet* ds : users)
        ds->closeForTransactionEnd(connectionGoes);
}

void Transaction::commit() {
    if (!active())
        return;
    // Datasets are closed before the server commits, so none keeps reading from an ended
    // transaction.
    closeUsers();
    if (keptAcrossCommits_)
        db_.guard([this] { tra_.commitRetaining(); });
    else
        db_.guard([this] { tra_.commit(); });
}

void Transaction::commitRetaining() {
    if (!active())
        return;
    db_.guard([this] { tra_.commitRetaining(); });
}

void Transaction::rollback() {
    undo([](fb::Transaction& t) { t.rollback(); });
}

void Transaction::rollbackRetaining() {
    undo([](fb::Transaction& t) { t.rollbackRetaining(); });
}

template <typename End> void Transaction::undo(End end) {
    if (!active())
        return;
    closeUsers();
    try {
        db_.guard([&] { end(tra_); });
    } catch (const ConnectionLost&) {
        // rolled back by the server when it lost the connection
    }
}

void Transaction::abandon() {
    auto users = users_; // closing a dataset may unregister it
    for (DataSet* ds : users)
        ds->closeForConnectionLoss();
    tra_.release();
}

void Transaction::deactivate() {
    rollback();
}

void Transaction::userDone() {
    if (!autoStopCommit_ || !active())
        return;
    // Any dataset still open holds the commit back; the last one to finish triggers it.
    for (DataSet* ds : users_)
        if (ds->active())
            return;
    commit();
}

fb::Transaction Transaction::takeForDisconnect(std::vector<fb::Statement>& statements) {
    auto users = users_; // closing a dataset may unregister it
    for (DataSet* ds : users)
        ds->handOverPrepared(statements);
    // The handle moves to the caller, who ends it.
    return std::move(tra_);
}

void Transaction::endForDisconnect() {
    // There is nothing to commit, but the datasets still close as for a departing connection.
    if (!active()) {
        closeUsers(true);
        return;
    }
    closeUsers(true);
    try {
        tra_.commit();
    } catch (const fb::FbError& e) {
        // A lost connection makes a rollback pointless; any other failure is rolled back and
        // raised again.
        if (e.isConnectionLoss()) {
            db_.abandon(); // no more requests on a connection the server has dropped
            return;
        }
        try {
            tra_.rollback();
        } catch (const fb::FbError&) {
            // the handle is released by rollback() whatever the server says
        }
        throw;
    }
}

} // namespace data
