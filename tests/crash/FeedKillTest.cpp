// A station killed (SIGKILL) just after each round trip of a stock feed of two terminals: each
// terminal is fed whole or not at all, and the feed run again from a new station with its default
// choice leaves the stock and the feed records as one clean feed does. (Each point starts from the
// stock and the feed record as they were before any feed, so every killed run is a first feed.)
#include "CrashSupport.h"
#include "support/StationFixture.h"
#include "support/TestDb.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

// Codes of the demo back office, three per terminal, and one nobody registered.
const QStringList kT1{"7891000100103|+|5", "7896025117105|+|2.5", "7891543012031|-|1"};
const QStringList kT2{"7894336021012|+|7", "7898701234564|-|3", "7893000012349|+|1",
                      "9999999999994|+|4"};
const QString kStocks =
    QStringLiteral("select CODIGO, cast(EST1 as varchar(30)), "
                   "cast(ESTMEDIO as varchar(30)) from PRODUTO order by CODIGO");

class FeedKill : public StationFixture {
protected:
    // The demo back office, two registered terminals; everything through one proxy.
    void prepare() {
        createDatabases();
        proxy = crash::proxyToTestServer();
        writeConfig({{QStringLiteral("Caminho_Dados"), crash::throughProxy(backOffice, *proxy)},
                     {QStringLiteral("Caminho_Travuno"), crash::throughProxy(countDb, *proxy)}});
        int nreg = 900;
        for (const QStringList* rows : {&kT1, &kT2}) {
            const QString t = testdb::create(data::DatabaseKind::Count, false, QStringLiteral("T"));
            QStringList codes;
            for (const QString& r : *rows) {
                const QStringList f = r.split(QLatin1Char('|'));
                testdb::exec(t, QStringLiteral("insert into CONTAGEM (CODIGOBARRA, OP, QTDE) "
                                               "values ('%1', '%2', %3)")
                                    .arg(f[0], f[1], f[2]));
                codes << QStringLiteral("'%1'").arg(f[0]);
            }
            const QString name = QStringLiteral("T%1").arg(nreg - 899);
            testdb::exec(backOffice,
                         QStringLiteral("insert into TEMP (NREG, CAMPO2, CAMPO7, ORIGEM) values "
                                        "(%1, '%2', '%3', 'travuno')")
                             .arg(nreg++)
                             .arg(name, crash::throughProxy(t, *proxy)));
            terminals << qMakePair(
                name, testdb::rows(backOffice, QStringLiteral("select distinct CODPRO from "
                                                              "BARRA where CODBARRA in (%1)")
                                                   .arg(codes.join(QLatin1Char(','))))
                          .join(QLatin1Char(',')));
        }
        initial = stocks();
    }
    // Stock columns per product code.
    QMap<QString, QString> stocks() const {
        QMap<QString, QString> out;
        for (const QString& r : testdb::rows(backOffice, kStocks))
            out[r.section(QLatin1Char('|'), 0, 0)] = r.section(QLatin1Char('|'), 1);
        return out;
    }
    void restore() {
        QStringList updates;
        for (auto it = initial.cbegin(); it != initial.cend(); ++it) {
            const QStringList v = it.value().split(QLatin1Char('|'));
            const auto literal = [](const QString& x) {
                return x.isEmpty() ? QStringLiteral("NULL") : x;
            };
            updates << QStringLiteral("update PRODUTO set EST1 = %1, ESTMEDIO = %2 where CODIGO "
                                      "= %3")
                           .arg(literal(v.value(0)), literal(v.value(1)), it.key());
        }
        updates << QStringLiteral("delete from TRAVUNO_ALIMENTACAO");
        testdb::exec(backOffice, updates);
    }
    // What the feed records say was fed, per terminal and column; the time and the station aside.
    QStringList feedRecords() {
        return testdb::rows(backOffice,
                            QStringLiteral("select TERMINAL_NOME, COLUNA, NREG_MAXIMO, LINHAS, "
                                           "SOMA_MAIS, SOMA_MENOS, RESUMO from TRAVUNO_ALIMENTACAO "
                                           "order by TERMINAL_NOME, COLUNA"));
    }
    // Runs "Alimentar Estoque" in a new station to its end; the boxes it showed.
    QString feed() {
        crash::StationProcess s(driveC());
        if (s.line() != QStringLiteral("ready"))
            return QStringLiteral("the station did not start: ") + s.errors();
        s.send(QStringLiteral("feed"));
        return s.line();
    }

    std::unique_ptr<netproxy::TcpProxy> proxy;
    QList<QPair<QString, QString>> terminals; // name, its product codes
    QMap<QString, QString> initial;
};

TEST_F(FeedKill, KilledJustAfterEachRoundTripOfAFeed) {
    QElapsedTimer timer;
    timer.start();
    prepare();

    // A clean feed gives the stock to expect, the one after it the round trips to kill at.
    const QString cleanBoxes = feed();
    ASSERT_TRUE(cleanBoxes.startsWith(QStringLiteral("done"))) << cleanBoxes.toStdString();
    const QMap<QString, QString> clean = stocks();
    const QStringList cleanRecords = feedRecords();
    ASSERT_NE(clean, initial);
    ASSERT_EQ(cleanRecords.size(), terminals.size());
    restore();
    QString done;
    const std::uint64_t trips =
        crash::roundTripsOf(driveC(), *proxy, QStringLiteral("feed"), &done);
    ASSERT_EQ(done, cleanBoxes);
    ASSERT_EQ(stocks(), clean);

    QStringList failures;
    int points = 0;
    int ended = 0;   // points where the feed was done before the kill
    int fedSome = 0; // points where a terminal had been fed before the kill
    for (std::uint64_t n = 0; n <= trips; ++n) {
        ++points;
        restore();
        QString detail;
        const crash::KillOutcome killed =
            crash::killAfter(driveC(), *proxy, QStringLiteral("feed"), n, &detail);
        if (killed == crash::KillOutcome::Failed) {
            failures << QStringLiteral("N=%1: %2").arg(n).arg(detail);
            continue;
        }
        ended += killed == crash::KillOutcome::Ended;
        const QMap<QString, QString> after = stocks();
        QStringList found;
        bool fed = false;
        for (const auto& [name, products] : terminals) {
            int whole = 0, none = 0;
            const QStringList codes = products.split(QLatin1Char(','));
            for (const QString& p : codes) {
                whole += after[p] == clean[p];
                none += after[p] == initial[p];
            }
            if (whole != codes.size() && none != codes.size())
                found << QStringLiteral("%1 fed in part").arg(name);
            fed = fed || none != codes.size();
        }
        fedSome += fed;
        const QString again = feed();
        if (stocks() != clean)
            found << QStringLiteral("fed again (%1): not the stock of one clean feed")
                         .arg(again.left(200));
        if (feedRecords() != cleanRecords)
            found << QStringLiteral("fed again (%1): feed records %2 instead of %3")
                         .arg(again.left(200), feedRecords().join(QLatin1Char(',')),
                              cleanRecords.join(QLatin1Char(',')));
        if (!found.isEmpty())
            failures << QStringLiteral("killed after round trip N=%1: %2")
                            .arg(n)
                            .arg(found.join(QStringLiteral("; ")));
    }
    std::printf("feed kill matrix: %d points (round trips of one feed: %llu; a terminal fed "
                "before the kill at %d of them; done before the kill at %d), %d failed, %.1f s\n",
                points, static_cast<unsigned long long>(trips), fedSome, ended,
                int(failures.size()), double(timer.elapsed()) / 1000);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

} // namespace
