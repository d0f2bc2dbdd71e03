#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace data {

class DataSet;

using NamedValues = std::vector<std::pair<QString, std::optional<QString>>>;

// Asks one question through `ds`: closes it, sets `sql` and its named parameters, opens it and
// returns `column` of the first row as text ("" when there is no row or the value is null).
// The dataset is left open on the answer.
QString SingleValue(DataSet& ds, const QString& sql, const QString& column,
                    const NamedValues& params = {});

} // namespace data
