#pragma once

#include <QString>
#include <stdexcept>

namespace data {

// A failure of the data layer itself (unknown field, empty dataset, ...), as opposed to one
// reported by the database server (fb::FbError).
class DataError : public std::runtime_error {
public:
    explicit DataError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

} // namespace data
