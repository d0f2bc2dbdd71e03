#pragma once
// What the benchmarks that drive the station's window share: boxes that end the run, since a box
// in a timed run means the run went wrong, and keys sent as a scanner types them.

#include "BenchCommon.h"
#include "station/MessageBoxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <stdexcept>

namespace bench {

class NoBoxes : public MessageBoxes {
public:
    void error(const QString& t) override { fail(t); }
    bool question(const QString& t) override {
        fail(t);
        return false;
    }
    int choose(const QString& t, const QStringList&) override {
        fail(t);
        return 0;
    }
    void message(const QString& t) override { fail(t); }
    void generalError(const QString& t) override { fail(t); }

private:
    [[noreturn]] static void fail(const QString& t) {
        throw std::runtime_error("box shown: " + t.toStdString());
    }
};

// One key pressed and released on the control that has the focus.
inline void sendKey(int key, const QString& text = {}) {
    QWidget* w = QApplication::focusWidget();
    if (!w)
        throw std::runtime_error("no control has the focus");
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &e);
    }
}

// A benchmark's run: the offscreen platform unless another is chosen, an application, and a drive
// C of its own for `body(drivePath)`; a failure is told and the exit code is 1.
template <typename Body> int runWithWindow(int argc, char** argv, Body body) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TempDrive drive;
    try {
        body(drive.path());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace bench
