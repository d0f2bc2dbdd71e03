#pragma once

#include "consolidation/TerminalRegistry.h"

#include <QString>

struct StationContext;
class ConsolidationOutput;

// Looks for one barcode in the count of every terminal of a registry and lists each row found
// (description, terminal, the row, a separator), with an "Achei!" box per row, then "Concluido".
// The comparison is exact on the trimmed texts. A terminal that cannot be attached, or a
// connection lost on the way (the back office while the registry is read, a terminal while its
// rows are), ends the search with one error box; the rows listed so far stay.
void BuscarCodigo(StationContext& ctx, ConsolidationOutput& out, const BackOffice& registro,
                  const QString& chave);
