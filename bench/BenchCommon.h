#pragma once
// What every benchmark program needs: the private server's databases, the station's C: drive and
// configuration, the environment of the processes it starts, and timing.

#include "data/DatabaseCreator.h"
#include "data/fb/Attachment.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// A control of the window found by its object name, as a script driving the real window finds it.
template <typename T> T* control(const QObject& root, const char* name) {
    if (T* found = root.findChild<T*>(QString::fromLatin1(name)))
        return found;
    throw std::runtime_error(std::string("no control named ") + name);
}

// The administrator's password comes from scripts/bench.sh, which sets up the server with it.
inline fb::ConnectParams credentials() {
    return {QStringLiteral("SYSDBA"),
            qEnvironmentVariable("TRAVUNO_DB_PASSWORD", QStringLiteral("bovinetra")),
            QStringLiteral("UTF8")};
}

// The name of `file` in the folder the server writes (TRAVUNO_TEST_SERVER, TRAVUNO_TEST_DIR).
inline QString serverDatabase(const QString& file) {
    return QStringLiteral("%1:%2/%3")
        .arg(qEnvironmentVariable("TRAVUNO_TEST_SERVER", QStringLiteral("127.0.0.1/3050")),
             qEnvironmentVariable("TRAVUNO_TEST_DIR", QStringLiteral("/tmp")), file);
}

// A new database of this kind on the server; returns its name.
inline QString newDatabase(const QString& file, data::DatabaseKind kind, bool demo = false) {
    const QString name = serverDatabase(file);
    data::createDatabase(name, kind, demo, credentials());
    return name;
}

// One statement in a transaction and an attachment of its own.
inline void execute(const QString& db, const QString& sql) {
    fb::Attachment att = fb::Attachment::attach(db, credentials());
    fb::Transaction tr = fb::Transaction::start(att);
    fb::Statement::prepare(att, tr, sql).execute(tr);
    tr.commit();
    att.detach();
}

// `rows` count rows of one unit each, barcodes from `firstCode` up.
inline void fillCount(const QString& db, int rows, qint64 firstCode) {
    execute(db, QStringLiteral("execute block as declare i int = 0; begin while (i < %1) do begin "
                               "insert into CONTAGEM (CODIGOBARRA, OP, QTDE, DESCRICAO) values "
                               "(%2 + :i, '+', 1, 'PRODUTO DE TESTE'); i = i + 1; end end")
                    .arg(rows)
                    .arg(firstCode));
}

inline void drop(const QString& db) {
    fb::Attachment::attach(db, credentials()).dropDatabase();
}

// The station's configuration on drive `drive`: this back office and this count database.
inline void writeConf(const QString& drive, const QString& backOffice, const QString& count) {
    QDir().mkpath(drive + QStringLiteral("/Travuno"));
    QFile conf(drive + QStringLiteral("/Travuno/Conf.ini"));
    if (!conf.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write Conf.ini");
    const fb::ConnectParams c = credentials();
    conf.write(QStringLiteral("[DADOS]\r\nCaminho_Dados=%1\r\nCaminho_Travuno=%2\r\n"
                              "Usuario_Banco=%3\r\nSenha_Banco=%4\r\n")
                   .arg(backOffice, count, c.user, c.password)
                   .toUtf8());
}

// A C: drive of this process's own while it lives, so that the user's own Conf.ini and
// unregistered-barcode file stay untouched.
class TempDrive {
public:
    TempDrive() {
        qputenv("TRAVUNO_DRIVE_C", dir_.path().toLocal8Bit());
        QDir().mkpath(dir_.path() + QStringLiteral("/Travuno"));
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// Qt wants a runtime folder that only its user may enter.
inline void makeRuntimeFolder(const QString& path) {
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A child process that works on drive `drive`.
inline QProcessEnvironment childEnvironment(const QString& drive) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TRAVUNO_DRIVE_C"), drive);
    return env;
}

// A child process that shows the station's window, offscreen.
inline QProcessEnvironment windowEnvironment(const QString& drive, const QString& runtime) {
    QProcessEnvironment env = childEnvironment(drive);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return env;
}

inline double elapsedMs(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace bench
