#pragma once

#include <QString>

// Windows drive paths on a file system without drives: "X:\a\b" lives under the folder named by
// $TRAVUNO_DRIVE_X (default ~/.local/share/travuno/drive_x).

// "X:" followed by a separator or nothing.
bool isWindowsPath(const QString& path);

// Local path for a Windows path; any other path is returned unchanged. Existing components are
// matched case-insensitively, the rest keep the case given.
QString mapWindowsPath(const QString& path);

// An absolute local path as it exists here: when `path` does not exist as written, its components
// are matched case-insensitively against what exists (names registered in upper case by older
// versions still reach their files); the rest keep the case given. Other paths are returned
// unchanged.
QString resolveLocalPath(const QString& path);

// Local folder that stands for the root of `drive` ('A'..'Z', either case).
QString driveRoot(QChar drive);
