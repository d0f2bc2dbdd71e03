#pragma once

#include "consolidation/Tabela.h"

#include <QByteArray>

// Tables saved as an Excel workbook (.xlsx), one sheet: text cells stay text whatever they hold
// (a barcode keeps its leading zeros and every digit); numbers are number cells shown with
// thousands grouped and as many decimals as their column holds. The header row is bold, frozen
// and carries the filter; each column is as wide as its contents, up to a limit. Raises
// std::runtime_error with a message for the user when the table cannot be written.
QByteArray GerarXlsx(const Tabela& tabela);
