#include "data/Script.h"

#include "data/DataError.h"
#include "data/Database.h"
#include "data/Transaction.h"
#include "data/fb/Statement.h"

namespace data {

Script::Script(QString objectName, Database& db, Transaction& tr)
    : objectName_(std::move(objectName)), db_(db), tr_(tr) {}

QStringList Script::split(const QString& sql) {
    QStringList out;
    QString current;
    QChar quote;
    for (QChar c : sql) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QChar('\'') || c == QChar('"')) {
            quote = c;
            current += c;
        } else if (c == QChar(';')) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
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
        db_.connect();
        tr_.ensureActive();
        fb::Statement::prepare(db_.attachment(), tr_.handle(), s).execute(tr_.handle());
    }
    tr_.userDone();
}

} // namespace data
