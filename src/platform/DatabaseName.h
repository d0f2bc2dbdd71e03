#pragma once

#include <QString>

// Firebird database name as this machine must pass it. A path alone or behind a local host
// (that server shares our file system) is made local: a Windows path through the drive layer, a
// Linux path that does not exist as written by matching its names case-insensitively. A remote
// host's name and any other name are passed on untouched.
QString mapDatabaseName(const QString& fbName);

// Where a database lives, as its server's services (backup, restore) need to know.
struct DatabaseLocation {
    // "host[/port]" of its server; empty when the engine inside this process opens it.
    QString server;
    // The file as that server names it: mapped to this machine when it is ours.
    QString path;
    // The file is on this machine's file system (a bare path or a local host).
    bool local = false;
};
DatabaseLocation locateDatabase(const QString& fbName);
