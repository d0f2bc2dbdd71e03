/*
 * Builds the export save dialog with Excel and CSV filters and runs it modally. Whoever calls
 * DialogoPlanilha owns the dialog it returns, while EscolherArquivoPlanilha deletes its own when
 * it returns.
 */
#include "ui/EscolherPlanilha.h"

#include <QFileDialog>

namespace {

// The lambda below finds the chosen filter by comparing its exact text, so the two filter strings
// must stay different.
const QString kFiltroXlsx = QStringLiteral("Pasta de trabalho do Excel (*.xlsx)");
const QString kFiltroCsv = QStringLiteral("Planilha CSV (*.csv)");

} // namespace

QFileDialog* DialogoPlanilha(QWidget* parent, const QString& titulo, const QString& sugestao) {
    auto* d = new QFileDialog(parent, titulo);
    d->setAcceptMode(QFileDialog::AcceptSave); // confirms before overwriting
    d->setFileMode(QFileDialog::AnyFile);
    d->setNameFilters({kFiltroXlsx, kFiltroCsv});
    const bool csv = EhCsv(sugestao);
    d->selectNameFilter(csv ? kFiltroCsv : kFiltroXlsx);
    d->setDefaultSuffix(csv ? QStringLiteral("csv") : QStringLiteral("xlsx"));
    // Switching filters changes the suffix added to a name typed without one, so choosing CSV and
    // typing "contagem" saves "contagem.csv".
    QObject::connect(d, &QFileDialog::filterSelected, d, [d](const QString& filtro) {
        d->setDefaultSuffix(filtro == kFiltroCsv ? QStringLiteral("csv") : QStringLiteral("xlsx"));
    });
    d->selectFile(sugestao);
    return d;
}

QString EscolherArquivoPlanilha(QWidget* parent, const QString& titulo, const QString& sugestao) {
    std::unique_ptr<QFileDialog> d(DialogoPlanilha(parent, titulo, sugestao));
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty())
        return QString();
    return d->selectedFiles().constFirst();
}
