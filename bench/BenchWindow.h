#pragma once
// What the benchmarks that drive the station's window share: boxes that end the run, since a box
// in a timed run means the run went wrong, and keys sent as a scanner types them.

#include "station/MessageBoxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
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

} // namespace bench
