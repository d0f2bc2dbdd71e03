#pragma once

#include "data/DatabaseCreator.h"
#include "data/fb/Attachment.h"

#include <QString>
#include <QStringList>

// Databases on the private test server (scripts/firebird-server.sh). The server's address comes
// from TRAVUNO_TEST_SERVER ("127.0.0.1/PORT"), its data folder from TRAVUNO_TEST_DIR.
namespace testdb {

QString server();
QString dataDir();
fb::ConnectParams credentials();

// A fresh database of the given kind under a unique file name; returns its Firebird name
// ("127.0.0.1/PORT:/dir/file.fdb").
QString create(data::DatabaseKind kind, bool demo = false, const QString& hint = QString());
// Name of a database file that does not exist on the server.
QString missing();

// Runs statements (each committed) on a database.
void exec(const QString& fbName, const QStringList& statements);
void exec(const QString& fbName, const QString& statement);
// First column of the first row as text ("" when no row or NULL).
QString scalar(const QString& fbName, const QString& select);
// All rows, columns joined by "|".
QStringList rows(const QString& fbName, const QString& select);

} // namespace testdb
