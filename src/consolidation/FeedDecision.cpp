#include "consolidation/FeedDecision.h"

#include "consolidation/LinhasTerminal.h"
#include "data/ConnectionLost.h"
#include "data/TravunoData.h"
#include "data/fb/FbError.h"
#include "util/Conversao.h"

#include <QLocale>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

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

// Runs `sql` with the row's quantity and product code.
void executarAtualizacao(data::DataSet& ds, const QString& sql, const QString& chave,
                         const DecisaoLinha& d, Quantidade qtde) {
    ds.close();
    ds.setSql(sql);
    ds.setParam(QStringLiteral("qtde"), qtde);
    ds.setParam(chave, d.produto);
    ds.execSQL();
}

} // namespace

Quantidade QuantidadeDaLinha(const QString& qtde, const QLocale& locale) {
    try {
        return ParaQuantidade(qtde.trimmed(), locale);
    } catch (const ConversionError&) {
        throw std::runtime_error(
            QStringLiteral("Quantidade inválida: '%1'").arg(qtde).toStdString());
    }
}

std::vector<LinhaContagem> LerLinhasAlimentacao(data::TravunoData& db, const BackOffice& tipo,
                                                qint64 desde, qint64 ate) {
    std::vector<LinhaContagem> out;
    for (const QStringList& l :
         LerLinhas(db.TQProcessar, SqlLinhasAlimentacao(tipo),
                   {QStringLiteral("CODIGOBARRA"), QStringLiteral("OP"), QStringLiteral("VQTDE")},
                   {{QStringLiteral("desde"), desde}, {QStringLiteral("ate"), ate}}))
        out.push_back({l[0], l[1], l[2]});
    return out;
}

QString NormalizarCodigo(const BackOffice& tipo, const QString& codigo) {
    return tipo.normalizar(codigo);
}

DecisaoLinha DecidirLinha(data::TravunoData& db, const BackOffice& tipo, const QString& codigo,
                          const LinhaContagem& linha) {
    DecisaoLinha d;
    d.codigo = codigo;
    // A normalised DRAV code is 13 digits: trimming it changes nothing.
    d.produto = buscarProduto(db.*tipo.barra, tipo.sqlBarra, tipo.parametroBarra, codigo.trimmed(),
                              tipo.campoProdutoBarra);
    if (d.produto.isEmpty())
        return d;
    const QString op = linha.op.trimmed();
    if (op != QLatin1String("+") && op != QLatin1String("-"))
        throw std::runtime_error(
            QStringLiteral("Operação desconhecida: '%1'").arg(linha.op).toStdString());
    d.acao = DecisaoLinha::Acao::Atualizar;
    d.somar = op == QLatin1String("+");
    return d;
}

qint64 AtualizarEstoque(data::TravunoData& db, const BackOffice& tipo,
                        ModuleState::TipoEstoque estoque, const DecisaoLinha& d,
                        const QString& qtde) {
    data::DataSet& ds = db.*tipo.produto;
    const QString& chave = tipo.chaveProduto;
    const BackOffice::Estoque& coluna = tipo.estoque(estoque);
    const QString& sql = d.somar ? coluna.sqlMais : coluna.sqlMenos;
    const Quantidade q = QuantidadeDaLinha(qtde, db.locale());
    // The key the update gives back tells one row from none in the same round trip; asking the
    // statement for its count would take another one per row.
    try {
        executarAtualizacao(ds, sql + QStringLiteral(" returning ") + chave, chave, d, q);
        return ds.returnedField(chave).isNull() ? 0 : 1;
    } catch (const fb::FbError& e) {
        if (!e.isMultipleRows())
            throw;
        // A server that describes the update as selectable has not undone what it did before it
        // refused the second row: running it again would feed those products twice.
        if (ds.executedSelectable())
            return std::max<qint64>(2, ds.rowsAffected());
    }
    // The back office holds the code more than once and the server undid the update: run it as
    // it is, for every row, and count them.
    executarAtualizacao(ds, sql, chave, d, q);
    return ds.rowsAffected();
}

