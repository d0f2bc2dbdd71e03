#pragma once

#include <QString>

// The embedded Firebird engine (bare database paths) keeps its lock files in a system folder
// that only root and the firebird group may write. An ordinary user's programs use a folder of
// their own instead, so that a station started from the desktop menu opens its demo databases.

// ~/.local/share/travuno/firebird-lock
QString OwnEngineLockFolder();

// Sets FIREBIRD_LOCK to OwnEngineLockFolder(), creating it, unless the variable is set already
// or the process runs as root. Call before the first database is opened.
void UseOwnEngineLockFolder();
