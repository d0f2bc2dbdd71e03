#pragma once

#include "data/fb/Value.h"

#include <QString>
#include <utility>
#include <vector>

namespace data {

class DataSet;

using NamedValues = std::vector<std::pair<QString, fb::Value>>;

// Asks one question of one column through `ds` (DataSet::firstValue): sets `sql` and its named
// parameters and returns the value of the first row as text ("" when there is no row or the
// value is null). The dataset is left closed.
QString SingleValue(DataSet& ds, const QString& sql, const NamedValues& params = {});

} // namespace data
