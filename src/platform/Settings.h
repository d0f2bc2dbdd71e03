#pragma once

#include <QString>

// The station's configuration file, read afresh on every call so that edits apply at once.
inline constexpr const char* ConfigFileName = "C:\\Travuno\\Conf.ini";
inline constexpr const char* ConfigSection = "DADOS";

// Value of `key` in the configuration section; empty when the file or key is missing.
QString ConfigValue(const QString& key);

// Credentials; never log or show them.
QString DatabaseUser();
QString DatabasePassword();
QString MasterPassword();
