#pragma once

#include "data/fb/Attachment.h"

#include <QString>
#include <QStringList>

namespace data {

enum class DatabaseKind { Count, Drav, Zq };

// Statements of an isql-style script: ";" ends a statement unless "SET TERM" changed the
// terminator; "--" and "/* */" comments are dropped.
QStringList splitIsqlScript(const QString& script);

// Creates a database of the given kind (schema, and the demo data when asked) under a Firebird
// name; Windows paths are mapped as for any connection. An existing file is an error.
void createDatabase(const QString& fbName, DatabaseKind kind, bool withDemoData,
                    const fb::ConnectParams& params);

// Runs every statement of a script in its own transaction, committing each.
void runIsqlScript(const fb::Attachment& att, const QString& script);

} // namespace data
