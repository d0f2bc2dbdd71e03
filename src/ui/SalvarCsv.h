#pragma once

#include <QString>
#include <functional>

class QWidget;

// Asks where to save a CSV file: the save dialog adds ".csv" when no suffix is typed and asks
// before replacing an existing file. Empty when cancelled.
QString EscolherArquivoCsv(QWidget* parent, const QString& titulo, const QString& sugestao);

// The question as the pages ask it; tests put their own answer in its place.
using EscolhaArquivo = std::function<QString(const QString& titulo, const QString& sugestao)>;
