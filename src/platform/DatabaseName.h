#pragma once

#include <QString>

// Firebird database name as this machine must pass it: a Windows path alone or behind a local
// host is mapped through the drive layer (that server shares our file system); a remote host's
// name and any other name are passed on untouched.
QString mapDatabaseName(const QString& fbName);
