#include "consolidation/VisualizacaoTerminal.h"

#include "consolidation/LinhasTerminal.h"
#include "data/TravunoData.h"
#include "station/ModuleState.h"
#include "station/Station.h"
#include "station/StationContext.h"

TipoRegistro PrepararProcessamento(StationContext& ctx, TipoRegistro pagina) {
    RenovarConexoes(ctx.db, pagina);
    if (ctx.state.vCaminhoDados.isEmpty())
        ctx.station.ConectarDRAV();
    if (ContemZq(ctx.state.vCaminhoDados))
        return TipoRegistro::Zq;
    AbrirRegistroDrav(ctx.db);
    return TipoRegistro::Drav;
}

void AbrirProcessamentoZq(StationContext& ctx) {
    GarantirRegistro(ctx.db, TipoRegistro::Zq);
    ctx.station.ConectarDRAV();
    VisualizarTerminal(ctx, TipoRegistro::Zq);
    ctx.db.TQPesq.close();
}

bool VisualizarTerminal(StationContext& ctx, TipoRegistro tipo) {
    const bool drav = tipo == TipoRegistro::Drav;
    if (!drav)
        GarantirRegistro(ctx.db, tipo);
    const Terminal t = TerminalAtual(ctx.db, tipo);
    if (!AnexarTerminal(ctx.db, drav ? &ctx.boxes : nullptr, t.caminho))
        return false;
    data::DataSet& linhas = ctx.db.TQProcessar;
    linhas.close();
    linhas.setSql(SqlLinhasVisualizacao());
    linhas.open();
    return true;
}
