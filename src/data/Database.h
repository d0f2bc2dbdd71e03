#pragma once

#include "data/fb/Attachment.h"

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
    // Credentials are asked for at every connect, so a changed configuration takes effect.
    void setCredentialsProvider(CredentialsProvider provider) {
        credentials_ = std::move(provider);
    }

    void connect();
    // Ends every active transaction of the connection with a commit, then detaches.
    void disconnect();
    bool connected() const { return att_.isValid(); }
    const fb::Attachment& attachment() const;

private:
    friend class Transaction;
    void addTransaction(Transaction* t) { transactions_.push_back(t); }
    void removeTransaction(Transaction* t);

    QString objectName_;
    QString databaseName_;
    CredentialsProvider credentials_;
    fb::Attachment att_;
    std::vector<Transaction*> transactions_;
};

} // namespace data
