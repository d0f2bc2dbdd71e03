#include "consolidation/StockFeed.h"

#include "consolidation/ConsolidationOutput.h"
#include "consolidation/LinhasTerminal.h"
#include "consolidation/TerminalRegistry.h"
#include "consolidation/UnregisteredFile.h"
#include "data/TravunoData.h"
#include "station/MessageBoxes.h"
#include "station/StationContext.h"
#include "util/cps.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

const QString kLinhasDrav = QStringLiteral(
    "select codigobarra,op, sum(qtde) as vqtde from contagem group by codigobarra,op");
const QString kLinhasZq = QStringLiteral("select codigobarra,op, (qtde) as vqtde from contagem");

const QString kBarraDrav =
    QStringLiteral("select codpro,codbarra from barra where codbarra = :codbarra");
const QString kBarraZq = QStringLiteral("select * from cod_barra where cod_barra = :cod_barra");

// An empty stock column takes the count: NULL counts as 0.
const QString kEst1Mais =
    QStringLiteral("update produto set Est1= (coalesce(Est1,0) + :qtde)  where codigo = :codigo");
const QString kEst1Menos =
    QStringLiteral("update produto set Est1= (coalesce(Est1,0) - :qtde)  where codigo = :codigo");
const QString kEstMedioMais = QStringLiteral(
    "update produto set Estmedio= (coalesce(Estmedio,0) + :qtde)  where codigo = :codigo");
const QString kEstMedioMenos = QStringLiteral(
    "update produto set Estmedio= (coalesce(Estmedio,0) - :qtde)  where codigo = :codigo");
const QString kEstFMais = QStringLiteral(
    "update produtos set Est_F= (coalesce(Est_F,0) + :qtde)  where cod_prod = :cod_prod");
const QString kEstFMenos = QStringLiteral(
    "update produtos set Est_F= (coalesce(Est_F,0) - :qtde)  where cod_prod = :cod_prod");

const QString kSeparador = QStringLiteral("  ");

struct LinhaContagem {
    QString codigo;
    QString op;
    QString qtde;
};

std::vector<LinhaContagem> lerLinhas(data::DataSet& ds, const QString& sql) {
    std::vector<LinhaContagem> out;
    for (const QStringList& l :
         LerLinhas(ds, sql,
                   {QStringLiteral("CODIGOBARRA"), QStringLiteral("OP"), QStringLiteral("VQTDE")}))
        out.push_back({l[0], l[1], l[2]});
    return out;
}

// Product code of a barcode through a lookup query; empty when the barcode is unregistered.
QString buscarProduto(data::DataSet& ds, const QString& sql, const QString& param,
                      const QString& codigo, const QString& campo) {
    ds.close();
    ds.setSql(sql);
    ds.setParam(param, codigo);
    ds.open();
    QString produto = ds.fieldByName(campo).asString().trimmed();
    ds.close();
    return produto;
}

void atualizarEstoque(data::DataSet& ds, const QString& sql, const QString& param,
                      const QString& produto, const QString& qtde) {
    ds.close();
    ds.setSql(sql);
    ds.setParam(QStringLiteral("qtde"), TrocaTexto(qtde, QStringLiteral(","), QStringLiteral(".")));
    ds.setParam(param, produto);
    ds.execSQL();
}

[[noreturn]] void operacaoDesconhecida(const QString& op) {
    throw std::runtime_error(QStringLiteral("Operação desconhecida: '%1'").arg(op).toStdString());
}

QString razao(const std::exception& e) {
    return QString::fromUtf8(e.what()).simplified();
}

// What sets the two feeds apart.
struct Alimentacao {
    TipoRegistro registro;
    const QString& sqlLinhas;
    data::Transaction& transacao;
    // Normalised code of a stored barcode.
    QString (*normalizar)(const QString&);
    // Feeds one row (the per-row unit); false when the barcode is unregistered.
    std::function<bool(const QString& codigo, const LinhaContagem&)> alimentar;
    // Called after a failed row has been listed.
    std::function<void()> aposFalha;
};

