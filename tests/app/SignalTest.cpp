// A logout or a system shutdown ends the station with SIGTERM (Ctrl+C with SIGINT): the real
// program, on a real X display, must close as its own "Sair" does and keep every scan.
#include "support/StationFixture.h"
#include "support/TestDb.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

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
    const QString display = startDisplay();
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
    env_.insert(QStringLiteral("DISPLAY"), display);
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env_.insert(QStringLiteral("TRAVUNO_DRIVE_C"), driveC());

    const struct {
        int signal;
        const char* name;
        const char* code;
    } cases[] = {{SIGTERM, "SIGTERM", "7891000100103"}, {SIGINT, "SIGINT", "7896025117105"}};
    createDatabases();
    int scans = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        station_.setProcessEnvironment(env_);
        station_.setProcessChannelMode(QProcess::MergedChannels);
        station_.start(QStringLiteral(TRAVUNO_BINARY), {});
        ASSERT_TRUE(station_.waitForStarted(10000));
        // The caption names the company once start-up has connected both databases.
        const QString window = xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                        QStringLiteral("--name"), QStringLiteral("LOJA DEMONSTRA")})
                                   .section(QLatin1Char('\n'), 0, 0);
        ASSERT_FALSE(window.isEmpty()) << station_.readAll().toStdString();
        // What a window manager does for a new window: the keyboard goes to it. The station
        // itself has put the focus in the barcode field.
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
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

} // namespace
