/*
 * Exercises TEnterZq, which these tests expect to turn Enter, and in some kinds Up, into focus
 * moves across a form while a filter object exists. Form builds one control of each widget kind in
 * a vertical layout, in creation order. Each test makes a Form, waits for its window to be active,
 * and creates the filter. It then drives the filter with keyboard::press, which sends each key to
 * wherever the focus is at that moment. The expectations are checked against the application's
 * focus widget and the controls' own state after each key.
 */
#include "ui/EnterantZq.h"

#include "support/Keyboard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// One control of each kind, in tab order, in an active window.
struct Form {
    // Declared first so it is built before the members below, whose initialisers call add() on it.
    QWidget window;
    QLineEdit* edit = add<QLineEdit>();
    QLineEdit* masked = add<QLineEdit>();
    QComboBox* combo = add<QComboBox>();
    QCheckBox* check = add<QCheckBox>();
    QSpinBox* spin = add<QSpinBox>();
    QDateEdit* date = add<QDateEdit>();
    QListWidget* list = add<QListWidget>();
    QRadioButton* radio = add<QRadioButton>();
    QPushButton* button = add<QPushButton>();
    QPlainTextEdit* memo = add<QPlainTextEdit>();
    QTableWidget* grid = add<QTableWidget>();

    // The layout is made on first use; each widget gets window as its parent, which owns and
    // deletes it.
    template <typename W> W* add() {
        if (!window.layout())
            new QVBoxLayout(&window);
        auto* w = new W(&window);
        window.layout()->addWidget(w);
        return w;
    }

    Form() {
        // The input mask is what makes this edit count as the masked kind for KindName.
        masked->setInputMask(QStringLiteral("999"));
        combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        list->addItems({QStringLiteral("x"), QStringLiteral("y")});
        grid->setRowCount(2);
        grid->setColumnCount(2);
        // With autoDefault, Return on the focused button clicks it; the "Enter on a button" case
        // relies on this.
        button->setAutoDefault(true);
        window.show();
        window.activateWindow();
    }
};

// Presses a key where the keyboard would send it: the focused control, or an open list.
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    keyboard::press(key, mods);
}

} // namespace

// KindName is expected to map each widget to one of the listed kind names. A group box holding a
// radio button counts as a radio group, and a double spin box counts as a spin edit like the
// integer one.
TEST(EnterZq, KindNames) {
    Form f;
    QGroupBox group;
    new QRadioButton(&group);
    QDoubleSpinBox decimal;
    const std::pair<QWidget*, const char*> cases[] = {
        {f.edit, "TEdit"},           {f.masked, "TMaskEdit"}, {f.combo, "TComboBox"},
        {f.check, "TCheckBox"},      {f.spin, "TSpinEdit"},   {&decimal, "TSpinEdit"},
        {f.date, "TDateTimePicker"}, {f.list, "TListBox"},    {f.radio, "TRadioButton"},
        {&group, "TRadioGroup"},     {f.button, "TButton"},   {f.memo, "TMemo"},
        {f.grid, "TDBGrid"},
    };
    for (const auto& [widget, kind] : cases)
        EXPECT_EQ(TEnterZq::KindName(widget), QLatin1String(kind))
            << widget->metaObject()->className();
    TEnterZq z;
    // The default ClassList is expected to hold 19 kinds, and a new filter to start enabled.
    EXPECT_EQ(z.ClassList.size(), 19);
    EXPECT_TRUE(z.Enabled);
}

