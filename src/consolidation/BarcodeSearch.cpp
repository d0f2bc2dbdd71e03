#include "consolidation/BarcodeSearch.h"

#include "consolidation/ConsolidationOutput.h"
#include "data/TravunoData.h"
#include "ui/MessageBoxes.h"
#include "ui/StationContext.h"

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
    ds.close();
    ds.setSql(kLinhasBusca);
    ds.open();
    ds.fetchAll();
    const int codigo = ds.fieldIndex(QStringLiteral("CODIGOBARRA"));
    const int op = ds.fieldIndex(QStringLiteral("OP"));
    const int qtde = ds.fieldIndex(QStringLiteral("VQTDE"));
    const int descricao = ds.fieldIndex(QStringLiteral("DESCRICAO"));
    auto texto = [&](int row, int col) {
        const auto& c = ds.cell(row, col);
        return c.isNull ? QString() : c.text;
    };
    std::vector<Achado> out;
    for (int r = 0; r < ds.fetchedCount(); ++r)
        if (texto(r, codigo).trimmed() == chave)
            out.push_back({texto(r, codigo), texto(r, op), texto(r, qtde), texto(r, descricao)});
    return out;
}

} // namespace

void BuscarCodigo(StationContext& ctx, ConsolidationOutput& out, TipoRegistro registro,
                  const QString& chave) {
    out.limparLista();
    const QString procurado = chave.trimmed();
    const std::vector<Terminal> terminais = ListarTerminais(ctx.db, registro);
    const int n = int(terminais.size());
    for (int i = 0; i < n; ++i) {
        const Terminal& t = terminais[size_t(i)];
        ctx.processEvents();
        out.progresso(i + 1, n, 0, 0);
        if (AnexarTerminal(ctx.db, t.caminho)) {
            ctx.boxes.error(QStringLiteral("Não foi possível localizar ao banco!\r") + t.caminho);
            return;
        }
        for (const Achado& a : procurar(ctx.db.TQProcessar, procurado)) {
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
