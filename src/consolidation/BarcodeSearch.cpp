#include "consolidation/BarcodeSearch.h"

#include "consolidation/ConsolidationOutput.h"
#include "consolidation/LinhasTerminal.h"
#include "data/TravunoData.h"
#include "data/fb/FbError.h"
#include "station/MessageBoxes.h"
#include "station/StationContext.h"

#include <vector>

namespace {

const QString kLinhasBusca =
    QStringLiteral("select codigobarra,op, (qtde) as vqtde,descricao from contagem");

struct Achado {
    QString codigo;
    QString op;
    QString qtde;
    QString descricao;
};

// Rows of the terminal whose barcode matches, read through TQProcessar (the page's grid).
std::vector<Achado> procurar(data::DataSet& ds, const QString& chave) {
    std::vector<Achado> out;
    for (const QStringList& l : LerLinhas(ds, kLinhasBusca,
                                          {QStringLiteral("CODIGOBARRA"), QStringLiteral("OP"),
                                           QStringLiteral("VQTDE"), QStringLiteral("DESCRICAO")}))
        if (l[0].trimmed() == chave)
            out.push_back({l[0], l[1], l[2], l[3]});
    return out;
}

// A lost connection ends the search with one box; the rows listed so far stay.
QString perdida(const QString& onde, const fb::FbError& e) {
    return QStringLiteral("Conexão com %1 perdida: busca interrompida.\r\r%2")
        .arg(onde, e.message().simplified());
}

} // namespace

void BuscarCodigo(StationContext& ctx, ConsolidationOutput& out, TipoRegistro registro,
                  const QString& chave) {
    out.limparLista();
    const QString procurado = chave.trimmed();
    std::vector<Terminal> terminais;
    try {
        terminais = ListarTerminais(ctx.db, registro);
    } catch (const fb::FbError& e) {
        if (!e.isConnectionLoss())
            throw;
        ctx.boxes.error(perdida(QStringLiteral("a retaguarda"), e));
        return;
    }
    const int n = int(terminais.size());
    for (int i = 0; i < n; ++i) {
        const Terminal& t = terminais[size_t(i)];
        ctx.processEvents();
        out.progresso(i + 1, n, 0, 0);
        if (!AnexarTerminal(ctx.db, &ctx.boxes, t.caminho))
            return;
        std::vector<Achado> achados;
        try {
            achados = procurar(ctx.db.TQProcessar, procurado);
        } catch (const fb::FbError& e) {
            if (!e.isConnectionLoss())
                throw;
            ctx.boxes.error(perdida(QStringLiteral("o terminal ") + t.caminho, e));
            return;
        }
        for (const Achado& a : achados) {
            out.adicionarLinha(a.descricao);
            out.adicionarLinha(t.nome);
            out.adicionarLinha(a.codigo + QStringLiteral("  ") + a.op + QStringLiteral("  ") +
                               a.qtde + QStringLiteral(" - ") + a.descricao);
            out.adicionarLinha(QStringLiteral("___________________"));
            ctx.boxes.message(QStringLiteral("Achei!"));
        }
    }
    ctx.boxes.message(QStringLiteral("Concluido"));
}
