// "Conferir Estoque" on a real server: the preview of 10 terminals of 5,000 count rows (about
// 2,000 distinct barcodes each, a few unregistered, some "-" rows) against back offices of 50,000
// products, both kinds, set against its floor: the same rows read and the same lookups (barcode,
// then each product's stock once) sent straight through the Firebird wrapper with statements
// prepared once. Nothing is written, so every run reuses the same databases.
// Needs TRAVUNO_TEST_SERVER ("127.0.0.1/PORT") and TRAVUNO_TEST_DIR (a folder the server writes).
#include "FeedData.h"

#include "consolidation/StockPreview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using bench::credentials;
using namespace feeddata;

constexpr int kRodadas = 3;

struct Medida {
    double ms = 0;
    size_t produtos = 0;
    size_t naoAplicadas = 0;
};

Medida previa(FeedStation& s, bool drav) {
    QElapsedTimer t;
    t.start();
    const PreviaAlimentacao p =
        PreverAlimentacao(s.ctx, drav ? BackOffice::Drav() : BackOffice::Zq(),
                          ModuleState::TipoEstoque::EST1, [](int, int, int, int) {});
    return {bench::elapsedMs(t), p.produtos.size(), p.naoAplicadas.size()};
}

// The same reading and lookups straight through the wrapper.
Medida piso(const QString& bo, const std::vector<QString>& terminais, bool drav) {
    QElapsedTimer t;
    t.start();
    fb::Attachment back = fb::Attachment::attach(bo, credentials());
    fb::Transaction tr = fb::Transaction::start(back);
    fb::Statement barra = feeddata::prepareBarcodeLookup(back, tr, drav);
    fb::Statement produto = fb::Statement::prepare(
        back, tr,
        drav ? QStringLiteral("select codigo, descricao, Est1 from produto where codigo = ?")
             : QStringLiteral("select cod_prod, descr_prod, Est_F from produtos where cod_prod "
                              "= ?"));
    const size_t colunaProduto = feeddata::productColumn(drav);
    std::map<QString, std::vector<double>> estoques; // product code -> its rows' stock
    Medida m;
    for (const QString& term : terminais) {
        fb::Attachment cnt = fb::Attachment::attach(term, credentials());
        fb::Transaction ct = fb::Transaction::start(cnt);
        fb::Statement sel = feeddata::prepareCountRows(cnt, ct, drav);
        fb::ResultSet linhas = sel.openCursor(ct, feeddata::allCountRows());
        while (linhas.fetchNext()) {
            const QString cod = linhas.row()[0].text;
            if (cod.trimmed().isEmpty())
                continue;
            const QString codigo = feeddata::lookupKey(cod, drav);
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
            const double q = ParaDecimal(linhas.row()[2].text, QLocale::c());
            for (double& e : it->second)
                e += linhas.row()[1].text.trimmed() == QLatin1String("+") ? q : -q;
        }
        ct.commit();
        cnt.detach();
    }
    tr.rollback();
    back.detach();
    m.ms = bench::elapsedMs(t);
    m.produtos = estoques.size();
    return m;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::TempDrive drive;

    std::vector<QString> terminais;
    for (int t = 0; t < kTerminais; ++t)
        terminais.push_back(feeddata::terminal(t, kLinhas, kDistintos, kProdutos));
    for (bool drav : {true, false}) {
        const QString bo = feeddata::backOffice(
            drav ? data::DatabaseKind::Drav : data::DatabaseKind::Zq, kProdutos);
        FeedStation s(bo, terminais, drav);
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
        bench::drop(bo);
    }
    for (const QString& t : terminais)
        bench::drop(t);
    return 0;
}
