// A logout or a system shutdown ends the station with SIGTERM (Ctrl+C with SIGINT): the real
// program, on a real X display, must close as its own "Sair" does and keep every scan.
#include "TcpProxy.h"
#include "support/StationFixture.h"
#include "support/TestDb.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <chrono>
#include <csignal>

namespace {

class Signals : public StationFixture {
protected:
    void TearDown() override {
        for (QProcess* p : {&station_, &display_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        StationFixture::TearDown();
    }

    // A private X server (Xvfb) on a free display; "" when it cannot be started.
    QString startDisplay() {
        display_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1280x800x24")});
        if (!display_.waitForStarted(10000))
            return {};
        QByteArray number;
        for (int i = 0; i < 100 && !number.endsWith('\n'); ++i)
            if (display_.waitForReadyRead(100))
                number += display_.readAllStandardOutput();
        return number.trimmed().isEmpty()
                   ? QString()
                   : QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }

    // xdotool on the private display; its output.
    QString xdotool(const QStringList& args, int timeoutMs = 20000) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "xdotool " << args.join(QLatin1Char(' ')).toStdString()
                          << " did not finish";
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // The station's environment on a private display; false when Xvfb did not start.
    bool useDisplay() {
        const QString display = startDisplay();
        env_.insert(QStringLiteral("DISPLAY"), display);
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env_.insert(QStringLiteral("TRAVUNO_DRIVE_C"), driveC());
        return !display.isEmpty();
    }

    // Starts the station and gives the keyboard to its window once start-up has connected both
    // databases (the caption names the company then); the window's id, "" when it never came.
    QString startStation() {
        station_.setProcessEnvironment(env_);
        station_.setProcessChannelMode(QProcess::MergedChannels);
        station_.start(QStringLiteral(TRAVUNO_BINARY), {});
        if (!station_.waitForStarted(10000))
            return {};
        const QString window = xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                        QStringLiteral("--name"), QStringLiteral("LOJA DEMONSTRA")})
                                   .section(QLatin1Char('\n'), 0, 0);
        // What a window manager does for a new window: the keyboard goes to it. The station
        // itself has put the focus in the barcode field.
        if (!window.isEmpty())
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        return window;
    }

    QString count() {
        return testdb::scalar(countDb, QStringLiteral("select count(*) from CONTAGEM"));
    }

    QProcess display_;
    QProcess station_;
    QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
};

TEST_F(Signals, EndTheStationAsSairDoes) {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/test.sh installs them)";
    ASSERT_TRUE(useDisplay()) << "Xvfb did not start";

    const struct {
        int signal;
        const char* name;
        const char* code;
    } cases[] = {{SIGTERM, "SIGTERM", "7891000100103"}, {SIGINT, "SIGINT", "7896025117105"}};
    createDatabases();
    int scans = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(startStation().isEmpty()) << station_.readAll().toStdString();
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                 QLatin1String(c.code)});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        ++scans;
        ASSERT_TRUE(QTest::qWaitFor([&] { return count() == QString::number(scans); }, 20000))
            << "the scan was not recorded; station output:\n"
            << station_.readAll().toStdString();

        ::kill(pid_t(station_.processId()), c.signal);
        ASSERT_TRUE(station_.waitForFinished(30000));
        EXPECT_EQ(station_.exitStatus(), QProcess::NormalExit) << station_.readAll().toStdString();
        EXPECT_EQ(station_.exitCode(), 0);
        EXPECT_EQ(count(), QString::number(scans));
        EXPECT_EQ(testdb::scalar(countDb, QStringLiteral("select codigobarra from CONTAGEM order "
                                                         "by nreg desc")),
                  QLatin1String(c.code));
    }
}

// The signal comes while a scan waits on a slow back office: the scan ends, stored once, and then
// the station closes as "Sair" does.
TEST_F(Signals, SigtermDuringAScanOnASlowServer) {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/test.sh installs them)";
    ASSERT_TRUE(useDisplay()) << "Xvfb did not start";
    createDatabases();
    const QString server = testdb::server();
    const int slash = int(server.indexOf(QLatin1Char('/')));
    netproxy::TcpProxy slow(server.left(slash).toStdString(), server.mid(slash + 1).toUShort());
    const auto viaProxy = [&](const QString& name) {
        return QStringLiteral("127.0.0.1/%1:%2").arg(slow.port()).arg(name.section(':', 1));
    };
    writeConfig({{QStringLiteral("Caminho_Dados"), viaProxy(backOffice)},
                 {QStringLiteral("Caminho_Travuno"), viaProxy(countDb)}});
    ASSERT_FALSE(startStation().isEmpty()) << station_.readAll().toStdString();
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
             QStringLiteral("7891000100103")});

    slow.setDelay(std::chrono::milliseconds(50));
    slow.resetRoundTrips();
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // Under way: it has sent its first requests, and has many more to go at this pace.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.roundTrips() >= 2; }, 20000));
    ::kill(pid_t(station_.processId()), SIGTERM);
    ASSERT_TRUE(station_.waitForFinished(60000));
    EXPECT_EQ(station_.exitStatus(), QProcess::NormalExit) << station_.readAll().toStdString();
    EXPECT_EQ(station_.exitCode(), 0);
    EXPECT_EQ(count().toStdString(), "1") << station_.readAll().toStdString();
}

} // namespace
