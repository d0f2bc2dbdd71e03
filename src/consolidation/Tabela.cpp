/*
 * Turns an open dataset into a Tabela: it fetches every row, takes the field names as the header,
 * and writes exact scaled values and doubles as number cells with "." as the separator. Every
 * other cell becomes text, and NULL becomes an empty string.
 */
#include "consolidation/Tabela.h"

#include "data/DataSet.h"
#include "data/fb/ValueText.h"

#include <QLocale>

Tabela TabelaDe(data::DataSet& ds) {
    ds.fetchAll();
    Tabela t;
    t.cabecalho = ds.fieldNames();
    t.linhas.reserve(size_t(ds.fetchedCount()));
    for (int r = 0; r < ds.fetchedCount(); ++r) {
        LinhaTabela linha;
        for (int c = 0; c < t.cabecalho.size(); ++c) {
            const fb::Cell& cel = ds.cell(r, c);
            if (!cel.isNull && cel.exact)
                linha.push_back(Celula::deNumero(
                    fb::scaledIntegerText(cel.exact->units, cel.exact->scale, QLatin1Char('.'))));
            else if (!cel.isNull && cel.native.typeId() == QMetaType::Double)
                linha.push_back(
                    Celula::deNumero(fb::doubleText(cel.native.toDouble(), QLocale::c())));
            else
                linha.push_back(Celula::deTexto(cel.isNull ? QString() : cel.text));
        }
        t.linhas.push_back(std::move(linha));
    }
    return t;
}
