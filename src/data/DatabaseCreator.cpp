#include "data/DatabaseCreator.h"

#include "data/DataError.h"
#include "data/SchemaSql.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "platform/DatabaseName.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace data {

QStringList splitIsqlScript(const QString& script) {
    QStringList out;
    QString term = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    static const QRegularExpression setTerm(
        QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)(\\s+\\S+)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    auto flush = [&] {
        QString s = current.trimmed();
        current.clear();
        if (s.isEmpty())
            return;
        auto m = setTerm.match(s);
        if (m.hasMatch())
            term = m.captured(1);
        else
            out << s;
    };
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = script.at(i);
        if (c == QChar('\'') || c == QChar('"')) {
            qsizetype j = script.indexOf(c, i + 1);
            if (j < 0)
                j = n - 1;
            current += script.mid(i, j - i + 1);
            i = j;
        } else if (c == QChar('-') && i + 1 < n && script.at(i + 1) == QChar('-')) {
            qsizetype j = script.indexOf(QChar('\n'), i);
            i = j < 0 ? n : j - 1;
        } else if (c == QChar('/') && i + 1 < n && script.at(i + 1) == QChar('*')) {
            qsizetype j = script.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 1;
        } else if (script.mid(i, term.size()) == term) {
            flush();
            i += term.size() - 1;
        } else {
            current += c;
        }
    }
    flush();
    return out;
}

void runIsqlScript(const fb::Attachment& att, const QString& script) {
    for (const QString& s : splitIsqlScript(script)) {
        fb::Transaction tr = fb::Transaction::start(att);
        fb::Statement::prepare(att, tr, s).execute(tr);
        tr.commit();
    }
}

void createDatabase(const QString& fbName, DatabaseKind kind, bool withDemoData,
                    const fb::ConnectParams& params) {
    const char* schema = kind == DatabaseKind::Count  ? "contagem"
                         : kind == DatabaseKind::Drav ? "drav"
                                                      : "zq";
    const char* demo = kind == DatabaseKind::Drav ? "drav_demo"
                       : kind == DatabaseKind::Zq ? "zq_demo"
                                                  : nullptr;
    QString mapped = mapDatabaseName(fbName);
    // A bare local path is created by this process; make sure its folder exists.
    if (mapped.startsWith(QLatin1Char('/')))
        QDir().mkpath(QFileInfo(mapped).absolutePath());
    // Back offices of Brazilian stores keep their texts in WIN1252; the count is ours.
    QString charset =
        kind == DatabaseKind::Count ? QStringLiteral("UTF8") : QStringLiteral("WIN1252");
    fb::Attachment att = fb::Attachment::create(mapped, params, charset);
    if (kind != DatabaseKind::Count)
        runIsqlScript(att, QString::fromUtf8(SchemaSql("comum")));
    runIsqlScript(att, QString::fromUtf8(SchemaSql(schema)));
    if (withDemoData && demo) {
        const char* data = SchemaSql(demo);
        if (!data)
            throw DataError(QStringLiteral("No demo data for this kind of database"));
        runIsqlScript(att, QString::fromUtf8(data));
    }
    att.detach();
}

} // namespace data
