#pragma once

#include "consolidation/TerminalRegistry.h"

#include <QString>

struct StationContext;
class ConsolidationOutput;

// Looks for one barcode in the count of every terminal of a registry and lists each row found
// (description, terminal, the row, a separator), with an "Achei!" box per row, then "Concluido".
// The comparison is exact on the trimmed texts. A terminal that cannot be attached ends the
// search with its error box.
void BuscarCodigo(StationContext& ctx, ConsolidationOutput& out, TipoRegistro registro,
                  const QString& chave);
