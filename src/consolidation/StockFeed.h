#pragma once

#include "consolidation/TerminalRegistry.h"
#include "station/ModuleState.h"

#include <QString>

struct StationContext;
class ConsolidationOutput;
class MessageBoxes;

// The stock feed: every registered terminal's count goes into the back-office stock, one
// terminal per transaction. Barcodes the back office does not know are listed and written to
// the unregistered-barcode file.
//
// Each row goes through the decision of FeedDecision.h. Rows whose update changed no product,
// or whose update (or file line) failed, are listed with the reason and the run ends with an
// error box giving their number instead of "Concluido"; rows that changed several products are
// fed and counted in the closing box.
//
// Every terminal fed gets a row of the feed's record (RegistroAlimentacao.h) in its own
// transaction. A run takes the back office's feed lock first (another station feeding: refused
// with its name), then compares each terminal with its record; when some terminal is not a plain
// new count, one box asks whether to feed as indicated (the default), everything again, or
// nothing. A commit whose answer is lost is looked up in the record after reconnecting.
//
// A run that stops early says in one box what it did: the terminals fed and committed before
// (a second run would add them again) and the failed rows so far. It stops at a terminal that
// cannot be attached, and at once when the back-office connection is lost (that terminal rolled
// back, no box per row); a terminal that fails in any other way is rolled back and the run ends
// with an error naming it (raised to the caller).

// DRAV back office: rows grouped by barcode and operation, codes always made 13 digits, the stock
// column chosen by ctx.state.vTipoEstoque; the old unregistered-barcode file is deleted first.
void CanectarTerminal_DRAV(StationContext& ctx, ConsolidationOutput& out);
// ZQ back office: one update per count row, only codes shorter than 13 made 13 digits, EST_F;
// "oPS" for each failed row; the unregistered-barcode file is appended to.
void CanectarTerminal_ZQ(StationContext& ctx, ConsolidationOutput& out);

// The DRAV feed's question: which stock column the count goes into (yes: EST1, no: ESTMEDIO).
// When "Conferir Estoque" ran, the question says which column it used (`conferido`).
ModuleState::TipoEstoque PerguntarEstoque(MessageBoxes& boxes, ModuleState::TipoEstoque conferido);

// "Alimentar Estoque" for the registry of `tipo`: the list emptied, then the DRAV column asked
// (either answer feeds) or the ZQ run confirmed, and the feed run.
void AlimentarEstoque(StationContext& ctx, ConsolidationOutput& out, const BackOffice& tipo);
