/*
 * Writes counted rows into CONTAGEM through TBContagem under IBTransaction3, and reloads TQPesq
 * either for one barcode or with the full count list. Each function closes and clears its dataset
 * before setting new SQL, so a dataset left open by an earlier call takes the new query.
 */
#include "counting/Contagem.h"

#include "data/RollbackGuard.h"
#include "data/TravunoData.h"

void GravarContagem(data::TravunoData& db, const QString& codigobarra, const QString& op,
                    Quantidade qtde, const QString& desc,
                    const std::function<void(qint64 nreg)>& tambem) {
    data::DataSet& t = db.TBContagem;
    data::RollbackGuard unidade(db.IBTransaction3); // the next entry starts clean
    t.close();
    t.clearSql();
    QString sql = QStringLiteral("insert into CONTAGEM(CODIGOBARRA,OP,QTDE,DESCRICAO)values "
                                 "(:codigobarra,:op, :qtde, :DESCRICAO)");
    // Appended only when a callback wants the new row's NREG, which is read back through
    // returnedField.
    if (tambem)
        sql += QStringLiteral(" returning NREG");
    t.setSql(sql);
    t.setParam(QStringLiteral("codigobarra"), codigobarra);
    t.setParam(QStringLiteral("op"), op);
    t.setParam(QStringLiteral("qtde"), qtde);
    t.setParam(QStringLiteral("DESCRICAO"), desc.left(55));
    t.execSQL();
    if (tambem)
        tambem(t.returnedField(QStringLiteral("NREG")).asInteger());
    try {
        unidade.commit();
    } catch (const data::ConnectionLost& e) {
        throw GravacaoNaoConfirmada(e);
    }
}

void ListarCodigo(data::TravunoData& db, const QString& chave) {
    db.TQPesq.close();
    db.TQPesq.clearSql();
    // The code is bound as a parameter, so it needs no quoting.
    db.TQPesq.setSql(QStringLiteral("select * from CONTAGEM where CODIGOBARRA = :codigobarra"));
    db.TQPesq.setParam(QStringLiteral("codigobarra"), chave);
    db.TQPesq.open();
}

void ListarTudo(data::TravunoData& db) {
    db.TQPesq.close();
    db.TQPesq.clearSql();
    db.TQPesq.setSql(data::TravunoData::kCountListSql);
    db.TQPesq.open();
}
