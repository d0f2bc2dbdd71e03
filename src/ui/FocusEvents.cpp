/*
 * Turns a widget's focus-in and focus-out events into enter and exit callbacks through an event
 * filter. The filter is a child of the widget, so it is deleted with it.
 */
#include "ui/FocusEvents.h"

#include <QFocusEvent>
#include <QWidget>

FocusEvents::FocusEvents(QWidget* widget, std::function<void()> onEnter,
                         std::function<void()> onExit)
    : QObject(widget), onEnter_(std::move(onEnter)), onExit_(std::move(onExit)) {
    widget->installEventFilter(this);
}

FocusEvents* FocusEvents::install(QWidget* widget, std::function<void()> onEnter,
                                  std::function<void()> onExit) {
    return new FocusEvents(widget, std::move(onEnter), std::move(onExit));
}

bool FocusEvents::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A null callback is skipped, so a control can have an exit handler without an enter
        // handler.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (event->type() == QEvent::FocusIn && onEnter_)
                onEnter_();
            else if (event->type() == QEvent::FocusOut && onExit_)
                onExit_();
        }
    }
    // The event is passed on and never consumed, so the widget still handles its own focus change.
    return QObject::eventFilter(watched, event);
}
