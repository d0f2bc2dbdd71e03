#include "consolidation/LinhasTerminal.h"

#include "data/DataSet.h"

std::vector<QStringList> LerLinhas(data::DataSet& ds, const QString& sql,
                                   const QStringList& campos) {
    ds.close();
    ds.setSql(sql);
    ds.open();
    ds.fetchAll();
    std::vector<int> indices;
    for (const QString& c : campos)
        indices.push_back(ds.fieldIndex(c));
    std::vector<QStringList> out;
    out.reserve(size_t(ds.fetchedCount()));
    for (int r = 0; r < ds.fetchedCount(); ++r) {
        QStringList linha;
        for (int i : indices) {
            const auto& c = ds.cell(r, i);
            linha << (c.isNull ? QString() : c.text);
        }
        out.push_back(std::move(linha));
    }
    return out;
}
