#include "counting/Produto.h"

#include "counting/Entrada.h"
#include "data/SingleValue.h"
#include "data/TravunoData.h"
#include "data/fb/FbError.h"
#include "station/BackOffice.h"
#include "util/cps.h"

#include <ibase.h>

namespace {

// First row's first column of a one-parameter question on TQBusca ("" when there is no row).
QString Perguntar(data::TravunoData& db, const QString& sql, const QString& valor) {
    return data::SingleValue(db.TQBusca, sql, {{QStringLiteral("valor"), valor}});
}

// Typed text meets a column through a parameter of the column's type, and the server refuses a
// text longer than the column with this error; such a text cannot equal any value of it.
bool MaiorQueAColuna(const fb::FbError& e) {
    return e.hasCode(isc_string_truncation);
}

} // namespace

bool BarraContem(data::TravunoData& db, const QString& chave) {
    try {
        db.TQBusca.close();
        // The DRAV kind's barcode table, which a ZQ back office lacks.
        db.TQBusca.setSql(BackOffice::Drav().procura.sqlProduto);
        db.TQBusca.setParam(QStringLiteral("valor"), chave);
        return db.TQBusca.firstValue().has_value();
    } catch (const fb::FbError& e) {
        if (e.hasCode(isc_dsql_relation_err))
            return false;
        throw;
    }
}

ProdutoAchado ProcurarPorCodigo(data::TravunoData& db, const QString& caminhoDados,
                                const QString& codigo) {
    ProdutoAchado achado;
    // One kind's lookup; a find replaces what an earlier one found.
    const auto procurar = [&](const BackOffice& tipo, const QString& chave) {
        QString produto;
        try {
            produto = Perguntar(db, tipo.procura.sqlProduto, chave);
        } catch (const fb::FbError& e) {
            if (!MaiorQueAColuna(e))
                throw;
        }
        if (produto.isEmpty())
            return;
        achado.descricao = Perguntar(db, tipo.procura.sqlDescricao, produto);
        achado.texto = produto + QStringLiteral(" - ") + achado.descricao;
    };
    QString chave = codigo;
    if (ProcuraNaDrav(caminhoDados)) {
        chave = ChaveTreze(codigo); // also the code the ZQ lookup then takes
        procurar(BackOffice::Drav(), chave);
    }
    if (ProcuraNaZq(caminhoDados))
        procurar(BackOffice::Zq(), chave.trimmed());
    return achado;
}

void PesquisarPorNome(data::TravunoData& db, const QString& palavra) {
    const QString padrao = palavra.startsWith(QLatin1Char('%'))
                               ? QStringLiteral("%") + palavra + QStringLiteral("%")
                               : palavra + QStringLiteral("%");
    db.TQPesquisa.close();
    db.TQPesquisa.clearSql();
    db.TQPesquisa.setSql(
        QStringLiteral("select p.descricao,p.codigobarra,p.pvenda  from PRODUTO p where "
                       "descricao like :descricao order by descricao"));
    db.TQPesquisa.setParam(QStringLiteral("descricao"), padrao);
    try {
        db.TQPesquisa.open();
    } catch (const fb::FbError& e) {
        if (!MaiorQueAColuna(e))
            throw;
        // A pattern longer than the column, from a word as long as a whole description or
        // longer: listed as finding nothing, the list still open for the grid.
        db.TQPesquisa.setParam(QStringLiteral("descricao"), std::nullopt);
        db.TQPesquisa.open();
    }
}
