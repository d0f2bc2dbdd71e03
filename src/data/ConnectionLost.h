#pragma once

#include "data/fb/FbError.h"

#include <QLocale>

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
    // The server did not answer within the limit of the call: asking again at once would only
    // wait as long again.
    bool timedOut() const { return timedOut_; }

protected:
    ConnectionLost(const fb::FbError& cause, QString objectName, QString databaseName,
                   bool timedOut)
        : ConnectionLost(cause, std::move(objectName), std::move(databaseName)) {
        timedOut_ = timedOut;
    }

private:
    QString objectName_;
    QString databaseName_;
    bool timedOut_ = false;
};

// A call (or a connection) that waited for the server longer than its limit; the connection was
// aborted. The message says how long it waited.
class TimedOut : public ConnectionLost {
public:
    TimedOut(const fb::FbError& cause, QString objectName, QString databaseName, int limitMs)
        : ConnectionLost(fb::FbError(message(limitMs), codes(cause)), std::move(objectName),
                         std::move(databaseName), true) {}

private:
    static QString message(int limitMs) {
        // The station's messages are Portuguese, and so is the number in them.
        return QStringLiteral("Sem resposta em %1 s: tempo de espera esgotado.")
            .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(limitMs / 1000.0, 'g', 3));
    }
    static std::vector<long> codes(const fb::FbError& cause) {
        return cause.gdsCode() ? std::vector<long>{cause.gdsCode()} : std::vector<long>{};
    }
};

} // namespace data
