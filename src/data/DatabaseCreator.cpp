/*
 * Splits isql-style scripts into single statements and runs them, and builds a new database from
 * them. createDatabase creates the file, then runs the shared scripts (for back-office kinds) and
 * the kind's own schema, then the optional demo data. Each script goes through runIsqlScript,
 * which runs every statement that splitIsqlScript yields in a transaction of its own.
 */
#include "data/DatabaseCreator.h"

#include "data/DataError.h"
#include "data/SchemaSql.h"
#include "data/SqlScanner.h"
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
    static const QRegularExpression setTerm(
        QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)(\\s+\\S+)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // A piece that is only "SET TERM" changes the terminator instead of becoming a statement. For
    // example, "SET TERM ^ ;" under ";" reaches here as "SET TERM ^", which sets "^". "SET TERM ;
    // ^" then restores ";".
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
    SqlScanner scan(script);
    while (scan.next()) {
        if (scan.isComment())
            continue;
        const QStringView piece = scan.text();
        // Quoted text is copied whole, so a terminator inside a string or quoted name never splits
        // a statement.
        if (scan.kind() == SqlScanner::Kind::Quoted) {
            current += piece;
            continue;
        }
        for (qsizetype i = 0; i < piece.size(); ++i) {
            // The terminator may be several characters long; after a match, i skips the rest of
            // it.
            if (piece.mid(i).startsWith(term)) {
                flush();
                i += term.size() - 1;
            } else {
                current += piece.at(i);
            }
        }
    }
    // A last statement with no terminator after it is still returned.
    flush();
    return out;
}

void runIsqlScript(const fb::Attachment& att, const QString& script) {
    for (const QString& s : splitIsqlScript(script)) {
        // Each statement is committed before the next is prepared, so later statements see what
        // earlier ones made.
        fb::Transaction tr = fb::Transaction::start(att);
        fb::Statement::prepare(att, tr, s).execute(tr);
        tr.commit();
    }
}

void createDatabase(const QString& fbName, DatabaseKind kind, bool withDemoData,
                    const fb::ConnectParams& params) {
    // Count uses "contagem" and has no demo script, Drav uses "drav" with "drav_demo", and Zq uses
    // "zq" with "zq_demo".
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
    // Back-office kinds get the shared "comum" and "alimentacao" scripts first, before their own
    // schema is run.
    if (kind != DatabaseKind::Count) {
        runIsqlScript(att, QString::fromUtf8(SchemaSql("comum")));
        runIsqlScript(att, QString::fromUtf8(SchemaSql("alimentacao")));
    }
    runIsqlScript(att, QString::fromUtf8(SchemaSql(schema)));
    if (withDemoData && demo) {
        const char* data = SchemaSql(demo);
        // SchemaSql gives null when there is no script of that name.
        if (!data)
            throw DataError(QStringLiteral("No demo data for this kind of database"));
        runIsqlScript(att, QString::fromUtf8(data));
    }
    att.detach();
}

} // namespace data
