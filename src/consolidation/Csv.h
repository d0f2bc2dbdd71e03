#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// Tables saved for a Brazilian spreadsheet: UTF-8 with a byte-order mark (so the accents open
// right), ";" between fields, "," before the decimals of numbers, one header row, lines ended by
// CR LF. A field holding ";", a quote or a line break is quoted, its quotes doubled.

struct CelulaCsv {
    QString texto;
    // `texto` is a number written with "." before its decimals ("-12.5").
    bool numero = false;

    static CelulaCsv deTexto(const QString& t) { return {t, false}; }
    static CelulaCsv deNumero(const QString& n) { return {n, true}; }
};

using LinhaCsv = std::vector<CelulaCsv>;

QByteArray GerarCsv(const QStringList& cabecalho, const std::vector<LinhaCsv>& linhas);

namespace data {
class DataSet;
}
// Every row of an open dataset (all fetched first) under its column names; numeric columns as
// numbers.
QByteArray GerarCsv(data::DataSet& ds);

// Writes the whole file or nothing (a failure leaves an existing file as it was); raises
// std::runtime_error with a message for the user.
void GravarArquivo(const QString& caminho, const QByteArray& bytes);
