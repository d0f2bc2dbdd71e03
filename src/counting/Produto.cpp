#include "counting/Produto.h"

#include "counting/Entrada.h"
#include "data/SingleValue.h"
#include "data/TravunoData.h"
#include "data/fb/FbError.h"
#include "station/ModuleState.h"
#include "util/cps.h"

#include <ibase.h>

namespace {

// First row's first column of a one-parameter question on TQBusca ("" when there is no row).
QString Perguntar(data::TravunoData& db, const QString& sql, const QString& valor) {
    return data::SingleValue(db.TQBusca, sql, {{QStringLiteral("valor"), valor}});
}

const QString kBarraSql = QStringLiteral("select codpro from barra where codbarra = :valor ");

// Typed text meets a column through a parameter of the column's type, and the server refuses a
// text longer than the column with this error; such a text cannot equal any value of it.
bool MaiorQueAColuna(const fb::FbError& e) {
    return e.hasCode(isc_string_truncation);
}

} // namespace

bool BarraContem(data::TravunoData& db, const QString& chave) {
    try {
        db.TQBusca.close();
        db.TQBusca.setSql(kBarraSql);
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
    QString chave = codigo;
    if (ContemDrav(caminhoDados)) {
        chave = ChaveTreze(codigo);
        const QString codpro = Perguntar(db, kBarraSql, chave);
        if (!codpro.isEmpty()) {
            achado.descricao = Perguntar(
                db, QStringLiteral("select descricao from produto where codigo = :valor "), codpro);
            achado.texto = codpro + QStringLiteral(" - ") + achado.descricao;
        }
    }
    if (ContemZq(caminhoDados)) {
        QString codprod;
        try {
            codprod = Perguntar(
                db, QStringLiteral("select cod_Prod from cod_barra where cod_barra = :valor "),
                chave.trimmed());
        } catch (const fb::FbError& e) {
            if (!MaiorQueAColuna(e))
                throw;
        }
        if (!codprod.isEmpty()) {
            achado.descricao = Perguntar(
                db, QStringLiteral("select DESCR_PROD from produtos where cod_prod = :valor "),
                codprod);
            achado.texto = codprod + QStringLiteral(" - ") + achado.descricao;
        }
    }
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
