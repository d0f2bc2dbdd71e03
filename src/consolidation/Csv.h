#pragma once

#include "consolidation/Tabela.h"

#include <QByteArray>
#include <QString>

// Tables saved for a Brazilian spreadsheet: UTF-8 with a byte-order mark (so the accents open
// right), ";" between fields, "," before the decimals of numbers, one header row, lines ended by
// CR LF. A field holding ";", a quote or a line break is quoted, its quotes doubled. Text made of
// digits alone (barcodes, product codes) goes as the formula ="0000000000123", which Calc, Excel
// and Sheets evaluate to that very text on import: written bare, it would become a number and
// lose its leading zeros and every digit past the fifteenth.
QByteArray GerarCsv(const Tabela& tabela);

// Writes the whole file or nothing (a failure leaves an existing file as it was); raises
// std::runtime_error with a message for the user.
void GravarArquivo(const QString& caminho, const QByteArray& bytes);
