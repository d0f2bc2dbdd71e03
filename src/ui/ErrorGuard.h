#pragma once

#include "ui/MessageBoxes.h"

#include <exception>
#include <utility>

// Runs one event handler; an error that ends it is shown with its own message and the window
// keeps running with the state reached so far. Returns false when the handler failed.
template <typename F> bool Guarded(MessageBoxes& boxes, F&& handler) {
    try {
        std::forward<F>(handler)();
        return true;
    } catch (const std::exception& e) {
        boxes.generalError(QString::fromUtf8(e.what()));
    } catch (...) {
        boxes.generalError(QStringLiteral("Erro desconhecido"));
    }
    return false;
}
