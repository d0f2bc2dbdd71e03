#pragma once

#include <QString>

// The station's configuration file, read afresh on every call so that edits apply at once.
inline constexpr const char* ConfigFileName = "C:\\Travuno\\Conf.ini";
inline constexpr const char* ConfigSection = "DADOS";

// Local file that stands for ConfigFileName through the drive mapping.
QString ConfigFilePath();

// Value of `key` in the configuration section; empty when the file or key is missing.
QString ConfigValue(const QString& key);

// For the error box of a station started without a configuration file: which file was looked
// for and how to make one, starting with a blank line. Empty when the file exists.
QString MissingConfigNotice();

// Folder for the back office's backups ([DADOS] Pasta_Backup); empty when not set.
QString BackupFolder();

// Credentials; never log or show them.
QString DatabaseUser();
QString DatabasePassword();
QString MasterPassword();
