#pragma once

#include <QString>

struct StationContext;
class ConsolidationOutput;

// The stock feed: every registered terminal's count goes into the back-office stock, one
// terminal per transaction. Barcodes the back office does not know are listed and written to
// the unregistered-barcode file.
//
// Rows whose update (or file line) fails are listed with the reason and the run ends with an
// error box giving their number instead of "Concluido". A terminal that cannot be attached ends
// the run with its error box; one that fails in any other way has its updates rolled back and
// ends the run with an error naming it (raised to the caller). Terminals done before stay
// committed.

// DRAV back office: rows grouped by barcode and operation, codes always made 13 digits, the stock
// column chosen by ctx.state.vTipoEstoque; the old unregistered-barcode file is deleted first.
void CanectarTerminal_DRAV(StationContext& ctx, ConsolidationOutput& out);
// ZQ back office: one update per count row, only codes shorter than 13 made 13 digits, EST_F;
// "oPS" for each failed row; the unregistered-barcode file is appended to.
void CanectarTerminal_ZQ(StationContext& ctx, ConsolidationOutput& out);
