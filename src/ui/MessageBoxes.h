#pragma once

#include <QString>

class QWidget;

// Every modal box of the station goes through here, so tests can script the answers.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Error icon, button OK.
    virtual void error(const QString& text) = 0;
    // Information icon, buttons Yes and No; true only for Yes.
    virtual bool question(const QString& text) = 0;
    // No icon, button OK ("Concluido", "Achei!", "Ok").
    virtual void message(const QString& text) = 0;
    // The report of an error that ended an operation, with the error's own message.
    virtual void generalError(const QString& text) = 0;
};

// The real boxes (QMessageBox), owned by the window they belong to.
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent) : parent_(parent) {}
    void error(const QString& text) override;
    bool question(const QString& text) override;
    void message(const QString& text) override;
    void generalError(const QString& text) override;

private:
    QWidget* parent_;
};
