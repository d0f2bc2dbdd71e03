/*
 * Splits a script at semicolons outside quoted text and comments, then runs each statement in
 * order in the script's transaction; a statement 'commit' commits instead of being prepared.
 */
#include "data/Script.h"

#include "data/DataError.h"
#include "data/Database.h"
#include "data/SqlScanner.h"
#include "data/Transaction.h"
#include "data/fb/Statement.h"

namespace data {

Script::Script(QString objectName, Database& db, Transaction& tr)
    : objectName_(std::move(objectName)), db_(db), tr_(tr) {}

QStringList Script::split(const QString& sql) {
    QStringList out;
    QString current;
    // Trimmed before keeping, so 'a; ;b;' gives 'a' and 'b': blank pieces add no statement.
    auto flush = [&] {
        if (!current.trimmed().isEmpty())
            out << current.trimmed();
        current.clear();
    };
    SqlScanner scan(sql);
    while (scan.next()) {
        if (scan.kind() != SqlScanner::Kind::Plain) {
            current += scan.text();
            continue;
        }
        for (QChar c : scan.text()) {
            if (c == QLatin1Char(';'))
                flush();
            else
                current += c;
        }
    }
    flush();
    return out;
}

void Script::validate() {
    if (split(sql_).isEmpty())
        throw DataError(QStringLiteral("%1: the script has no statement").arg(objectName_));
}

void Script::execute() {
    const QStringList statements = split(sql_);
    for (const QString& s : statements) {
        if (s.compare(QStringLiteral("commit"), Qt::CaseInsensitive) == 0) {
            tr_.commit();
            continue;
        }
        // Connected and started again before each statement, since a preceding 'commit' may have
        // ended the transaction.
        db_.connect();
        tr_.ensureActive();
        db_.guard([&] {
            fb::Statement::prepare(db_.attachment(), tr_.handle(), s).execute(tr_.handle());
        });
    }
    // Lets an auto-committing transaction commit once the script is done.
    tr_.userDone();
}

} // namespace data
