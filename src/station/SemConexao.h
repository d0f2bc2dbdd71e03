#pragma once

#include <QString>

namespace data {
class ConnectionLost;
}

// What the operator reads when a database cannot be reached: which one (the back office or the
// count database), its name, what to do (`conselho`, may be empty) and the server's own text.
QString TextoSemConexao(const data::ConnectionLost& e, const QString& conselho = QString());
