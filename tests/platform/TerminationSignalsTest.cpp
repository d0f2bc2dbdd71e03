#include "platform/TerminationSignals.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace {

volatile sig_atomic_t g_foreignCalls = 0;
void foreignHandler(int) {
    g_foreignCalls = g_foreignCalls + 1;
}

} // namespace

// A library that puts its own handlers in place after ours (the Firebird client does at its
// first attach) is overruled as soon as the event loop waits: the signal still arrives as an
// event of the loop, and the library's handler never runs.
TEST(TerminationSignals, ArriveOnTheEventLoopWhateverWasInstalledLater) {
    TerminationSignals sinais;
    QSignalSpy received(&sinais, &TerminationSignals::received);
    for (int s : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(s);
        received.clear();
        std::signal(s, foreignHandler);
        QEventLoop loop; // the loop waits, and our handler is back
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        ::kill(::getpid(), s); // as `kill` sends it: to the process
        EXPECT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 2000));
        ASSERT_EQ(received.count(), 1);
        EXPECT_EQ(received.at(0).at(0).toInt(), s);
        EXPECT_EQ(g_foreignCalls, 0);
    }
}
