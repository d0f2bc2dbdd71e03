// Scan-to-ready latency of the counting page in the station's window on a real server over
// loopback: from the scanner's Enter (turned into Tab by the window's Enter key filter) leaving the
// barcode field to the field being empty and focused again with the new row on top of the list
// and the screen updated.
// The floor is the same work issued straight through the Firebird wrapper, with the count
// database's statements prepared once: the existence test, reconnecting the back office with its
// DRAV set-up, the two lookups, the insert and its commit, and re-reading the rows the list shows.
// Both run with 100 and with 100,000 rows already counted.
//
// Needs TRAVUNO_TEST_SERVER ("127.0.0.1/PORT") and TRAVUNO_TEST_DIR (a folder the server writes).
#include "BenchCommon.h"
#include "BenchWindow.h"

#include "app/UTRAVUNO.h"
#include "data/DataSet.h"
#include "data/DatabaseCreator.h"
#include "data/TravunoData.h"
#include "data/fb/Attachment.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "platform/Settings.h"
#include "station/MessageBoxes.h"
#include "ui/DataSetModel.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

constexpr int kScans = 1000;

// Codes BARRA holds in the demo back office: the main road of a count.
const char* const kCodes[] = {"7891000100103", "7896025117105", "7891543012031", "7894336021012",
                              "7898701234564", "7893000012349", "7896412003301", "7895097001558"};

using bench::credentials;

QString newDatabase(data::DatabaseKind kind, const QString& file, bool demo) {
    return bench::newDatabase(
        QStringLiteral("scan_%1_%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(file), kind,
        demo);
}

struct Figures {
    double median = 0;
    double p99 = 0;
};

Figures figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

using bench::sendKey;

// The station's window on the configured databases after its start-up, the counting page
// shown, the focus in the barcode field.
class PageStation {
public:
    PageStation() : window_(std::make_unique<TFrTravuno>(&boxes_)) {
        window_->FormShow();
        window_->setWindowState(Qt::WindowNoState);
        window_->resize(1256, 687);
        window_->show();
        QApplication::setActiveWindow(window_.get());
        codigo_ = bench::control<QLineEdit>(*window_, "EDCodigoBarra");
        lista_ = bench::control<QTableView>(*window_, "DBGrid1");
        codigo_->setFocus();
        QCoreApplication::processEvents();
        if (QApplication::focusWidget() != codigo_)
            throw std::runtime_error("the barcode field has no focus");
    }

    // Types the code and Enter; returns the time from Enter to the handler's end and to ready.
    std::pair<double, double> scan(const QString& code) {
        for (QChar ch : code)
            sendKey(Qt::Key_0 + ch.digitValue(), ch);
        QElapsedTimer t;
        t.start();
        sendKey(Qt::Key_Return, QStringLiteral("\r"));
        const double handler = bench::elapsedMs(t);
        QCoreApplication::processEvents();
        const double ready = bench::elapsedMs(t);
        if (QApplication::focusWidget() != codigo_ || !codigo_->text().isEmpty() ||
            lista_->model()->index(0, 0).data().toString() != code)
            throw std::runtime_error("scan not recorded: " + code.toStdString());
        return {handler, ready};
    }

    int rowsRead() const { return window_->data().TQPesq.fetchedCount(); }
    int rowsShown() const {
        return lista_->viewport()->height() / lista_->verticalHeader()->defaultSectionSize() + 1;
    }

private:
    bench::NoBoxes boxes_;
    std::unique_ptr<TFrTravuno> window_;
    QLineEdit* codigo_ = nullptr; // the barcode field
    QTableView* lista_ = nullptr; // the counted rows
};

// The same road straight through the wrapper, on a count database of its own.
class Floor {
public:
    Floor(const QString& count, int rowsShown)
        : rowsShown_(rowsShown), count_(fb::Attachment::attach(count, credentials())),
          back_(
              fb::Attachment::attach(ConfigValue(QStringLiteral("Caminho_Dados")), credentials())) {
        fb::Transaction tr = fb::Transaction::start(count_);
        insert_ = fb::Statement::prepare(count_, tr,
                                         QStringLiteral("insert into CONTAGEM(CODIGOBARRA,OP,QTDE,"
                                                        "DESCRICAO)values (?, ?, ?, ?)"));
        list_ = fb::Statement::prepare(count_, tr, data::TravunoData::kCountListSql);
        tr.commit();
        listTr_ = fb::Transaction::start(count_);
    }
    ~Floor() {
        try {
            for (fb::Transaction* tr : {&t1_, &t2_, &t4_, &listTr_})
                tr->commit();
            back_.detach();
            count_.detach();
        } catch (...) {
            // the figures are out already
        }
    }

    double scan(const QString& code) {
        const QString barra = QStringLiteral("select codpro from barra where codbarra = ? ");
        QElapsedTimer t;
        t.start();
        if (!t4_.isActive())
            t4_ = fb::Transaction::start(back_);
        first(back_, t4_, barra, {code});
        // Reconnect the back office, re-read the configuration, DRAV set-up.
        for (fb::Transaction* tr : {&t1_, &t2_, &t4_})
            tr->commit();
        back_.detach();
        listTr_.rollback();
        const QString dados = ConfigValue(QStringLiteral("Caminho_Dados"));
        ConfigValue(QStringLiteral("Caminho_Travuno"));
        back_ = fb::Attachment::attach(dados, credentials());
        t1_ = fb::Transaction::start(back_);
        t4_ = fb::Transaction::start(back_);
        first(back_, t4_, QStringLiteral("select nome from Empresa"));
        const QString maior =
            first(back_, t4_, QStringLiteral("Select max(NREG) as vcodigo from temp"));
        if (maior.toLongLong() > 0)
            fb::Statement::prepare(back_, t1_,
                                   QStringLiteral("SET GENERATOR TEMP_NREG_GEN TO %1").arg(maior))
                .execute(t1_);
        t1_.commit();
        t2_ = fb::Transaction::start(back_);
        first(back_, t2_, QStringLiteral("select * from temp where origem = 'travuno'"));
        // The lookups.
        const QString codpro = first(back_, t4_, barra, {code});
        const QString desc =
            first(back_, t4_, QStringLiteral("select descricao from produto where codigo = ? "),
                  {codpro});
        // Record, re-read what the list shows.
        fb::Transaction insertTr = fb::Transaction::start(count_);
        insert_.execute(insertTr, {code, QStringLiteral("+"), QStringLiteral("1"), desc.left(55)});
        insertTr.commit();
        listTr_ = fb::Transaction::start(count_);
        fb::ResultSet rs = list_.openCursor(listTr_);
        for (int r = 0; r < rowsShown_ && rs.fetchNext(); ++r) {
        }
        rs.close();
        return bench::elapsedMs(t);
    }

private:
    static QString first(const fb::Attachment& att, const fb::Transaction& tr, const QString& sql,
                         const fb::Params& params = {}) {
        fb::Statement s = fb::Statement::prepare(att, tr, sql);
        fb::ResultSet rs = s.openCursor(tr, params);
        QString v = rs.fetchNext() ? rs.row()[0].text : QString();
        rs.close();
        return v;
    }

    int rowsShown_;
    fb::Attachment count_;
    fb::Attachment back_;
    fb::Statement insert_;
    fb::Statement list_;
    fb::Transaction t1_, t2_, t4_, listTr_;
};

} // namespace

