#pragma once

#include "station/MessageBoxes.h"

class QWidget;

// The real boxes (QMessageBox), owned by the window they belong to.
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent) : parent_(parent) {}
    void error(const QString& text) override;
    bool question(const QString& text) override;
    int choose(const QString& text, const QStringList& choices) override;
    void message(const QString& text) override;
    void generalError(const QString& text) override;

private:
    QWidget* parent_;
};
