#pragma once

#include "data/ConnectionLost.h"
#include "station/MessageBoxes.h"
#include "station/SemConexao.h"

#include <exception>
#include <utility>

// Runs one event handler; an error that ends it is shown with its own message and the window
// keeps running with the state reached so far. A database that cannot be reached is named in
// words the operator understands, the server's text below. Returns false when the handler
// failed.
template <typename F> bool Guarded(MessageBoxes& boxes, F&& handler) {
    try {
        std::forward<F>(handler)();
        return true;
    } catch (const data::ConnectionLost& e) {
        boxes.generalError(TextoSemConexao(e));
    } catch (const std::exception& e) {
        boxes.generalError(QString::fromUtf8(e.what()));
    } catch (...) {
        boxes.generalError(QStringLiteral("Erro desconhecido"));
    }
    return false;
}