void executar(StationContext& ctx, ConsolidationOutput& out, const Alimentacao& a) {
    const std::vector<Terminal> terminais = ListarTerminais(ctx.db, a.registro);
    const int n = int(terminais.size());
    int falhas = 0;
    for (int i = 0; i < n; ++i) {
        const Terminal& t = terminais[size_t(i)];
        ctx.processEvents();
        out.progresso(i + 1, n, 0, 0);
        if (!AnexarTerminal(ctx.db, &ctx.boxes, t.caminho))
            return;
        try {
            const std::vector<LinhaContagem> linhas = lerLinhas(ctx.db.TQProcessar, a.sqlLinhas);
            const int m = int(linhas.size());
            for (int j = 0; j < m; ++j) {
                const LinhaContagem& l = linhas[size_t(j)];
                ctx.processEvents();
                out.progresso(i + 1, n, j + 1, m);
                if (l.codigo.trimmed().isEmpty())
                    continue;
                const QString codigo = a.normalizar(l.codigo);
                try {
                    if (!a.alimentar(codigo, l)) {
                        out.adicionarLinha(codigo);
                        GerarArquivoTXT(codigo + kSeparador + l.op + kSeparador + l.qtde);
                    }
                } catch (const std::exception& e) {
                    ++falhas;
                    out.adicionarLinha(
                        QStringLiteral("ERRO %1%2%3%4%5: %6")
                            .arg(codigo, kSeparador, l.op, kSeparador, l.qtde, razao(e)));
                    if (a.aposFalha)
                        a.aposFalha();
                }
            }
            a.transacao.commit();
        } catch (const std::exception& e) {
            try {
                a.transacao.rollback();
            } catch (...) {
                // the server may be gone; its transaction goes with it
            }
            throw std::runtime_error(
                QStringLiteral("Alimentação interrompida no terminal %1 (%2); as atualizações "
                               "deste terminal foram desfeitas.\r%3")
                    .arg(t.nome, t.caminho, QString::fromUtf8(e.what()))
                    .toStdString());
        }
    }
    if (falhas > 0)
        ctx.boxes.error(
            QStringLiteral("Concluido com erros: %1 linha(s) não foram processadas. Veja a lista.")
                .arg(falhas));
    else
        ctx.boxes.message(QStringLiteral("Concluido"));
}

QString codigoZq(const QString& codigo) {
    return codigo.size() < 13 ? ChaveTreze(codigo) : codigo;
}

} // namespace

void CanectarTerminal_DRAV(StationContext& ctx, ConsolidationOutput& out) {
    const auto tipo = ctx.state.vTipoEstoque;
    if (tipo == ModuleState::TipoEstoque::Nenhum)
        throw std::logic_error("stock column not chosen");
    const bool est1 = tipo == ModuleState::TipoEstoque::EST1;
    data::TravunoData& db = ctx.db;
    ApagarArquivoTXT();
    Alimentacao a{TipoRegistro::Drav,
                  kLinhasDrav,
                  db.TransProduto,
                  &ChaveTreze,
                  [&](const QString& codigo, const LinhaContagem& l) {
                      const QString produto =
                          buscarProduto(db.TBBarra, kBarraDrav, QStringLiteral("codbarra"), codigo,
                                        QStringLiteral("CODPRO"));
                      if (produto.isEmpty())
                          return false;
                      const QString op = l.op.trimmed();
                      if (op != QLatin1String("+") && op != QLatin1String("-"))
                          operacaoDesconhecida(l.op);
                      const bool mais = op == QLatin1String("+");
                      const QString& sql = est1 ? (mais ? kEst1Mais : kEst1Menos)
                                                : (mais ? kEstMedioMais : kEstMedioMenos);
                      atualizarEstoque(db.TBProduto, sql, QStringLiteral("codigo"), produto,
                                       l.qtde);
                      return true;
                  },
                  {}};
    executar(ctx, out, a);
}

void CanectarTerminal_ZQ(StationContext& ctx, ConsolidationOutput& out) {
    data::TravunoData& db = ctx.db;
    Alimentacao a{TipoRegistro::Zq,
                  kLinhasZq,
                  db.IBTransaction7,
                  &codigoZq,
                  [&](const QString& codigo, const LinhaContagem& l) {
                      const QString produto =
                          buscarProduto(db.TQBarraZQ, kBarraZq, QStringLiteral("cod_barra"),
                                        codigo.trimmed(), QStringLiteral("COD_PROD"));
                      if (produto.isEmpty())
                          return false;
                      const QString op = l.op.trimmed();
                      if (op != QLatin1String("+") && op != QLatin1String("-"))
                          operacaoDesconhecida(l.op);
                      atualizarEstoque(db.TQProdutoZQ,
                                       op == QLatin1String("+") ? kEstFMais : kEstFMenos,
                                       QStringLiteral("cod_prod"), produto, l.qtde);
                      return true;
                  },
                  [&] { ctx.boxes.message(QStringLiteral("oPS")); }};
    executar(ctx, out, a);
}
