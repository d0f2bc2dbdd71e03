// "Conferir Estoque" on a real server: the preview of 10 terminals of 5,000 count rows (about
// 2,000 distinct barcodes each, a few unregistered, some "-" rows) against back offices of 50,000
// products, both kinds, set against its floor: the same rows read and the same lookups (barcode,
// then each product's stock once) sent straight through the Firebird wrapper with statements
// prepared once. Nothing is written, so every run reuses the same databases.
// Needs TRAVUNO_TEST_SERVER ("127.0.0.1/PORT") and TRAVUNO_TEST_DIR (a folder the server writes).
#include "FeedData.h"

#include "consolidation/StockPreview.h"
#include "consolidation/TerminalRegistry.h"
#include "data/TravunoData.h"
#include "platform/Alarm.h"
#include "station/MessageBoxes.h"
#include "station/Station.h"
#include "station/StationContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using feeddata::credentials;

constexpr int kTerminais = 10;
constexpr int kLinhas = 5000;
constexpr int kDistintos = 2000;
constexpr int kProdutos = 50000;
constexpr int kRodadas = 3;

class Boxes : public MessageBoxes {
public:
    void error(const QString& t) override { std::fprintf(stderr, "error: %s\n", qPrintable(t)); }
    bool question(const QString&) override { return true; }
    void message(const QString&) override {}
    void generalError(const QString& t) override {
        std::fprintf(stderr, "general: %s\n", qPrintable(t));
    }
};

struct Station {
    Station(const QString& bo, const std::vector<QString>& terminais, bool drav) {
        db.DB_DAT.setDatabaseName(bo);
        state.vCaminhoDados = bo;
        feeddata::run(bo, drav ? QStringLiteral("delete from TEMP")
                               : QStringLiteral("delete from TRAVUNO_TERMINAL"));
        for (const QString& t : terminais) {
            if (drav)
                AdicionarTerminalDrav(db, QStringLiteral("T"), t, QString());
            else
                AdicionarTerminalZq(db, QStringLiteral("T"), t, QString());
        }
    }
    data::TravunoData db;
    ModuleState state;
    Boxes boxes;
    Alarm alarm;
    station::Station station{db, state, boxes};
    StationContext ctx{db, state, boxes, alarm, station, [] { QCoreApplication::processEvents(); }};
};

struct Medida {
    double ms = 0;
    size_t produtos = 0;
    size_t naoAplicadas = 0;
};

Medida previa(Station& s, bool drav) {
    QElapsedTimer t;
    t.start();
    const PreviaAlimentacao p =
        PreverAlimentacao(s.ctx, drav ? TipoRegistro::Drav : TipoRegistro::Zq,
                          ModuleState::TipoEstoque::EST1, [](int, int, int, int) {});
    return {double(t.nsecsElapsed()) / 1e6, p.produtos.size(), p.naoAplicadas.size()};
}

// The same reading and lookups straight through the wrapper.
Medida piso(const QString& bo, const std::vector<QString>& terminais, bool drav) {
    QElapsedTimer t;
    t.start();
    fb::Attachment back = fb::Attachment::attach(bo, credentials());
    fb::Transaction tr = fb::Transaction::start(back);
    fb::Statement barra = fb::Statement::prepare(
        back, tr,
        drav ? QStringLiteral("select codpro,codbarra from barra where codbarra = ?")
             : QStringLiteral("select * from cod_barra where cod_barra = ?"));
    fb::Statement produto = fb::Statement::prepare(
        back, tr,
        drav ? QStringLiteral("select codigo, descricao, Est1 from produto where codigo = ?")
             : QStringLiteral("select cod_prod, descr_prod, Est_F from produtos where cod_prod "
                              "= ?"));
    const size_t colunaProduto = drav ? 0 : 1;
    std::map<QString, std::vector<double>> estoques; // product code -> its rows' stock
    Medida m;
    for (const QString& term : terminais) {
        fb::Attachment cnt = fb::Attachment::attach(term, credentials());
        fb::Transaction ct = fb::Transaction::start(cnt);
        fb::Statement sel = fb::Statement::prepare(
            cnt, ct,
            drav ? QStringLiteral("select codigobarra,op, sum(qtde) as vqtde from contagem group "
                                  "by codigobarra,op")
                 : QStringLiteral("select codigobarra,op, (qtde) as vqtde from contagem"));
        fb::ResultSet linhas = sel.openCursor(ct);
        while (linhas.fetchNext()) {
            const QString cod = linhas.row()[0].text;
            if (cod.trimmed().isEmpty())
                continue;
            const QString codigo = drav || cod.size() < 13 ? ChaveTreze(cod) : cod;
            fb::ResultSet rs = barra.openCursor(tr, {codigo});
            const QString prod =
                rs.fetchNext() ? rs.row()[colunaProduto].text.trimmed() : QString();
            rs.close();
            if (prod.isEmpty()) {
                ++m.naoAplicadas;
                continue;
            }
            auto it = estoques.find(prod);
            if (it == estoques.end()) {
                std::vector<double> e;
                fb::ResultSet ps = produto.openCursor(tr, {prod});
                while (ps.fetchNext())
                    e.push_back(ps.row()[2].native.toDouble());
                it = estoques.emplace(prod, std::move(e)).first;
            }
            const double q =
                TrocaTexto(linhas.row()[2].text, QStringLiteral(","), QStringLiteral("."))
                    .toDouble();
            for (double& e : it->second)
                e += linhas.row()[1].text.trimmed() == QLatin1String("+") ? q : -q;
        }
        ct.commit();
        cnt.detach();
    }
    tr.rollback();
    back.detach();
    m.ms = double(t.nsecsElapsed()) / 1e6;
    m.produtos = estoques.size();
    return m;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir drive;
    qputenv("TRAVUNO_DRIVE_C", drive.path().toLocal8Bit());
    QDir().mkpath(drive.path() + QStringLiteral("/Travuno"));

    std::vector<QString> terminais;
    for (int t = 0; t < kTerminais; ++t)
        terminais.push_back(feeddata::terminal(t, kLinhas, kDistintos, kProdutos));
    for (bool drav : {true, false}) {
        const QString bo = feeddata::backOffice(
            drav ? data::DatabaseKind::Drav : data::DatabaseKind::Zq, kProdutos);
        Station s(bo, terminais, drav);
        Medida p, f;
        p.ms = f.ms = 1e300;
        for (int r = 0; r < kRodadas; ++r) {
            const Medida fr = piso(bo, terminais, drav);
            const Medida pr = previa(s, drav);
            if (fr.ms < f.ms)
                f = fr;
            if (pr.ms < p.ms)
                p = pr;
        }
        std::printf("%s preview, %d x %d rows against %d products: %.0f ms (%zu products, %zu "
                    "rows not applied); floor %.0f ms (%zu products); ratio %.2f\n",
                    drav ? "DRAV" : "ZQ", kTerminais, kLinhas, kProdutos, p.ms, p.produtos,
                    p.naoAplicadas, f.ms, f.produtos, p.ms / f.ms);
        std::fflush(stdout);
        s.db.DB_DAT.disconnect();
        s.db.DBTRAVUNO.disconnect();
        feeddata::drop(bo);
    }
    for (const QString& t : terminais)
        feeddata::drop(t);
    return 0;
}
