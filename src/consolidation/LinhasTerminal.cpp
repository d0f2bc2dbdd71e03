/*
 * Holds the statements that read a terminal's count, plus LerLinhas. LerLinhas runs any of those
 * statements on a DataSet and copies the named columns of every row into plain strings.
 */
#include "consolidation/LinhasTerminal.h"

#include "data/DataSet.h"

QString SqlLinhasVisualizacao() {
    return QStringLiteral("select codigobarra,op, (qtde) as vqtde, descricao from contagem");
}

QString SqlLinhasAlimentacao(const BackOffice& tipo) {
    return tipo.sqlLinhasAlimentacao;
}

std::vector<QStringList> LerLinhas(data::DataSet& ds, const QString& sql, const QStringList& campos,
                                   const std::vector<std::pair<QString, fb::Value>>& parametros) {
    // The dataset may still be open from an earlier read, so it is closed before the new statement
    // and parameters are set.
    ds.close();
    ds.setSql(sql);
    for (const auto& [nome, valor] : parametros)
        ds.setParam(nome, valor);
    ds.open();
    ds.fetchAll();
    // Column positions are looked up once, after open, so the loop reads cells by index in the
    // order of `campos`.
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
