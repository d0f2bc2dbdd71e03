/*
 * Opens the processing page and shows a terminal's count. PrepararProcessamento renews the
 * connections and picks the registry from the data path, and AbrirProcessamentoZq makes the ZQ
 * page show its selected terminal. VisualizarTerminal attaches the selected terminal's database
 * and reloads TQProcessar with the viewing query; with the registry closed, TerminalAtual yields
 * an empty path and the attach fails.
 */
#include "consolidation/VisualizacaoTerminal.h"

#include "consolidation/LinhasTerminal.h"
#include "data/TravunoData.h"
#include "station/BackOffice.h"
#include "station/Station.h"
#include "station/StationContext.h"

const BackOffice& PrepararProcessamento(StationContext& ctx, const BackOffice& pagina) {
    RenovarConexoes(ctx.db, pagina);
    if (ctx.state.vCaminhoDados.isEmpty())
        ctx.station.ConectarDRAV();
    const BackOffice& tipo = RegistroDoCaminho(ctx.state.vCaminhoDados);
    if (!tipo.mostraTerminalAoAbrir)
        AbrirRegistro(ctx.db, tipo);
    return tipo;
}

void AbrirProcessamentoZq(StationContext& ctx) {
    GarantirRegistro(ctx.db, BackOffice::Zq());
    ctx.station.ConectarDRAV();
    VisualizarTerminal(ctx, BackOffice::Zq());
    ctx.db.TQPesq.close();
}

bool VisualizarTerminal(StationContext& ctx, const BackOffice& tipo) {
    if (tipo.abreRegistroAoVisualizar)
        GarantirRegistro(ctx.db, tipo);
    const Terminal t = TerminalAtual(ctx.db, tipo);
    if (!AnexarTerminal(ctx.db, tipo.avisaTerminalInacessivel ? &ctx.boxes : nullptr, t.caminho))
        return false;
    data::DataSet& linhas = ctx.db.TQProcessar;
    // Closed before its query is replaced and reopened, so the grid shows the rows of the terminal
    // just attached.
    linhas.close();
    linhas.setSql(SqlLinhasVisualizacao());
    linhas.open();
    return true;
}
