/*
 * Picks the file name and format and reports the outcome of an export. ExportarLinhas checks the
 * view, asks where to save, builds the table and hands it to SalvarPlanilha. SalvarPlanilha picks
 * CSV or XLSX bytes by the name, writes them, and shows a single box: the error or the summary.
 */
#include "consolidation/Planilha.h"

#include "consolidation/Csv.h"
#include "consolidation/Xlsx.h"
#include "data/DataSet.h"
#include "platform/DriveMap.h"
#include "station/MessageBoxes.h"

#include <exception>

QString SugestaoPlanilha(const QString& prefixo, const QDateTime& quando) {
    // The quoted parts of the format are literal text; unquoted, the "s" in "xlsx" would be read
    // as seconds.
    return mapWindowsPath(QStringLiteral("C:\\Travuno")) + QLatin1Char('/') + prefixo +
           quando.toString(QStringLiteral("'_'yyyy-MM-dd_HH-mm'.xlsx'"));
}

// "Dados.CSV" counts as CSV; any other name, extension or none, is written as an XLSX workbook.
bool EhCsv(const QString& arquivo) {
    return arquivo.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
}

bool SalvarPlanilha(MessageBoxes& boxes, const QString& arquivo, const Tabela& tabela,
                    const QString& resumo) {
    try {
        GravarArquivo(arquivo, EhCsv(arquivo) ? GerarCsv(tabela) : GerarXlsx(tabela));
    } catch (const std::exception& e) {
        boxes.error(QString::fromStdString(e.what()));
        return false;
    }
    boxes.message(QStringLiteral("Planilha gravada:\r%1\r%2").arg(arquivo, resumo));
    return true;
}

void ExportarLinhas(data::DataSet& linhas, MessageBoxes& boxes, const EscolhaArquivo& escolher,
                    const QDateTime& quando) {
    // A closed view returns before any dialog opens.
    if (!linhas.active()) {
        boxes.message(QStringLiteral("Não há linhas na grade para exportar."));
        return;
    }
    const QString arquivo = escolher(QStringLiteral("Exportar as linhas da grade"),
                                     SugestaoPlanilha(QStringLiteral("Travuno"), quando));
    if (arquivo.isEmpty())
        return;
    // The count is read after TabelaDe has fetched every row, so the summary gives the full
    // number, not just the rows fetched so far.
    const Tabela tabela = TabelaDe(linhas); // fetches every row
    SalvarPlanilha(boxes, arquivo, tabela,
                   QStringLiteral("%1 linha(s)").arg(linhas.fetchedCount()));
}
