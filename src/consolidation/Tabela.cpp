#include "consolidation/Tabela.h"

#include "data/DataSet.h"

#include <QLocale>

Tabela TabelaDe(data::DataSet& ds) {
    ds.fetchAll();
    Tabela t;
    t.cabecalho = ds.fieldNames();
    // Numbers come rendered with the station's decimal separator and no grouping.
    const QString ponto = QLocale().decimalPoint();
    t.linhas.reserve(size_t(ds.fetchedCount()));
    for (int r = 0; r < ds.fetchedCount(); ++r) {
        LinhaTabela linha;
        for (int c = 0; c < t.cabecalho.size(); ++c) {
            const fb::Cell& cel = ds.cell(r, c);
            const int tipo = cel.native.typeId();
            if (!cel.isNull && (tipo == QMetaType::LongLong || tipo == QMetaType::Double))
                linha.push_back(
                    Celula::deNumero(QString(cel.text).replace(ponto, QStringLiteral("."))));
            else
                linha.push_back(Celula::deTexto(cel.isNull ? QString() : cel.text));
        }
        t.linhas.push_back(std::move(linha));
    }
    return t;
}
