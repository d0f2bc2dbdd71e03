#pragma once
// Databases for the feed benchmarks: back offices of numbered products and terminals' counts.

#include "consolidation/UnregisteredFile.h"
#include "data/DatabaseCreator.h"
#include "data/fb/Attachment.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "util/cps.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <vector>

namespace feeddata {

inline fb::ConnectParams credentials() {
    return {QStringLiteral("SYSDBA"),
            qEnvironmentVariable("TRAVUNO_DB_PASSWORD", QStringLiteral("bovinetra")),
            QStringLiteral("UTF8")};
}

inline QString newDb(data::DatabaseKind kind, const QString& tag) {
    static int n = 0;
    QString name = QStringLiteral("%1:%2/benchfeed_%3_%4_%5.fdb")
                       .arg(qEnvironmentVariable("TRAVUNO_TEST_SERVER", "127.0.0.1/3050"),
                            qEnvironmentVariable("TRAVUNO_TEST_DIR", "/tmp"), tag)
                       .arg(QDateTime::currentMSecsSinceEpoch())
                       .arg(n++);
    data::createDatabase(name, kind, false, credentials());
    return name;
}

inline void run(const QString& db, const QString& sql) {
    fb::Attachment att = fb::Attachment::attach(db, credentials());
    fb::Transaction tr = fb::Transaction::start(att);
    fb::Statement::prepare(att, tr, sql).execute(tr);
    tr.commit();
    att.detach();
}

inline void drop(const QString& db) {
    fb::Attachment::attach(db, credentials()).dropDatabase();
}

// A back office of `products` products; product i has the barcode 789 followed by i in ten
// digits.
inline QString backOffice(data::DatabaseKind kind, int products) {
    const bool drav = kind == data::DatabaseKind::Drav;
    QString bo = newDb(kind, drav ? QStringLiteral("BO") : QStringLiteral("ZQ"));
    const QString codigo = QStringLiteral("'789' || lpad(:i, 10, '0')");
    run(bo, QStringLiteral("execute block as declare i int = 1; begin while (i <= %1) do begin "
                           "%2 i = i + 1; end end")
                .arg(products)
                .arg(drav ? QStringLiteral("insert into PRODUTO (CODIGO, DESCRICAO) values (:i, "
                                           "'PRODUTO ' || :i); insert into BARRA (CODBARRA, "
                                           "CODPRO) values (%1, :i);")
                                .arg(codigo)
                          : QStringLiteral("insert into PRODUTOS (GRUPO_PROD, COD_PROD, "
                                           "COD_EMPRESA, DESCR_PROD) values (1, :i, 1, 'PRODUTO "
                                           "' || :i); insert into COD_BARRA (COD_BARRA, COD_PROD) "
                                           "values (%1, :i);")
                                .arg(codigo)));
    return bo;
}

// Terminal t's count: row k counts the (k mod distinct)-th barcode of this terminal's share of
// the products; one barcode in 50 is unknown to the back office, one row in 25 is a "-".
inline QString terminal(int t, int rows, int distinct, int products) {
    QString db = newDb(data::DatabaseKind::Count, QStringLiteral("T"));
    run(db,
        QStringLiteral(
            "execute block as declare k int = 0; declare d int; begin while (k < %1) do "
            "begin d = mod(k, %2) + %3; insert into CONTAGEM (CODIGOBARRA, OP, QTDE, "
            "DESCRICAO) values (iif(mod(:d, 50) = 0, '999', '789') || lpad(mod(:d, %4) + 1, "
            "10, '0'), iif(mod(:k, 25) = 0, '-', '+'), iif(mod(:k, 7) = 0, 1.5, 1), 'PRODUTO'); "
            "k = k + 1; end end")
            .arg(rows)
            .arg(distinct)
            .arg(t * 4001)
            .arg(products));
    return db;
}

// The feed's work straight through the wrapper, with statements prepared once and one
// transaction per terminal: its floor. Returns ms.
inline double floorFeed(const QString& bo, const std::vector<QString>& terminais, bool drav) {
    QElapsedTimer t;
    t.start();
    if (drav)
        ApagarArquivoTXT();
    fb::Attachment back = fb::Attachment::attach(bo, credentials());
    fb::Transaction prep = fb::Transaction::start(back);
    fb::Statement lookup = fb::Statement::prepare(
        back, prep,
        drav ? QStringLiteral("select codpro,codbarra from barra where codbarra = ?")
             : QStringLiteral("select * from cod_barra where cod_barra = ?"));
    const char* upd = drav ? "update produto set Est1= (coalesce(Est1,0) %1 ?)  where codigo = ?"
                           : "update produtos set Est_F= (coalesce(Est_F,0) %1 ?)  where "
                             "cod_prod = ?";
    fb::Statement mais = fb::Statement::prepare(back, prep, QString::fromLatin1(upd).arg('+'));
    fb::Statement menos = fb::Statement::prepare(back, prep, QString::fromLatin1(upd).arg('-'));
    prep.commit();
    const int produto = drav ? 0 : 1;
    for (const QString& term : terminais) {
        fb::Attachment cnt = fb::Attachment::attach(term, credentials());
        fb::Transaction ct = fb::Transaction::start(cnt);
        struct Row {
            QString codigo, op, qtde;
        };
        std::vector<Row> rows;
        {
            fb::Statement sel = fb::Statement::prepare(
                cnt, ct,
                drav ? QStringLiteral("select codigobarra,op, sum(qtde) as vqtde from contagem "
                                      "group by codigobarra,op")
                     : QStringLiteral("select codigobarra,op, (qtde) as vqtde from contagem"));
            fb::ResultSet rs = sel.openCursor(ct);
            while (rs.fetchNext())
                rows.push_back({rs.row()[0].text, rs.row()[1].text, rs.row()[2].text});
        }
        fb::Transaction tr = fb::Transaction::start(back);
        for (const Row& r : rows) {
            const QString codigo = drav || r.codigo.size() < 13 ? ChaveTreze(r.codigo) : r.codigo;
            fb::ResultSet rs = lookup.openCursor(tr, {codigo});
            QString prod = rs.fetchNext() ? rs.row()[size_t(produto)].text.trimmed() : QString();
            rs.close();
            if (prod.isEmpty()) {
                GerarArquivoTXT(codigo + QStringLiteral("  ") + r.op + QStringLiteral("  ") +
                                r.qtde);
                continue;
            }
            (r.op.trimmed() == QLatin1String("+") ? mais : menos)
                .execute(tr, {TrocaTexto(r.qtde, QStringLiteral(","), QStringLiteral(".")), prod});
        }
        tr.commit();
        ct.commit();
        cnt.detach();
    }
    back.detach();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace feeddata
