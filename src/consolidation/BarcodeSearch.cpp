/*
 * Searches every terminal registered for a back office for rows whose barcode equals a key, and
 * lists each match in the consolidation output. Terminals are attached one at a time, and each
 * match is read through the TQProcessar dataset. The search stops early when a terminal cannot be
 * attached or the connection is lost; in both cases the rows already listed stay.
 */
#include "consolidation/BarcodeSearch.h"

#include "consolidation/ConsolidationOutput.h"
#include "consolidation/LinhasTerminal.h"
#include "data/ConnectionLost.h"
#include "data/TravunoData.h"
#include "station/MessageBoxes.h"
#include "station/SemConexao.h"
#include "station/StationContext.h"

#include <vector>

namespace {

struct Achado {
    QString codigo;
    QString op;
    QString qtde;
    QString descricao;
};

// Rows of the terminal whose barcode matches, read through TQProcessar (the page's grid).
std::vector<Achado> procurar(data::DataSet& ds, const QString& chave) {
    std::vector<Achado> out;
    // Reads every row of the terminal and keeps exact, case-sensitive matches of the trimmed
    // barcode. The caller trims the key.
    for (const QStringList& l : LerLinhas(ds, SqlLinhasVisualizacao(),
                                          {QStringLiteral("CODIGOBARRA"), QStringLiteral("OP"),
                                           QStringLiteral("VQTDE"), QStringLiteral("DESCRICAO")}))
        if (l[0].trimmed() == chave)
            out.push_back({l[0], l[1], l[2], l[3]});
    return out;
}

// Lists every row matching `procurado` in each terminal, up to one that cannot be attached (its
// box shown).
void procurarEmTodos(StationContext& ctx, ConsolidationOutput& out, const BackOffice& registro,
                     const QString& procurado) {
    const std::vector<Terminal> terminais = ListarTerminais(ctx.db, registro);
    const int n = int(terminais.size());
    for (int i = 0; i < n; ++i) {
        const Terminal& t = terminais[size_t(i)];
        // Events are processed before each terminal, and the progress shows 1-based position out
        // of n.
        ctx.processEvents();
        out.progresso(i + 1, n, 0, 0);
        // An attach failure has already shown its box; returning here also skips the "Concluido"
        // message.
        if (!AnexarTerminal(ctx.db, &ctx.boxes, t.caminho))
            return;
        for (const Achado& a : procurar(ctx.db.TQProcessar, procurado)) {
            out.adicionarLinha(a.descricao);
            out.adicionarLinha(t.nome);
            out.adicionarLinha(a.codigo + QStringLiteral("  ") + a.op + QStringLiteral("  ") +
                               a.qtde + QStringLiteral(" - ") + a.descricao);
            out.adicionarLinha(QStringLiteral("___________________"));
            // Each match stops the search with its own box until the operator dismisses it.
            ctx.boxes.message(QStringLiteral("Achei!"));
        }
    }
    ctx.boxes.message(QStringLiteral("Concluido"));
}

} // namespace

void BuscarCodigo(StationContext& ctx, ConsolidationOutput& out, const BackOffice& registro,
                  const QString& chave) {
    // The list is cleared only here, so a lost connection leaves the partial results visible.
    out.limparLista();
    try {
        procurarEmTodos(ctx, out, registro, chave.trimmed());
    } catch (const data::ConnectionLost& e) {
        // the rows found so far stay listed
        ctx.boxes.error(TextoSemConexao(e, QStringLiteral("Busca interrompida.")));
    }
}
