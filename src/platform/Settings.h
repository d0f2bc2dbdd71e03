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

// How long one back-office call made while counting may wait for the server, in milliseconds
// ([DADOS] Tempo_Limite_Retaguarda, in seconds, decimals allowed; default 2).
int BackOfficeCallLimitMs();
// Whether counting goes on while the back office cannot be reached ([DADOS] Contagem_Offline;
// "0" turns it off, anything else or nothing keeps it on).
bool OfflineCounting();

// Credentials; never log or show them.
QString DatabaseUser();
QString DatabasePassword();
QString MasterPassword();
