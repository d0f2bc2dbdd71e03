#include "VersionBlock.h"

#include "VersionNumbers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtGlobal>

namespace {

struct FixedVersionBlock {
    quint32 signature;
    quint32 versionMs; // major << 16 | minor
    quint32 versionLs; // release << 16 | build
};

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the block is searched for as little-endian words");

// Stored little-endian, as the reader expects; read by searching the file, never by code.
__attribute__((used)) const FixedVersionBlock versionBlock = {
    0xFEEF04BDu,
    quint32(TRAVUNO_VERSION_MAJOR) << 16 | quint32(TRAVUNO_VERSION_MINOR),
    quint32(TRAVUNO_VERSION_RELEASE) << 16 | quint32(TRAVUNO_VERSION_BUILD),
};

} // namespace

const void* EmbeddedVersionBlock() {
    return &versionBlock;
}

QString ProgramFilePath() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}
