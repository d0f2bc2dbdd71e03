#pragma once

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QString>
#include <vector>

namespace data {

class Database;
class DataSet;

// A named transaction on one connection, always started read committed + record version + no
// wait. Ending it (commit or rollback, not commit retaining) closes the datasets that use it.
class Transaction {
public:
    Transaction(QString objectName, Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    const QString& objectName() const { return objectName_; }
    Database& database() const { return db_; }

    // Commits by itself when its last user is done with it (the last open dataset closes, a
    // script finishes).
    void setAutoStopCommit(bool on) { autoStopCommit_ = on; }
    // commit() keeps the transaction started for the next unit of work (a commit retaining):
    // the work is stored for good by the commit's one request, and the next unit has no start
    // of its own to wait for. The commit stays a request of its own, so that a connection lost
    // before it leaves nothing stored and one lost during it is known as such.
    void setKeptAcrossCommits(bool on) { keptAcrossCommits_ = on; }

    bool active() const { return tra_.isActive(); }
    // Starts the transaction, connecting the database first when needed.
    void start();
    void ensureActive() {
        if (!active())
            start();
    }
    void commit();
    void commitRetaining();
    // On a lost connection the rollback is complete without the server, which has already
    // discarded the transaction: the connection is abandoned and nothing is raised.
    void rollback();
    // Rolls back when active; otherwise nothing.
    void deactivate();
    // Ends the transaction as deactivate() does (its datasets closed, its work undone) and goes
    // on as a new one under the same handle, so that the next use needs no request to start.
    void rollbackRetaining();

    const fb::Transaction& handle() const { return tra_; }

private:
    friend class DataSet;
    friend class Script;
    friend class Database;
    void addUser(DataSet* ds) { users_.push_back(ds); }
    void removeUser(DataSet* ds);
    void closeUsers(bool connectionGoes = false);
    void userDone();
    // The connection goes away: commit, and when even that is impossible, drop the handle.
    void endForDisconnect();
    // The connection goes away and its ending is left to another: the users closed, their
    // prepared statements added to `statements`, the handle handed over as it is.
    fb::Transaction takeForDisconnect(std::vector<fb::Statement>& statements);
    // The connection is lost: close the users and let go of the handle without a word to the
    // server, which has discarded the transaction already.
    void abandon();
    // Closes the users and ends the work by `end`; a connection lost meanwhile has undone it.
    template <typename End> void undo(End end);

    QString objectName_;
    Database& db_;
    fb::Transaction tra_;
    std::vector<DataSet*> users_;
    bool autoStopCommit_ = false;
    bool keptAcrossCommits_ = false;
};

} // namespace data
