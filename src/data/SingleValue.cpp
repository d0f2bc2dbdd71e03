/*
 * Closes `ds` before setting the new statement, then sets each parameter and reads the first row's
 * value.
 */
#include "data/SingleValue.h"

#include "data/DataSet.h"

namespace data {

QString SingleValue(DataSet& ds, const QString& sql, const NamedValues& params) {
    ds.close();
    ds.setSql(sql);
    for (const auto& [name, value] : params)
        ds.setParam(name, value);
    return ds.firstValue().value_or(QString());
}

} // namespace data