TEST(EnterZq, EnterAndUpMoveTheFocusInListedKinds) {
    Form f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    TEnterZq z;
    // Counts clicks across all the cases: only the button case should click, so the total must be
    // 1.
    QSignalSpy clicked(f.button, &QPushButton::clicked);
    struct {
        const char* name;
        QWidget* from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QWidget* to;
    } cases[] = {
        {"Enter in an edit", f.edit, Qt::Key_Return, Qt::NoModifier, f.masked},
        {"keypad Enter", f.edit, Qt::Key_Enter, Qt::KeypadModifier, f.masked},
        {"Shift+Enter", f.masked, Qt::Key_Return, Qt::ShiftModifier, f.edit},
        {"Up in a masked edit", f.masked, Qt::Key_Up, Qt::NoModifier, f.edit},
        {"Enter in a closed combo", f.combo, Qt::Key_Return, Qt::NoModifier, f.check},
        {"Up in a closed combo acts as Tab", f.combo, Qt::Key_Up, Qt::NoModifier, f.check},
        {"Enter in a check box", f.check, Qt::Key_Return, Qt::NoModifier, f.spin},
        {"Up in a spin edit", f.spin, Qt::Key_Up, Qt::NoModifier, f.check},
        {"Enter in a date", f.date, Qt::Key_Return, Qt::NoModifier, f.list},
        {"Up in a list", f.list, Qt::Key_Up, Qt::NoModifier, f.date},
        {"Enter on a radio button", f.radio, Qt::Key_Return, Qt::NoModifier, f.button},
        {"Enter on a button presses it", f.button, Qt::Key_Return, Qt::NoModifier, f.button},
        {"Enter in a memo", f.memo, Qt::Key_Return, Qt::NoModifier, f.memo},
        {"Enter in a grid", f.grid, Qt::Key_Return, Qt::NoModifier, f.grid},
        {"Up in a grid", f.grid, Qt::Key_Up, Qt::NoModifier, f.grid},
    };
    // Each case puts the focus on from, sends one key, and expects the focus on to; where from
    // equals to, the key must be left to the control.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.from->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.from);
        press(c.key, c.mods);
        EXPECT_EQ(QApplication::focusWidget(), c.to);
    }
    // Afterwards, the memo holds the Return as a newline, and the closed combo is still on item 0,
    // so its Up moved the focus instead of changing the item.
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("\n"));
    EXPECT_EQ(f.combo->currentIndex(), 0);
}

TEST(EnterZq, DisabledLeavesUpAloneButNotEnter) {
    Form f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    TEnterZq z;
    z.Enabled = false;
    f.masked->setFocus();
    // Unlike the enabled case above, where Up in the masked edit went back to the edit, Up here
    // stays in place.
    press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), f.masked);
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.combo);
    press(Qt::Key_Up); // a closed combo: Up is its own again
    EXPECT_EQ(QApplication::focusWidget(), f.combo);
}

// With the popup open, keyboard::press sends keys to the popup first. Down, Down, Up goes from
// item 0 to 2 and back to 1, and Return picks item 1 and closes the list.
TEST(EnterZq, OpenListKeepsItsKeys) {
    Form f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    TEnterZq z;
    f.combo->setFocus();
    f.combo->showPopup();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(f.combo->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), f.combo);
}

TEST(EnterZq, ReplacedFilterIsCalledAndPutBack) {
    Form f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    // The tests expect the newer filter to see events first and to pass them on unless its
    // OnMessage sets handled, and destroying it to restore the older one.
    QList<int> seen; // key presses the first filter's OnMessage saw
    auto first = std::make_unique<TEnterZq>();
    first->OnMessage = [&](QObject*, QEvent* e, bool&) {
        if (e->type() == QEvent::KeyPress)
            seen << static_cast<QKeyEvent*>(e)->key();
    };
    auto second = std::make_unique<TEnterZq>();
    second->ClassList.clear(); // only the first one translates now

    f.edit->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.masked);
    // The first OnMessage saw a single press, and it was Key_Tab rather than Return: it gets the
    // key as the Tab it was turned into.
    EXPECT_EQ(seen, QList<int>{Qt::Key_Tab});

    second->OnMessage = [](QObject*, QEvent* e, bool& handled) {
        handled = e->type() == QEvent::KeyPress;
    };
    f.edit->setFocus();
    press(Qt::Key_Return); // swallowed after both have seen it
    EXPECT_EQ(QApplication::focusWidget(), f.edit);

    second.reset(); // the first filter is back on its own
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.masked);

    first.reset();
    f.edit->setFocus();
    press(Qt::Key_Return);
    // With no filter left, Return in a line edit leaves the focus where it is.
    EXPECT_EQ(QApplication::focusWidget(), f.edit);
}
