#pragma once

#include <QString>

namespace data {
class DataSet;
}

// The password that opens the processing tab and the "Utilitário" menu.
enum class Senha { Aceita, Recusada };

// Checks a typed password (as typed; blanks around it are ignored in the comparisons) against
// the back office's operator passwords, read through `busca`, and the master password of the
// configuration. The master password opens even when the operator query fails, as it always does
// on a ZQ back office; for any other text that failure is raised to the caller.
Senha ConferirSenha(data::DataSet& busca, const QString& digitada);
