#pragma once

#include <QString>
#include <QStringList>

namespace data {

class Database;
class Transaction;

// Statements separated by ";" run in order in the script's transaction; a statement "commit"
// commits that transaction.
class Script {
public:
    Script(QString objectName, Database& db, Transaction& tr);

    void setSql(const QString& sql) { sql_ = sql; }
    const QString& sql() const { return sql_; }
    // Splits the script; an empty script is refused.
    void validate();
    void execute();

    static QStringList split(const QString& sql);

private:
    QString objectName_;
    Database& db_;
    Transaction& tr_;
    QString sql_;
};

} // namespace data