int main(int argc, char** argv) {
    return bench::runWithWindow(argc, argv, [](const QString& drivePath) {
        // "DRAV." in the name: the DRAV set-up runs on every reconnection, as on a DRAV station.
        const QString backOffice =
            newDatabase(data::DatabaseKind::Drav, QStringLiteral("DRAV.fdb"), true);
        std::printf("scan-to-ready latency, %d scans of codes held by BARRA (ms)\n", kScans);
        std::printf("%-9s %9s %9s %9s %9s %9s %7s %7s %10s\n", "counted", "ready med", "ready p99",
                    "handler", "floor med", "floor p99", "ratio", "ratio99", "rows read/shown");
        for (int rows : {100, 100000}) {
            const QString pageCount = newDatabase(data::DatabaseKind::Count,
                                                  QStringLiteral("page%1.fdb").arg(rows), false);
            const QString floorCount = newDatabase(data::DatabaseKind::Count,
                                                   QStringLiteral("floor%1.fdb").arg(rows), false);
            bench::fillCount(pageCount, rows, 7890000000000);
            bench::fillCount(floorCount, rows, 7890000000000);
            bench::writeConf(drivePath, backOffice, pageCount);
            PageStation page;
            Floor floor(floorCount, page.rowsShown());
            // Scan by scan in turns, so that both meet the same load of the machine; the first
            // scans warm the server's caches.
            std::vector<double> handler, ready, direct;
            for (int i = 0; i < kScans + 20; ++i) {
                const QString code = QLatin1String(kCodes[size_t(i) % std::size(kCodes)]);
                const auto [h, r] = page.scan(code);
                const double f = floor.scan(code);
                if (i < 20)
                    continue;
                handler.push_back(h);
                ready.push_back(r);
                direct.push_back(f);
            }
            const Figures p = figures(ready), h = figures(handler), f = figures(direct);
            std::printf("%-9d %9.2f %9.2f %9.2f %9.2f %9.2f %7.2f %7.2f %5d/%-4d\n", rows, p.median,
                        p.p99, h.median, f.median, f.p99, p.median / f.median, p.p99 / f.p99,
                        page.rowsRead(), page.rowsShown());
        }
    });
}
