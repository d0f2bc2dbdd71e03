#pragma once
// What the feed benchmarks share: back offices of numbered products, terminals' counts, a
// station set up to feed them, and the feed's work sent straight through the wrapper.

#include "BenchCommon.h"

#include "consolidation/ConsolidationOutput.h"
#include "consolidation/FeedDecision.h"
#include "consolidation/LinhasTerminal.h"
#include "consolidation/StockFeed.h"
#include "consolidation/TerminalRegistry.h"
#include "consolidation/UnregisteredFile.h"
#include "data/DatabaseCreator.h"
#include "data/NamedParams.h"
#include "data/TravunoData.h"
#include "data/fb/Attachment.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "platform/Alarm.h"
#include "station/MessageBoxes.h"
#include "station/Station.h"
#include "station/StationContext.h"
#include "util/Conversao.h"
#include "util/cps.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <vector>

namespace feeddata {

// The store `feed` and `preview` measure, and the small store of `feed_large`: 10 terminals of
// 5,000 count rows (2,000 distinct barcodes each) into 50,000 products.
constexpr int kTerminais = 10;
constexpr int kLinhas = 5000;
constexpr int kDistintos = 2000;
constexpr int kProdutos = 50000;

inline QString newDb(data::DatabaseKind kind, const QString& tag) {
    static int n = 0;
    return bench::newDatabase(QStringLiteral("benchfeed_%1_%2_%3.fdb")
                                  .arg(tag)
                                  .arg(QDateTime::currentMSecsSinceEpoch())
                                  .arg(n++),
                              kind);
}

// A back office of `products` products; product i has the barcode 789 followed by i in ten
// digits.
inline QString backOffice(data::DatabaseKind kind, int products) {
    const bool drav = kind == data::DatabaseKind::Drav;
    QString bo = newDb(kind, drav ? QStringLiteral("BO") : QStringLiteral("ZQ"));
    const QString codigo = QStringLiteral("'789' || lpad(:i, 10, '0')");
    bench::execute(
        bo, QStringLiteral("execute block as declare i int = 1; begin while (i <= %1) do begin "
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
    bench::execute(
        db, QStringLiteral(
                "execute block as declare k int = 0; declare d int; begin while (k < %1) do "
                "begin d = mod(k, %2) + %3; insert into CONTAGEM (CODIGOBARRA, OP, QTDE, "
                "DESCRICAO) values (iif(mod(:d, 50) = 0, '999', '789') || lpad(mod(:d, %4) + 1, "
                "10, '0'), iif(mod(:k, 25) = 0, '-', '+'), iif(mod(:k, 7) = 0, 1.5, 1), "
                "'PRODUTO'); k = k + 1; end end")
                .arg(rows)
                .arg(distinct)
                .arg(t * 4001)
                .arg(products));
    return db;
}

// Answers yes to every question, so that a feed runs through. Errors go to stderr as they come,
// or, when `quiet`, are kept in `last` with the messages: how the run ended.
class YesBoxes : public MessageBoxes {
public:
    explicit YesBoxes(bool quiet = false) : quiet_(quiet) {}
    void error(const QString& t) override { failed("error", t); }
    bool question(const QString&) override { return true; }
    // feeds every row each time, as the measured runs repeat the same count
    int choose(const QString&, const QStringList&) override { return 1; }
    void message(const QString& t) override { last = t; }
    void generalError(const QString& t) override { failed("general", t); }
    QString last;

private:
    void failed(const char* kind, const QString& t) {
        if (quiet_)
            last = t;
        else
            std::fprintf(stderr, "%s: %s\n", kind, qPrintable(t));
    }
    bool quiet_;
};

// Counts the lines the station would list.
class CountingOutput : public ConsolidationOutput {
public:
    void limparLista() override { linhas = 0; }
    void adicionarLinha(const QString&) override { ++linhas; }
    void progresso(int, int, int, int) override {}
    int linhas = 0;
};

// A station on back office `bo` whose terminal registry holds exactly `terminais`; the DRAV feed
// changes EST1.
struct FeedStation {
    FeedStation(const QString& bo, const std::vector<QString>& terminais, bool drav,
                bool quietBoxes = false)
        : drav(drav), boxes(quietBoxes) {
        db.DB_DAT.setDatabaseName(bo);
        state.vCaminhoDados = bo;
        state.vTipoEstoque = ModuleState::TipoEstoque::EST1;
        bench::execute(bo, drav ? QStringLiteral("delete from TEMP")
                                : QStringLiteral("delete from TRAVUNO_TERMINAL"));
        for (const QString& t : terminais) {
            if (drav)
                AdicionarTerminalDrav(db, QStringLiteral("T"), t, QString());
            else
                AdicionarTerminalZq(db, QStringLiteral("T"), t, QString());
        }
    }
    bool drav;
    data::TravunoData db;
    ModuleState state;
    YesBoxes boxes;
    Alarm alarm;
    station::Station station{db, state, boxes};
    StationContext ctx{db, state, boxes, alarm, station, [] { QCoreApplication::processEvents(); }};
};

// One feed of every registered terminal. Returns ms.
inline double timedFeed(FeedStation& s) {
    CountingOutput out;
    QElapsedTimer t;
    t.start();
    if (s.drav)
        CanectarTerminal_DRAV(s.ctx, out);
    else
        CanectarTerminal_ZQ(s.ctx, out);
    return bench::elapsedMs(t);
}

// The back office's barcode lookup as the feed makes it; the product is in productColumn().
inline fb::Statement prepareBarcodeLookup(const fb::Attachment& back, const fb::Transaction& tr,
                                          bool drav) {
    return fb::Statement::prepare(
        back, tr,
        drav ? QStringLiteral("select codpro,codbarra from barra where codbarra = ?")
             : QStringLiteral("select * from cod_barra where cod_barra = ?"));
}

inline size_t productColumn(bool drav) {
    return drav ? 0 : 1;
}

inline const BackOffice& kind(bool drav) {
    return drav ? BackOffice::Drav() : BackOffice::Zq();
}

// A terminal's rows as the feed reads them, by the feed's own statement (open it with
// allCountRows()).
inline fb::Statement prepareCountRows(const fb::Attachment& cnt, const fb::Transaction& tr,
                                      bool drav) {
    return fb::Statement::prepare(cnt, tr,
                                  data::parseNamedParams(SqlLinhasAlimentacao(kind(drav))).sql);
}

// Its range: every row, as a count fed for the first time.
inline fb::Params allCountRows() {
    return {QStringLiteral("0"), QStringLiteral("2147483647")};
}

// The barcode the back office is searched by, normalised as the feed does.
inline QString lookupKey(const QString& codigo, bool drav) {
    return NormalizarCodigo(kind(drav), codigo);
}

// The feed's work straight through the wrapper, with statements prepared once and one
// transaction per terminal: its floor. Returns ms.
inline double floorFeed(const QString& bo, const std::vector<QString>& terminais, bool drav) {
    QElapsedTimer t;
    t.start();
    if (drav)
        ApagarArquivoTXT();
    fb::Attachment back = fb::Attachment::attach(bo, bench::credentials());
    fb::Transaction prep = fb::Transaction::start(back);
    fb::Statement lookup = prepareBarcodeLookup(back, prep, drav);
    const char* upd = drav ? "update produto set Est1= (coalesce(Est1,0) %1 ?)  where codigo = ?"
                           : "update produtos set Est_F= (coalesce(Est_F,0) %1 ?)  where "
                             "cod_prod = ?";
    fb::Statement mais = fb::Statement::prepare(back, prep, QString::fromLatin1(upd).arg('+'));
    fb::Statement menos = fb::Statement::prepare(back, prep, QString::fromLatin1(upd).arg('-'));
    prep.commit();
    const size_t produto = productColumn(drav);
    for (const QString& term : terminais) {
        fb::Attachment cnt = fb::Attachment::attach(term, bench::credentials());
        fb::Transaction ct = fb::Transaction::start(cnt);
        struct Row {
            QString codigo, op, qtde;
        };
        std::vector<Row> rows;
        {
            fb::Statement sel = prepareCountRows(cnt, ct, drav);
            fb::ResultSet rs = sel.openCursor(ct, allCountRows());
            while (rs.fetchNext())
                rows.push_back({rs.row()[0].text, rs.row()[1].text, rs.row()[2].text});
        }
        fb::Transaction tr = fb::Transaction::start(back);
        for (const Row& r : rows) {
            const QString codigo = lookupKey(r.codigo, drav);
            fb::ResultSet rs = lookup.openCursor(tr, {codigo});
            QString prod = rs.fetchNext() ? rs.row()[produto].text.trimmed() : QString();
            rs.close();
            if (prod.isEmpty()) {
                GerarArquivoTXT(codigo + QStringLiteral("  ") + r.op + QStringLiteral("  ") +
                                r.qtde);
                continue;
            }
            (r.op.trimmed() == QLatin1String("+") ? mais : menos)
                .execute(tr, {ParaQuantidade(r.qtde, QLocale::c()), prod});
        }
        tr.commit();
        ct.commit();
        cnt.detach();
    }
    back.detach();
    return bench::elapsedMs(t);
}

} // namespace feeddata
