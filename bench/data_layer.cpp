// Figures of the data layer on a real server: attach+detach, one count row inserted and
// committed, and re-opening the newest-first list (close, open, first 40 rows) of counts of
// 10, 1,000 and 100,000 rows. Rows come on demand, so opening costs the same whatever the size
// of the count; closing a list with rows left unread waits for the server's read-ahead batch
// (TcpRemoteBufferSize, about a hundred rows), which a list of a few rows never has.
// Needs TRAVUNO_TEST_SERVER ("127.0.0.1/PORT") and TRAVUNO_TEST_DIR (a folder the server writes).
#include "BenchCommon.h"

#include "data/DataSet.h"
#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/Transaction.h"
#include "data/TravunoData.h"
#include "data/fb/Attachment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

using bench::credentials;
using bench::elapsedMs;
using bench::median;

QString newCount(const QString& tag) {
    return bench::newDatabase(
        QStringLiteral("bench_%1_%2.fdb").arg(tag).arg(QDateTime::currentMSecsSinceEpoch()),
        data::DatabaseKind::Count);
}

template <typename F> double medianMs(int runs, F&& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(elapsedMs(timer));
    }
    return median(t);
}

struct ListTimes {
    double open;  // open and read the first screenful
    double close; // close it again with rows left unread
};

ListTimes openList(const QString& db) {
    data::Database d("DB");
    d.setCredentialsProvider(credentials);
    d.setDatabaseName(db);
    data::Transaction t("T", d);
    data::DataSet list("TQPesq", d, t);
    list.setSql(data::TravunoData::kCountListSql);
    d.connect();
    t.start();
    std::vector<double> opens, closes;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        list.open();
        list.fetchMore(40); // what a list on screen shows
        opens.push_back(elapsedMs(timer));
        timer.restart();
        list.close();
        closes.push_back(elapsedMs(timer));
    }
    return {median(opens), median(closes)};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        QString db = newCount("attach");
        double attach = medianMs(21, [&] { fb::Attachment::attach(db, credentials()).detach(); });

        data::Database d("DBTRAVUNO");
        d.setCredentialsProvider(credentials);
        d.setDatabaseName(db);
        data::Transaction t("IBTransaction3", d);
        data::DataSet ins("TBContagem", d, t);
        int n = 0;
        double insert = medianMs(201, [&] {
            ins.close();
            ins.setSql(
                "insert into CONTAGEM(CODIGOBARRA,OP,QTDE,DESCRICAO)values (:codigobarra,:op, "
                ":qtde, :DESCRICAO)");
            ins.setParam("codigobarra", QString::number(7890000000000LL + n++));
            ins.setParam("op", QStringLiteral("+"));
            ins.setParam("qtde", fb::Decimal{15, -1});
            ins.setParam("DESCRICAO", QStringLiteral("FEIJÃO CARIOCA 1KG"));
            ins.execSQL();
            t.commit();
        });

        QString small = newCount("small");
        bench::fillCount(small, 10, 0);
        QString mid = newCount("mid");
        bench::fillCount(mid, 1000, 0);
        QString big = newCount("big");
        bench::fillCount(big, 100000, 0);
        const ListTimes lists[] = {openList(small), openList(mid), openList(big)};
        const char* sizes[] = {"10", "1,000", "100,000"};

        std::printf("attach+detach (median of 21):            %8.3f ms\n", attach);
        std::printf("insert + commit of one count row (201):  %8.3f ms\n", insert);
        std::printf("newest-first list (median of 21)   open+40 rows     close\n");
        for (int i = 0; i < 3; ++i)
            std::printf("  %-7s rows                      %8.3f ms  %8.3f ms\n", sizes[i],
                        lists[i].open, lists[i].close);
        std::printf("ratio open 100,000 / 10 rows:            %8.2f\n",
                    lists[2].open / lists[0].open);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
