#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

namespace data {
class DataSet;
}
class MessageBoxes;

// Saving what the station shows as a spreadsheet file (Csv.h), the way every "Exportar" does.

// Where to save, asked of the user (the save dialog, which asks before replacing a file); empty
// when cancelled. Tests put their own answer in its place.
using EscolhaArquivo = std::function<QString(const QString& titulo, const QString& sugestao)>;

// The name offered: "<prefixo>_AAAA-MM-DD_HH-MM.csv" in C:\Travuno.
QString SugestaoPlanilha(const QString& prefixo, const QDateTime& quando);

// Writes `bytes` to `arquivo` whole or not at all, then tells the user the file and `resumo`, or
// why it could not be written. True when written.
bool SalvarPlanilha(MessageBoxes& boxes, const QString& arquivo, const QByteArray& bytes,
                    const QString& resumo);

// "Exportar" on the processing page: every row of the terminal view (`linhas`, DBGrid3) saved
// where the user chooses. A closed view has nothing to save and says so.
void ExportarLinhas(data::DataSet& linhas, MessageBoxes& boxes, const EscolhaArquivo& escolher,
                    const QDateTime& quando);
