#pragma once

#include <QObject>
#include <functional>

class QWidget;

// A control's OnEnter/OnExit: its focus-in/focus-out events, except those caused by another
// window becoming active or a popup opening (a message box must not run the exit handler again).
class FocusEvents : public QObject {
    Q_OBJECT
public:
    static FocusEvents* install(QWidget* widget, std::function<void()> onEnter,
                                std::function<void()> onExit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusEvents(QWidget* widget, std::function<void()> onEnter, std::function<void()> onExit);
    std::function<void()> onEnter_;
    std::function<void()> onExit_;
};
