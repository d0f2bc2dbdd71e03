#pragma once

#include "data/ConnectionLost.h"
#include "data/fb/Attachment.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/fb/Watchdog.h"

#include <QLocale>
#include <QString>
#include <functional>
#include <vector>

namespace data {

class Transaction;

// A named connection. The database name is a Firebird name (host[/port]:path or a bare path),
// written as the configuration gives it; Windows paths are mapped to this machine on connect.
class Database {
public:
    using CredentialsProvider = std::function<fb::ConnectParams()>;

    explicit Database(QString objectName);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& objectName() const { return objectName_; }
    const QString& databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& name) { databaseName_ = name; }
    // The locale the rows read through this connection are shown in (the user's, set once by
    // whoever owns the connection); C until then, so nothing depends on the process's default.
    const QLocale& locale() const { return locale_; }
    void setLocale(const QLocale& locale) { locale_ = locale; }
    // Credentials are asked for at every connect, so a changed configuration takes effect.
    void setCredentialsProvider(CredentialsProvider provider) {
        credentials_ = std::move(provider);
    }

    // Raises ConnectionLost when the server cannot be reached.
    void connect();
    // Ends every active transaction of the connection with a commit, then detaches.
    void disconnect();
    bool connected() const { return att_.isValid(); }

    // What a connection let go of leaves to be ended: its transactions that were active and the
    // attachment. end() commits them (rolls back one that cannot commit) and detaches.
    // end() waits for the server no longer than the connection's call limit when it was let go
    // of (a default one when it had none).
    struct Retired {
        fb::Attachment attachment;
        std::vector<fb::Transaction> transactions;
        std::vector<fb::Statement> statements; // let go of after the detach
        int limitMs = 0;
        void end();
    };
    // Lets go of the connection as disconnect() does, without waiting for the server: the
    // datasets are closed here, and the requests that commit and detach are left to whoever
    // calls end() on what comes back. The next use connects afresh.
    Retired retire();
    const fb::Attachment& attachment() const;

    // A connection the server has lost is let go of: every dataset closed, every transaction
    // dropped (the server has rolled it back), the attachment released. The next use connects
    // again.
    void abandon();
    // Asks the server whether it still knows this connection (one round trip) and connects
    // afresh when it does not; a connection not made yet is left alone. True when it was made
    // afresh (its datasets are closed then). Raises ConnectionLost when the server cannot be
    // reached.
    bool renew();
    // The same question, but a lost connection is only let go of (abandon), not made again.
    // True when it was lost; a server silent past the call limit raises TimedOut.
    bool dropIfLost();
    // Runs `work` on this connection; a failure that is a lost connection abandons it and
    // comes out as ConnectionLost, any other failure as it was. Work that outlasts the call
    // limit is aborted and comes out as TimedOut.
    template <typename F> decltype(auto) guard(F&& work) {
        Watch watch(*this);
        try {
            return work();
        } catch (const fb::FbError& e) {
            failed(e, watch);
        }
    }

    // How long one call may wait for the server (the attach included), in milliseconds; 0
    // waits as long as the server and the network take.
    int callLimit() const { return callLimitMs_; }
    void setCallLimit(int ms) { callLimitMs_ = ms; }

private:
    friend class Transaction;
    // The outermost call on the connection is watched; calls made inside it share its limit.
    class Watch {
    public:
        explicit Watch(Database& db);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        bool fired() { return armed_.fired(); }

    private:
        Database& db_;
        bool outermost_;
        fb::Watchdog::Armed armed_;
    };
    [[noreturn]] void failed(const fb::FbError& e, Watch& watch);
    [[noreturn]] void timedOut(const fb::FbError& e);
    void addTransaction(Transaction* t) { transactions_.push_back(t); }
    void removeTransaction(Transaction* t);

    QString objectName_;
    QString databaseName_;
    QLocale locale_ = QLocale::c();
    CredentialsProvider credentials_;
    fb::Attachment att_;
    std::vector<Transaction*> transactions_;
    int callLimitMs_ = 0;
    int watchDepth_ = 0;
};

// The call limit of a connection for one scope: set on entry, the previous one back on exit.
class CallLimit {
public:
    CallLimit(Database& db, int ms) : db_(db), previous_(db.callLimit()) { db.setCallLimit(ms); }
    ~CallLimit() { db_.setCallLimit(previous_); }
    CallLimit(const CallLimit&) = delete;
    CallLimit& operator=(const CallLimit&) = delete;

private:
    Database& db_;
    int previous_;
};

} // namespace data
