/*
 * Stores counts without descriptions and fills the descriptions in later. GravarSemDescricao
 * creates CONTAGEM_PENDENTE when missing, then inserts the row through GravarContagem and marks
 * its NREG from the callback, so the row and its mark commit together. CompletarDescricoes reads
 * every mark first and commits that read, then looks each code up in the back office and updates
 * and unmarks its row in a commit of its own.
 */
#include "counting/ContagemSemRetaguarda.h"

#include "counting/Contagem.h"
#include "counting/Produto.h"
#include "data/RollbackGuard.h"
#include "data/SingleValue.h"
#include "data/TravunoData.h"
#include "data/fb/FbError.h"
#include "util/Conversao.h"

#include <QPair>
#include <QVector>
#include <ibase.h>

namespace {

const QString kTabela = QStringLiteral("CONTAGEM_PENDENTE");

// Asks the system table rdb$relations whether CONTAGEM_PENDENTE exists; an empty result means
// there is no such table.
bool TemTabela(data::TravunoData& db) {
    const QString achou = data::SingleValue(
        db.TBContagem,
        QStringLiteral("select 1 as ACHOU from rdb$relations where rdb$relation_name = :nome"),
        {{QStringLiteral("nome"), kTabela}});
    db.TBContagem.close();
    return !achou.isEmpty();
}

// Count databases made by older versions lack the table; it is made the first time a row needs
// its mark. Definitions take effect once committed, so it is committed before the row's unit.
void CriarTabelaQuandoFalta(data::TravunoData& db) {
    if (TemTabela(db))
        return;
    data::RollbackGuard unidade(db.IBTransaction3);
    db.TBContagem.close();
    db.TBContagem.setSql(QStringLiteral("CREATE TABLE CONTAGEM_PENDENTE (NREG INTEGER NOT NULL, "
                                        "CONSTRAINT PK_CONTAGEM_PENDENTE PRIMARY KEY (NREG))"));
    db.TBContagem.execSQL();
    unidade.commit();
}

void Executar(data::DataSet& ds, const QString& sql, const data::NamedValues& params) {
    ds.close();
    ds.setSql(sql);
    for (const auto& [nome, valor] : params)
        ds.setParam(nome, valor);
    ds.execSQL();
}

} // namespace

void GravarSemDescricao(data::TravunoData& db, const QString& codigobarra, const QString& op,
                        Quantidade qtde) {
    CriarTabelaQuandoFalta(db);
    // The callback runs inside GravarContagem's unit, so a failed insert of the mark rolls the
    // counted row back too.
    GravarContagem(db, codigobarra, op, qtde, QString(), [&db](qint64 nreg) {
        Executar(db.TBContagem,
                 QStringLiteral("insert into CONTAGEM_PENDENTE (NREG) values (:nreg)"),
                 {{QStringLiteral("nreg"), nreg}});
    });
}

int ContarSemDescricao(data::TravunoData& db) {
    // Asked straight away (one request at start-up): a count database without the table has no
    // marked row.
    QString n;
    try {
        n = data::SingleValue(db.TBContagem,
                              QStringLiteral("select count(*) as N from CONTAGEM_PENDENTE"));
    } catch (const fb::FbError& e) {
        db.TBContagem.close();
        // Only a missing table (isc_dsql_relation_err) counts as zero; any other Firebird error is
        // rethrown once the dataset is closed.
        if (!e.hasCode(isc_dsql_relation_err))
            throw;
        return 0;
    }
    db.TBContagem.close();
    return n.toInt();
}

int CompletarDescricoes(data::TravunoData& db, const QString& caminhoDados,
                        const std::function<bool()>& parar) {
    if (!TemTabela(db))
        return 0;
    QVector<QPair<qint64, QString>> marcadas; // NREG, code ("" when the row is gone)
    {
        data::DataSet& lista = db.TQPesq;
        lista.close();
        lista.setSql(QStringLiteral("select p.NREG, c.CODIGOBARRA from CONTAGEM_PENDENTE p left "
                                    "join CONTAGEM c on c.NREG = p.NREG order by p.NREG"));
        lista.open();
        for (; !lista.eof(); lista.next())
            marcadas.append({lista.fieldByName(QStringLiteral("NREG")).asInteger(),
                             lista.fieldByName(QStringLiteral("CODIGOBARRA")).asString()});
        lista.close();
        // The marks are copied into memory and the read committed before any lookup or write, so
        // each row's later commit stands apart from this read.
        db.Transaction.commit();
    }
    for (const auto& [nreg, codigo] : marcadas) {
        // Checked before each row, so stopping early leaves the remaining rows marked, and the
        // final count includes them.
        if (parar())
            break;
        QString descricao;
        if (!codigo.isEmpty()) {
            try {
                // Trimmed and cut to 55 characters, the length GravarContagem keeps.
                descricao =
                    ProcurarPorCodigo(db, caminhoDados, codigo).descricao.trimmed().left(55);
            } catch (const ConversionError&) {
                // not a code the back office could hold: nothing to look up
            }
            // TQBusca, which the lookup uses, is closed once the lookup returns or a
            // ConversionError has been swallowed.
            db.TQBusca.close();
        }
        data::RollbackGuard unidade(db.IBTransaction3);
        // An empty description writes nothing, so an unknown code keeps its empty one, yet its
        // mark is still deleted below.
        if (!descricao.isEmpty())
            Executar(
                db.TBContagem,
                QStringLiteral("update CONTAGEM set DESCRICAO = :descricao where NREG = :nreg"),
                {{QStringLiteral("descricao"), descricao}, {QStringLiteral("nreg"), nreg}});
        Executar(db.TBContagem, QStringLiteral("delete from CONTAGEM_PENDENTE where NREG = :nreg"),
                 {{QStringLiteral("nreg"), nreg}});
        unidade.commit();
    }
    // Counted afresh from the table, so rows skipped by an early stop are included.
    return ContarSemDescricao(db);
}
