#pragma once

#include <QObject>
#include <thread>

class QSocketNotifier;

// SIGTERM and SIGINT (a logout, a system shutdown, Ctrl+C) as an event of the event loop: the
// handler only writes the signal's number to a pipe that the loop watches, and `received` is
// emitted there, where the window can close as its own "Sair" does. A library may put handlers
// of its own in place later (the Firebird client does at its first attach, to shut itself down
// on a thread of its own while the window goes on using it), so ours are put back each time the
// event loop is about to wait. One object per process; a no-op where there are no such signals.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Our handlers again, wherever another has replaced them.
    void reassert();

signals:
    void received(int signal);

private:
    void drain();

    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    std::thread waiter_;
};
