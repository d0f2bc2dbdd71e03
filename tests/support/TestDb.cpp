/*
 * Makes and queries Firebird databases on the test server. The server address, data folder and
 * password come from environment variables, with local defaults. create and missing both build a
 * name from server() and a unique file under dataDir(). exec, rows and scalar each attach, work in
 * their own transactions and detach again, so nothing stays open between calls.
 */
#include "TestDb.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QRandomGenerator>

namespace testdb {

QString server() {
    return qEnvironmentVariable("TRAVUNO_TEST_SERVER", QStringLiteral("127.0.0.1/3050"));
}

QString dataDir() {
    QString d = qEnvironmentVariable("TRAVUNO_TEST_DIR", QStringLiteral("/tmp/travuno-test-data"));
    // Created on every call, so callers can place files there without checking first.
    QDir().mkpath(d);
    return d;
}

fb::ConnectParams credentials() {
    fb::ConnectParams p;
    p.user = QStringLiteral("SYSDBA");
    p.password = qEnvironmentVariable("TRAVUNO_DB_PASSWORD", QStringLiteral("bovinetra"));
    return p;
}

namespace {
QString uniqueFile(const QString& hint) {
    static QAtomicInt counter;
    // An empty hint gives dir/db_<pid>_<n>_<random>.fdb. The counter separates names within a
    // process; the pid and random part separate them across processes and reruns.
    return QStringLiteral("%1/%2_%3_%4_%5.fdb")
        .arg(dataDir(), hint.isEmpty() ? QStringLiteral("db") : hint)
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1))
        .arg(QRandomGenerator::global()->generate() % 100000);
}
} // namespace

QString create(data::DatabaseKind kind, bool demo, const QString& hint) {
    QString name = server() + QLatin1Char(':') + uniqueFile(hint);
    data::createDatabase(name, kind, demo, credentials());
    return name;
}

QString missing() {
    // Built exactly like create's names, but nothing is created under it.
    return server() + QLatin1Char(':') + uniqueFile(QStringLiteral("missing"));
}

void exec(const QString& fbName, const QStringList& statements) {
    fb::Attachment att = fb::Attachment::attach(fbName, credentials());
    for (const QString& s : statements) {
        // One transaction per statement: each is committed before the next is prepared, so later
        // statements see earlier effects, and an error later does not undo what was already
        // committed.
        fb::Transaction tr = fb::Transaction::start(att);
        fb::Statement::prepare(att, tr, s).execute(tr);
        tr.commit();
    }
    att.detach();
}

void exec(const QString& fbName, const QString& statement) {
    exec(fbName, QStringList{statement});
}

QStringList rows(const QString& fbName, const QString& select) {
    QStringList out;
    fb::Attachment att = fb::Attachment::attach(fbName, credentials());
    {
        fb::Transaction tr = fb::Transaction::start(att);
        fb::Statement st = fb::Statement::prepare(att, tr, select);
        // Read as the station's grids read them: in the user's locale.
        fb::ResultSet rs = st.openCursor(tr, {}, QLocale());
        while (rs.fetchNext()) {
            QStringList cols;
            for (const auto& c : rs.row())
                cols << (c.isNull ? QString() : c.text);
            out << cols.join(QLatin1Char('|'));
        }
        tr.commit();
    }
    att.detach();
    return out;
}

QString scalar(const QString& fbName, const QString& select) {
    QStringList r = rows(fbName, select);
    // section keeps the text before the first '|', which is the first column.
    return r.isEmpty() ? QString() : r.first().section(QLatin1Char('|'), 0, 0);
}

} // namespace testdb
