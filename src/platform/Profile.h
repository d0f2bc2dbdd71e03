#pragma once

#include <QString>

// One value of an INI file read the way Windows reads profile files: no escapes (a backslash is
// data), section and key names compared ignoring case, the first match wins, the value trimmed and
// stripped of one pair of surrounding quotes, no inline comments or continuation lines, ";" starts
// a comment line. A missing file or key gives `defaultValue`.
QString ReadProfileString(const QString& iniFile, const QString& section, const QString& key,
                          const QString& defaultValue);