namespace {

// The update by barcode in one request, which says the product it changed; nothing when the row
// is left for the two requests of DecidirLinha and AtualizarEstoque.
std::optional<DecisaoLinha> AtualizarPelaBarra(data::TravunoData& db, const BackOffice& tipo,
                                               ModuleState::TipoEstoque estoque,
                                               const QString& codigo, const LinhaContagem& linha,
                                               const QString& op) {
    data::DataSet& ds = db.*tipo.produto;
    const BackOffice::Estoque& coluna = tipo.estoque(estoque);
    const QString& sql =
        op == QLatin1String("+") ? coluna.sqlMaisPelaBarra : coluna.sqlMenosPelaBarra;
    ds.close();
    ds.setSql(sql + QStringLiteral(" returning ") + tipo.chaveProduto);
    ds.setParam(tipo.parametroBarra, codigo.trimmed());
    try {
        ds.setParam(QStringLiteral("qtde"), QuantidadeDaLinha(linha.qtde, db.locale()));
        ds.execSQL();
        const data::Field produto = ds.returnedField(tipo.chaveProduto);
        if (!produto.isNull()) {
            DecisaoLinha d;
            d.acao = DecisaoLinha::Acao::Atualizar;
            d.codigo = codigo;
            d.produto = produto.asString().trimmed();
            d.somar = op == QLatin1String("+");
            d.alteradas = 1;
            return d;
        }
    } catch (const data::ConnectionLost&) {
        throw;
    } catch (const fb::FbError& e) {
        // A server that describes the update as selectable keeps what it changed before it
        // refused the second row: it must not run again.
        if (e.isMultipleRows() && ds.executedSelectable()) {
            const qint64 alteradas = std::max<qint64>(2, ds.rowsAffected());
            DecisaoLinha d = DecidirLinha(db, tipo, codigo, linha);
            d.alteradas = alteradas;
            return d;
        }
        // Anything else the server undid: the two requests below meet the row as they
        // would have (an unregistered barcode is listed whatever its quantity).
    } catch (const std::exception&) {
        // a quantity the parameter cannot take: the same
    }
    return std::nullopt;
}

} // namespace

DecisaoLinha DecidirEAtualizar(data::TravunoData& db, const BackOffice& tipo,
                               ModuleState::TipoEstoque estoque, const QString& codigo,
                               const LinhaContagem& linha) {
    const QString op = linha.op.trimmed();
    if (op == QLatin1String("+") || op == QLatin1String("-")) {
        if (std::optional<DecisaoLinha> d =
                AtualizarPelaBarra(db, tipo, estoque, codigo, linha, op))
            return *std::move(d);
    }
    DecisaoLinha d = DecidirLinha(db, tipo, codigo, linha);
    if (d.acao == DecisaoLinha::Acao::Atualizar)
        d.alteradas = AtualizarEstoque(db, tipo, estoque, d, linha.qtde);
    return d;
}

ResultadoAtualizacao ResultadoDe(qint64 linhasAlteradas) {
    if (linhasAlteradas <= 0)
        return ResultadoAtualizacao::ProdutoNaoEncontrado;
    return linhasAlteradas == 1 ? ResultadoAtualizacao::Alimentada
                                : ResultadoAtualizacao::VariosProdutos;
}

std::vector<ProdutoAtual> LerProdutos(data::DataSet& ds, const BackOffice& tipo,
                                      ModuleState::TipoEstoque estoque, const DecisaoLinha& d) {
    ds.close();
    ds.setSql(tipo.estoque(estoque).sqlProdutos);
    ds.setParam(tipo.chaveProduto, d.produto);
    ds.open();
    ds.fetchAll();
    std::vector<ProdutoAtual> out;
    for (int r = 0; r < ds.fetchedCount(); ++r) {
        const fb::Cell& estoqueAtual = ds.cell(r, 2);
        out.push_back({ds.cell(r, 0).text.trimmed(), ds.cell(r, 1).text,
                       estoqueAtual.isNull
                           ? std::nullopt
                           : std::optional<double>(estoqueAtual.native.toDouble())});
    }
    ds.close();
    return out;
}

double EstoqueApos(std::optional<double> estoque, bool somar, Quantidade qtde) {
    // The number the update binds, as the server takes it into a double: both operands are
    // exact doubles, so the quotient is the double nearest the decimal.
    const double q = double(qtde.decimilesimos) / 10000.0;
    const double atual = estoque.value_or(0);
    return somar ? atual + q : atual - q;
}
