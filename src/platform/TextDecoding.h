#pragma once

#include <QByteArray>
#include <QString>

// Text of unknown legacy encoding: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString DecodeLegacyBytes(const QByteArray& bytes);
