#pragma once

#include "consolidation/TerminalRegistry.h"

struct StationContext;

// Opening the processing page and viewing a terminal's count in its grid (TQProcessar).

// Every opening of the page: connections renewed for the registry of `pagina` (the one shown),
// the back office connected when it never was. The registry the path selects is returned; when
// its page shows the selected terminal (ZQ) it is left for AbrirProcessamentoZq, else (DRAV) it
// is read again.
const BackOffice& PrepararProcessamento(StationContext& ctx, const BackOffice& pagina);

// A ZQ back office's page: its registry open, the back office connected again, and the selected
// terminal's count shown.
void AbrirProcessamentoZq(StationContext& ctx);

// "Visualizar Travuno": the selected terminal of the registry of `tipo` attached and its rows in
// TQProcessar. A terminal that cannot be attached is named in a box on the DRAV page and passed
// over in silence on the ZQ one. True when its rows are shown.
bool VisualizarTerminal(StationContext& ctx, const BackOffice& tipo);
