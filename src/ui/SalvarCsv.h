#pragma once

#include "consolidation/Planilha.h"

#include <QString>

class QWidget;

// Asks where to save a CSV file: the save dialog adds ".csv" when no suffix is typed and asks
// before replacing an existing file. Empty when cancelled.
QString EscolherArquivoCsv(QWidget* parent, const QString& titulo, const QString& sugestao);
