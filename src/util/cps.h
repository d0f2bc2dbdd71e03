#pragma once

#include <QString>
#include <QtGlobal>

// Text, number and version helpers shared by the whole program.

// `value` zero-padded on the left to `width` characters; a longer text keeps its last `width`.
QString FormataZeros(int width, int decimals, qint64 value);
QString FormataZeros(int width, int decimals, double value);
inline QString FormataZeros(int width, int decimals, int value) {
    return FormataZeros(width, decimals, qint64(value));
}

QString Replica(const QString& text, int count);
QString Direita(const QString& text, int count);
QString TrocaTexto(QString text, const QString& find, const QString& repl);

// The four numbers of the first fixed version block of `file`, concatenated; "1000" if none.
QString VersaoArquivo(const QString& file);
// "1011" -> "1.0.1.1".
QString VersaoPontuada(const QString& version);

// The 13-digit key codes are looked up and searched by: the text read as a 64-bit whole number
// and written by FormataZeros with width 13 (of a longer number, its rightmost 13 digits).
// Raises ConversionError when the text is not a whole number.
QString ChaveTreze(const QString& codigo);

// Signature word that opens a fixed version block. Built at run time so that the constant never
// appears as an instruction immediate in a binary that is searched for the block.
quint32 VersionBlockSignature();
