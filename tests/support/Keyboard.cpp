/*
 * Sends synthetic key events through QTest to whichever widget would get them at that instant, not
 * to a fixed widget. This means a press and its release are aimed separately, and a focus change
 * between them is honoured. press, type and scan all go through stroke, which sends the pair.
 * After every event, send checks that the focus has not landed on a hidden widget.
 */
#include "Keyboard.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace keyboard {

namespace {

// Looks in order at a widget grabbing the keyboard, then an open popup's focused child (or the
// popup itself), then the focused widget, then the active window. It is null only when none
// exists, and send turns that into a fatal assertion.
QWidget* focused() {
    if (QWidget* grabber = QWidget::keyboardGrabber())
        return grabber;
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* w = QApplication::focusWidget())
        return w;
    return QApplication::activeWindow();
}

void expectFocusVisible() {
    if (QWidget* w = QApplication::focusWidget()) {
        EXPECT_TRUE(w->isVisible())
            << "the focus is on the hidden " << w->objectName().toStdString();
    }
}

void send(QTest::KeyAction action, Qt::Key key, const QString& text,
          Qt::KeyboardModifiers modifiers) {
    QWidget* target = focused();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    QTest::sendKeyEvent(action, target, key, text, modifiers);
    expectFocusVisible();
}

void stroke(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers) {
    send(QTest::Press, key, text, modifiers);
    send(QTest::Release, key, text, modifiers);
}

} // namespace

void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    const char ascii = QTest::keyToAscii(key);
    stroke(key, ascii ? QString(QChar::fromLatin1(ascii)) : QString(), modifiers);
}

void type(const QString& text) {
    for (QChar c : text) {
        const bool ascii = c.unicode() < 128;
        const Qt::Key key =
            ascii ? QTest::asciiToKey(char(c.unicode())) : Qt::Key(c.toUpper().unicode());
        stroke(key, QString(c), Qt::NoModifier);
    }
}

void scan(const QString& text) {
    type(text);
    press(Qt::Key_Return);
}

} // namespace keyboard
