#pragma once

#include <QString>

// The fixed version block embedded in the program (signature, then the version as two 32-bit
// words). main() calls this so that the linker keeps the block in the executable.
const void* EmbeddedVersionBlock();

// The running executable's file.
QString ProgramFilePath();
