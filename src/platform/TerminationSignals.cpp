/*
 * On Unix, routes SIGTERM and SIGINT through a non-blocking pipe into the event loop: the
 * constructor blocks both in the creating thread, starts a waiter thread that takes them with
 * sigwait and hands each to onSignal, and installs onSignal as handler. A notifier on the pipe's
 * read end runs drain, which emits `received` once per byte; the destructor takes these steps
 * apart again.
 */
#include "platform/TerminationSignals.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};
// -1 until the pipe exists and again before it closes; onSignal writes nothing then.
volatile sig_atomic_t g_writeEnd = -1;
// Set only by the destructor, so that the waiter returns on the SIGTERM it sends.
volatile sig_atomic_t g_stopWaiter = 0;

// Only what is safe inside a signal handler: one write to a non-blocking pipe.
void onSignal(int signal) {
    const int saved = errno;
    // One byte per signal; both numbers fit.
    const unsigned char number = static_cast<unsigned char>(signal);
    if (g_writeEnd >= 0) [[maybe_unused]]
        ssize_t n = ::write(g_writeEnd, &number, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    g_writeEnd = pipe_[1];
    // The threads this one starts from now on (the embedded engine's among them) keep the
    // signals blocked: a signal that interrupts one of the engine's own waits leaves it unable to
    // close its database. A thread of ours waits for them instead.
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals)
        sigaddset(&set, s);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    waiter_ = std::thread([set] {
        for (;;) {
            int s = 0;
            if (::sigwait(&set, &s) != 0)
                continue;
            if (g_stopWaiter)
                return;
            onSignal(s);
        }
    });
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::drain);
    reassert();
    if (auto* loop = QAbstractEventDispatcher::instance())
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &TerminationSignals::reassert);
}

TerminationSignals::~TerminationSignals() {
    if (pipe_[0] < 0)
        return;
    g_stopWaiter = 1;
    ::pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
    g_stopWaiter = 0;
    // Default handlers come back before the unblock, so a signal pending from here on gets the
    // default action instead of onSignal.
    for (int s : kSignals)
        std::signal(s, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals)
        sigaddset(&set, s);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    g_writeEnd = -1;
    delete notifier_;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::reassert() {
    if (pipe_[0] < 0)
        return;
    for (int s : kSignals) {
        struct sigaction current {};
        ::sigaction(s, nullptr, &current);
        // sa_handler and sa_sigaction share storage, so a handler counts as ours only when
        // SA_SIGINFO is clear.
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == onSignal)
            continue;
        struct sigaction ours {};
        ours.sa_handler = onSignal;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = SA_RESTART;
        ::sigaction(s, &ours, nullptr);
    }
}

void TerminationSignals::drain() {
    unsigned char numbers[16];
    ssize_t n;
    // Reads until the non-blocking pipe is empty, so several signals queued before one
    // notification each give a `received`.
    while ((n = ::read(pipe_[0], numbers, sizeof numbers)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            emit received(numbers[i]);
}

#else

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}
TerminationSignals::~TerminationSignals() = default;
void TerminationSignals::reassert() {}
void TerminationSignals::drain() {}

#endif
