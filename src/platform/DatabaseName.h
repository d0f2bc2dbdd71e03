#pragma once

#include <QString>

// Firebird database name as this machine must pass it. A path alone or behind a local host
// (that server shares our file system) is made local: a Windows path through the drive layer, a
// Linux path that does not exist as written by matching its names case-insensitively. A remote
// host's name and any other name are passed on untouched.
QString mapDatabaseName(const QString& fbName);
