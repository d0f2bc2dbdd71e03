#pragma once

#include "consolidation/Planilha.h"

#include <QString>

class QFileDialog;
class QWidget;

// The save dialog of every "Exportar": an Excel workbook (.xlsx) offered first, CSV second. The
// suffix added to a name typed without one follows the type chosen; the dialog asks before
// replacing an existing file.
QFileDialog* DialogoPlanilha(QWidget* parent, const QString& titulo, const QString& sugestao);

// Asks where to save with that dialog. Empty when cancelled.
QString EscolherArquivoPlanilha(QWidget* parent, const QString& titulo, const QString& sugestao);
