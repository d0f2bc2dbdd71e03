#include "ui/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <vector>

namespace {

// The keyboard goes back to the window that had it when the box closes. A window manager does
// that on its own; without one (a kiosk session, a bare X server) the keys typed next would
// reach no window at all.
class DevolverTeclado {
public:
    DevolverTeclado() : janela_(QApplication::activeWindow()) {}
    ~DevolverTeclado() {
        if (janela_ && janela_->isVisible() && QApplication::activeWindow() != janela_)
            janela_->activateWindow();
    }
    DevolverTeclado(const DevolverTeclado&) = delete;
    DevolverTeclado& operator=(const DevolverTeclado&) = delete;

private:
    QPointer<QWidget> janela_;
};

// Texts use a bare carriage return as line break; Qt breaks lines on "\n" only.
QString shown(const QString& text) {
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    return s;
}

} // namespace

void QtMessageBoxes::error(const QString& text) {
    DevolverTeclado teclado;
    QMessageBox::critical(parent_, QString(), shown(text), QMessageBox::Ok);
}

bool QtMessageBoxes::question(const QString& text) {
    DevolverTeclado teclado;
    QMessageBox box(QMessageBox::Information, QString(), shown(text),
                    QMessageBox::Yes | QMessageBox::No, parent_);
    // The station speaks Portuguese whatever translations the machine has installed.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    return box.exec() == QMessageBox::Yes;
}

int QtMessageBoxes::choose(const QString& text, const QStringList& choices) {
    DevolverTeclado teclado;
    QMessageBox box(QMessageBox::Information, QString(), shown(text), QMessageBox::NoButton,
                    parent_);
    std::vector<QAbstractButton*> botoes;
    for (int i = 0; i < choices.size(); ++i)
        botoes.push_back(box.addButton(choices[i], i + 1 == choices.size()
                                                       ? QMessageBox::RejectRole
                                                       : QMessageBox::AcceptRole));
    if (botoes.empty())
        return -1;
    box.setDefaultButton(qobject_cast<QPushButton*>(botoes.front()));
    box.setEscapeButton(botoes.back());
    box.exec();
    for (size_t i = 0; i < botoes.size(); ++i)
        if (box.clickedButton() == botoes[i])
            return int(i);
    return int(botoes.size()) - 1;
}

void QtMessageBoxes::message(const QString& text) {
    DevolverTeclado teclado;
    QMessageBox box(QMessageBox::NoIcon, QString(), shown(text), QMessageBox::Ok, parent_);
    box.exec();
}

void QtMessageBoxes::generalError(const QString& text) {
    DevolverTeclado teclado;
    QMessageBox::critical(parent_, QStringLiteral("Travuno"), shown(text), QMessageBox::Ok);
}
