#pragma once

#include "consolidation/TerminalRegistry.h"
#include "data/fb/Value.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace data {
class DataSet;
}

// The statements that read a terminal's count, one per use, all here so that the view, the feed
// and the search read the same table the same way.

// "Visualizar Travuno" and the barcode search: every row as counted, with its description.
QString SqlLinhasVisualizacao();
// The feed: the rows numbered above :desde and up to :ate; DRAV sums each barcode and
// operation, ZQ takes every row as it stands.
QString SqlLinhasAlimentacao(const BackOffice& tipo);

// Every row of a terminal's count, read in full through `ds` (the processing page's grid shows
// them) and kept apart from it, so a walk over them does not depend on the dataset staying open.
// Each row holds the texts of `campos`, in that order; NULL reads as empty text. `parametros`
// are bound by name.
std::vector<QStringList>
LerLinhas(data::DataSet& ds, const QString& sql, const QStringList& campos,
          const std::vector<std::pair<QString, fb::Value>>& parametros = {});
