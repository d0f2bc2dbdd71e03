#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace data {
class DataSet;
}

// Every row of a terminal's count, read in full through `ds` (the processing page's grid shows
// them) and kept apart from it, so a walk over them does not depend on the dataset staying open.
// Each row holds the texts of `campos`, in that order; NULL reads as empty text.
std::vector<QStringList> LerLinhas(data::DataSet& ds, const QString& sql,
                                   const QStringList& campos);
