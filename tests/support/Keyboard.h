#pragma once

#include <QString>
#include <Qt>

// Keys as a keyboard or a scanner sends them: each press and each release goes to the widget
// that has the focus at that moment (an open popup first), so a key that moves the focus has
// its release delivered to the widget it moved to. After each event the focus, when anywhere,
// must be on a visible widget (a failure of the test otherwise).
namespace keyboard {

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void type(const QString& text);
// The text, then Enter: one scan.
void scan(const QString& text);

} // namespace keyboard
