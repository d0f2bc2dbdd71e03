#pragma once

#include <QString>
#include <QStringList>

// Every modal box of the station goes through here, so that operations ask and report without
// knowing the window, and tests can script the answers.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Error icon, button OK.
    virtual void error(const QString& text) = 0;
    // Information icon, buttons Yes and No; true only for Yes.
    virtual bool question(const QString& text) = 0;
    // Information icon, one button per choice; Enter presses the first, closing the box
    // chooses the last. Returns the index of the choice.
    virtual int choose(const QString& text, const QStringList& choices) = 0;
    // No icon, button OK ("Concluido", "Achei!", "Ok").
    virtual void message(const QString& text) = 0;
    // The report of an error that ended an operation, with the error's own message.
    virtual void generalError(const QString& text) = 0;
};
