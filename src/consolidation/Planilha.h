#pragma once

#include "consolidation/Tabela.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace data {
class DataSet;
}
class MessageBoxes;

// Saving what the station shows as a spreadsheet file, the way every "Exportar" does: an Excel
// workbook (Xlsx.h), or CSV (Csv.h) when the name ends in ".csv".

// Where to save, asked of the user (the save dialog, which asks before replacing a file); empty
// when cancelled. Tests put their own answer in its place.
using EscolhaArquivo = std::function<QString(const QString& titulo, const QString& sugestao)>;

// The name offered: "<prefixo>_AAAA-MM-DD_HH-MM.xlsx" in C:\Travuno.
QString SugestaoPlanilha(const QString& prefixo, const QDateTime& quando);

// True when `arquivo` is to be written as CSV: its name ends in ".csv", in any case.
bool EhCsv(const QString& arquivo);

// Writes `tabela` to `arquivo` (its type from the name) whole or not at all, then tells the user
// the file and `resumo`, or why it could not be written. True when written.
bool SalvarPlanilha(MessageBoxes& boxes, const QString& arquivo, const Tabela& tabela,
                    const QString& resumo);

// "Exportar" on the processing page: every row of the terminal view (`linhas`, DBGrid3) saved
// where the user chooses. A closed view has nothing to save and says so.
void ExportarLinhas(data::DataSet& linhas, MessageBoxes& boxes, const EscolhaArquivo& escolher,
                    const QDateTime& quando);
