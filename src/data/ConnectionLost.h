#pragma once

#include "data/fb/FbError.h"

namespace data {

// A connection the server no longer knows, or a server that cannot be reached. By the time this
// is raised the connection has let go of every handle it held, so its next use connects afresh.
// The message is the server's own; the connection is named both by its object (DBTRAVUNO,
// DB_DAT) and by the database it points at.
class ConnectionLost : public fb::FbError {
public:
    ConnectionLost(const fb::FbError& cause, QString objectName, QString databaseName)
        : fb::FbError(cause), objectName_(std::move(objectName)),
          databaseName_(std::move(databaseName)) {}
    const QString& objectName() const { return objectName_; }
    const QString& databaseName() const { return databaseName_; }

private:
    QString objectName_;
    QString databaseName_;
};

} // namespace data
