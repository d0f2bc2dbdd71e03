// A scan cut off at every round trip it makes, on the back office and on the count database,
// before the request and after the answer: the scan ends recorded exactly once, or not at all
// with the operator told; retrying as told leaves exactly one row; the next scan is recorded.
#include "CrashSupport.h"
#include "support/Controls.h"
#include "support/Keyboard.h"
#include "support/StationFixture.h"
#include "support/TestDb.h"
#include "ui/counting/CountingPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

const QString kCode = QStringLiteral("7891000100103");
const QString kNext = QStringLiteral("7896025117105");

class ScanCut : public StationFixture {
protected:
    // The station as it is opened, both databases reached through a proxy of their own.
    void openThroughProxies() {
        createDatabases();
        directBackOffice_ = backOffice;
        directCount_ = countDb;
        backOfficeProxy = crash::proxyToTestServer();
        countProxy = crash::proxyToTestServer();
        writeConfig(
            {{QStringLiteral("Caminho_Dados"), crash::throughProxy(backOffice, *backOfficeProxy)},
             {QStringLiteral("Caminho_Travuno"), crash::throughProxy(countDb, *countProxy)}});
        TFrTravuno& w = openStation(false);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.data().TQPesq.active(); }));
        ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join('\n').toStdString();
    }

    // Rows of `code` as stored: "op|quantity|description", the description "*" for a row stored
    // without the back office and waiting for its description.
    QStringList stored(const QString& code) const {
        return testdb::rows(directCount_,
                            QStringLiteral("select op, cast(qtde as varchar(20)), case when "
                                           "exists (select 1 from CONTAGEM_PENDENTE p where "
                                           "p.NREG = c.NREG) then '*' else coalesce(descricao, "
                                           "'') end from CONTAGEM c where codigobarra = '%1'")
                                .arg(code));
    }
    // A row stored without the back office counts as the clean one.
    static bool sameRows(QStringList found, const QStringList& clean) {
        for (QString& r : found)
            if (r.endsWith(QStringLiteral("|*")) && !clean.isEmpty())
                r = clean.first();
        return found == clean;
    }
    // What the counted-rows list on the page shows.
    QStringList listed() const {
        data::DataSet& l = window->data().TQPesq;
        if (!l.active())
            return {};
        l.fetchAll();
        QStringList out;
        const int col = l.fieldIndex(QStringLiteral("CODIGOBARRA"));
        for (int r = 0; col >= 0 && r < l.fetchedCount(); ++r)
            out << l.cell(r, col).text;
        return out;
    }
    // The red panel of a rejected code counts as telling the operator; it is closed as the
    // operator does.
    bool rejected() {
        if (!control<QWidget>(*window, "Panel1")->isVisible())
            return false;
        QTest::mouseClick(control<QPushButton>(*window, "Button2"), Qt::LeftButton);
        return true;
    }
    void clearCount() { testdb::exec(directCount_, QStringLiteral("delete from CONTAGEM")); }

    // One scan with the cut armed by `arm`; "" when every promise held, else what was found.
    QString runPoint(netproxy::TcpProxy& proxy, const crash::CutKind& kind, std::uint64_t n,
                     const QStringList& clean) {
        clearCount();
        boxes.shown.clear();
        QLineEdit* codigo = control<QLineEdit>(*window, "EDCodigoBarra");
        codigo->setFocus();
        const std::uint64_t cutsBefore = proxy.cutsMade();
        kind.arm(proxy, n);
        keyboard::scan(kCode);
        proxy.clearCut();
        // A request sent without awaiting its answer (the connection closed right after) has no
        // answer to lose; the point still has to keep every promise.
        if (proxy.cutsMade() == cutsBefore)
            ++uncut;

        QStringList problems;
        const QStringList first = stored(kCode);
        const QString told = boxes.shown.join(QLatin1Char(' '));
        const bool panel = rejected();
        if (first.size() > 1)
            problems << QStringLiteral("recorded %1 times").arg(first.size());
        if (first.isEmpty() && told.isEmpty() && !panel)
            problems << QStringLiteral("not recorded and the operator not told");
        if (panel)
            problems << QStringLiteral("a valid code was rejected");
        if (first.size() == 1 && told.contains(QStringLiteral("não foi gravada")))
            problems << QStringLiteral("recorded, but the operator was told it was not");

        // The retry the message asks for.
        if (told.contains(QStringLiteral("tecle Enter"))) {
            if (codigo->text() != kCode)
                problems << QStringLiteral("the field lost the code to retry");
            boxes.shown.clear();
            keyboard::press(Qt::Key_Return);
        } else if (!told.isEmpty() || panel) {
            if (!listed().contains(kCode)) {
                boxes.shown.clear();
                codigo->setFocus();
                codigo->clear();
                keyboard::scan(kCode);
            }
        }
        const QStringList retried = stored(kCode);
        if (!sameRows(retried, clean))
            problems << QStringLiteral("after the retry as told: [%1] instead of [%2]")
                            .arg(retried.join(QStringLiteral(", ")), clean.join(QString()));

        boxes.shown.clear();
        codigo->setFocus();
        codigo->clear();
        keyboard::scan(kNext);
        if (stored(kNext).size() != 1 || !boxes.shown.isEmpty() || rejected())
            problems << QStringLiteral("the next scan: %1 rows, told: %2")
                            .arg(stored(kNext).size())
                            .arg(boxes.shown.join(QLatin1Char(' ')).simplified());
        if (problems.isEmpty())
            return {};
        if (!told.isEmpty())
            problems << QStringLiteral("told: %1").arg(told.simplified());
        return problems.join(QStringLiteral("; "));
    }

    std::unique_ptr<netproxy::TcpProxy> backOfficeProxy;
    std::unique_ptr<netproxy::TcpProxy> countProxy;
    int uncut = 0; // points whose cut never came to pass (see the printed line)

