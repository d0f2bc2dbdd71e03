/*
 * Runs a CSV-only save dialog on the stack with the suggested name preselected, and returns the
 * first file chosen.
 */
#include "ui/SalvarCsv.h"

#include <QFileDialog>

QString EscolherArquivoCsv(QWidget* parent, const QString& titulo, const QString& sugestao) {
    QFileDialog d(parent, titulo);
    d.setAcceptMode(QFileDialog::AcceptSave); // confirms before overwriting
    d.setFileMode(QFileDialog::AnyFile);
    d.setNameFilter(QStringLiteral("Planilha CSV (*.csv)"));
    d.setDefaultSuffix(QStringLiteral("csv"));
    d.selectFile(sugestao);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return QString();
    return d.selectedFiles().constFirst();
}
