#pragma once

#include "util/Conversao.h"

#include <QString>
#include <functional>

namespace data {
class TravunoData;
}

// Rows counted while the back office could not be asked. Each is stored in CONTAGEM as any other
// row, with an empty description, and marked by its NREG in CONTAGEM_PENDENTE, a table of the
// station's own in the count database (CONTAGEM itself keeps its columns). The description is
// looked up once the back office answers again, and the mark cleared.

// Stores one row with an empty description and its mark, in one unit of work on DBTRAVUNO; fails
// as GravarContagem does. A count database made without the mark table gets it first.
void GravarSemDescricao(data::TravunoData& db, const QString& codigobarra, const QString& op,
                        Quantidade qtde);

// Rows of the count database on DBTRAVUNO still marked; 0 when it has no mark table.
int ContarSemDescricao(data::TravunoData& db);

// Looks each marked row up in the back office (DB_DAT, named in `caminhoDados`, looked up
// as the entry does), writes the description found and clears the mark, one commit per row. A
// code the back office does not know keeps its empty description; a mark whose row is gone is
// cleared. Stops early when `parar` says so. Returns how many rows are still marked. A lost or
// silent back office comes out as data::ConnectionLost, the rows done so far kept.
int CompletarDescricoes(data::TravunoData& db, const QString& caminhoDados,
                        const std::function<bool()>& parar);