private:
    QString directBackOffice_;
    QString directCount_;
};

TEST_F(ScanCut, EveryRoundTripOfAScanCutBeforeTheRequestAndAfterTheAnswer) {
    QElapsedTimer timer;
    timer.start();
    openThroughProxies();

    // A clean scan gives the row to expect, and the one after it (as every point's scan comes
    // after another) the round trips to cut at.
    keyboard::scan(kCode);
    clearCount();
    backOfficeProxy->resetRoundTrips();
    countProxy->resetRoundTrips();
    keyboard::scan(kCode);
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join('\n').toStdString();
    const QStringList clean = stored(kCode);
    ASSERT_EQ(clean.size(), 1);
    const struct {
        const char* name;
        netproxy::TcpProxy* proxy;
        std::uint64_t trips;
    } targets[] = {{"back office", backOfficeProxy.get(), backOfficeProxy->roundTrips()},
                   {"count database", countProxy.get(), countProxy->roundTrips()}};
    ASSERT_GT(targets[0].trips, 0u);
    ASSERT_GT(targets[1].trips, 0u);

    QStringList failures;
    int points = 0;
    for (const auto& t : targets)
        for (const crash::CutKind& kind : crash::cutKinds())
            for (std::uint64_t n = 1; n <= t.trips; ++n) {
                ++points;
                const QString found = runPoint(*t.proxy, kind, n, clean);
                if (!found.isEmpty())
                    failures << QStringLiteral("%1, %2, N=%3: %4")
                                    .arg(QLatin1String(t.name), QLatin1String(kind.name))
                                    .arg(n)
                                    .arg(found);
            }
    std::printf("scan cut matrix: %d points (round trips of one scan: back office %llu, count "
                "database %llu; both kinds of cut; %d points whose cut never came: a request sent "
                "without awaiting its answer, or a round trip this run did not make), "
                "%d failed, %.1f s\n",
                points, static_cast<unsigned long long>(targets[0].trips),
                static_cast<unsigned long long>(targets[1].trips), uncut, int(failures.size()),
                double(timer.elapsed()) / 1000);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

} // namespace
