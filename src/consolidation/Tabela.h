#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace data {
class DataSet;
}

// A table as every "Exportar" saves it, whatever the file type (Csv.h, Xlsx.h): one header row,
// then rows of cells that are either text or numbers.

struct Celula {
    QString texto;
    // `texto` is a number written with "." before its decimals ("-12.5").
    bool numero = false;

    static Celula deTexto(const QString& t) { return {t, false}; }
    static Celula deNumero(const QString& n) { return {n, true}; }
};

using LinhaTabela = std::vector<Celula>;

struct Tabela {
    QStringList cabecalho;
    std::vector<LinhaTabela> linhas;
};

// Every row of an open dataset (all fetched first) under its column names; numeric columns as
// numbers.
Tabela TabelaDe(data::DataSet& ds);
