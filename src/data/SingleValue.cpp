#include "data/SingleValue.h"

#include "data/DataSet.h"

namespace data {

QString SingleValue(DataSet& ds, const QString& sql, const QString& column,
                    const NamedValues& params) {
    ds.close();
    ds.setSql(sql);
    for (const auto& [name, value] : params)
        ds.setParam(name, value);
    ds.open();
    return ds.fieldByName(column).asString();
}

} // namespace data
