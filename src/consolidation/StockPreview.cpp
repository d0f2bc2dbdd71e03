/*
 * Predicts what the stock feed would do, without writing anything. Previsao is plugged into the
 * shared walk (PercorrerAlimentacao) as its step handler. It reads each product's stock once
 * through a read-only transaction and applies every row's decision to that in-memory copy. Each
 * terminal's changes wait in antes_ and aplicadas_ until the walk reports the terminal concluded
 * (changes kept) or interrupted (changes restored and its rows relisted), as the feed commits or
 * rolls back per terminal. TabelaDaPrevia turns the resulting PreviaAlimentacao into one
 * spreadsheet table. ConferirEstoque asks for the column the way the feed does, and keeps that
 * column only when the preview completes.
 */
#include "consolidation/StockPreview.h"

#include "consolidation/FeedWalk.h"
#include "consolidation/RegistroAlimentacao.h"
#include "consolidation/StockFeed.h"
#include "data/ConnectionLost.h"
#include "data/DataSet.h"
#include "data/Transaction.h"
#include "data/TravunoData.h"
#include "data/fb/ValueText.h"
#include "station/MessageBoxes.h"
#include "station/SemConexao.h"
#include "station/StationContext.h"
#include "util/Conversao.h"

#include <map>

// Each reason has its own text for the table's Motivo column; the empty return after the switch
// covers only a value outside the enum.
QString TextoMotivo(LinhaNaoAplicada::Motivo m) {
    switch (m) {
    case LinhaNaoAplicada::Motivo::CodigoNaoCadastrado:
        return QStringLiteral("Código de barras não cadastrado");
    case LinhaNaoAplicada::Motivo::ProdutoNaoEncontrado:
        return QStringLiteral("Produto não encontrado");
    case LinhaNaoAplicada::Motivo::TerminalInacessivel:
        return QStringLiteral("Terminal inacessível: a alimentação para aqui");
    case LinhaNaoAplicada::Motivo::TerminalNaoAlcancado:
        return QStringLiteral("Terminal não alcançado: a alimentação para antes");
    case LinhaNaoAplicada::Motivo::TerminalInterrompido:
        return QStringLiteral("Terminal interrompido: a alimentação desfaz este terminal e para");
    case LinhaNaoAplicada::Motivo::Falha:
        return QStringLiteral("Erro na linha");
    case LinhaNaoAplicada::Motivo::TerminalJaAlimentado:
        return QStringLiteral("Terminal já alimentado nesta coluna: fica de fora");
    case LinhaNaoAplicada::Motivo::TerminalAlterado:
        return QStringLiteral("Terminal alterado depois da alimentação: fica de fora");
    }
    return QString();
}

// Fifteen significant digits, as the station shows every floating-point value it reads: a sum
// such as 100 + 0.1 + 0.2 reads 100,3 here as it does in the grids.
std::optional<double> QuantidadeDoTexto(const QString& qtde, const QLocale& locale) {
    // A ConversionError from ParaDecimal gives no value, so a quantity that is not a number is
    // shown as its own text instead of stopping the table.
    try {
        return ParaDecimal(qtde, locale);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

QString TextoQuantidade(double v, const QLocale& locale) {
    return fb::doubleText(v, locale);
}

namespace {

// QString::number ignores the locale and always writes "." as the separator, as Celula::deNumero
// requires. With 15 significant digits, 0.1 + 0.2 (0.30000000000000004) is written "0.3".
QString TextoQuantidadeNumero(double v) {
    return QString::number(v, 'g', 15);
}

// A row's quantity as the table's number; a text that is no number stays the text it is.
Celula quantidadeNaTabela(const QString& qtde, const QLocale& locale) {
    const std::optional<double> v = QuantidadeDoTexto(qtde, locale);
    // It is written with QLocale::c() so the number cell gets "." whatever the station's locale; a
    // text that is no number becomes a text cell.
    return v ? Celula::deNumero(TextoQuantidade(*v, QLocale::c())) : Celula::deTexto(qtde);
}

} // namespace

Tabela TabelaDaPrevia(const PreviaAlimentacao& p, std::optional<double> minimo) {
    Tabela t;
    t.cabecalho = {
        QStringLiteral("Situação"),      QStringLiteral("Código de barras"),
        QStringLiteral("Produto"),       QStringLiteral("Descrição"),
        QStringLiteral("Estoque atual"), QStringLiteral("Contado (+)"),
        QStringLiteral("Contado (-)"),   QStringLiteral("Estoque após"),
        QStringLiteral("Diferença"),     QStringLiteral("Terminal"),
        QStringLiteral("Motivo"),
    };
    const auto texto = &Celula::deTexto;
    const auto numero = [](double v) { return Celula::deNumero(TextoQuantidadeNumero(v)); };
    std::vector<LinhaTabela>& linhas = t.linhas;
    auto produto = [&](const ProdutoPrevisto& x) {
        // The filter applies only to products. With minimo 5, a product going from 10 to 14
        // (difference 4) is left out, while one going from 10 to 4 (difference -6) stays. With
        // nullopt every product stays; rows that would not be applied are never filtered.
        if (!DiferencaMaior(x, minimo))
            return;
        linhas.push_back(
            {texto(QStringLiteral("Alterar")), texto(x.codigos.join(QStringLiteral(", "))),
             texto(x.produto), texto(x.descricao),
             x.estoqueAtual ? numero(*x.estoqueAtual) : texto(QString()), numero(x.mais),
             numero(x.menos), numero(x.estoqueApos), numero(x.diferenca()),
             texto(x.terminais.join(QStringLiteral(", "))), texto(QString())});
    };
    for (const ProdutoPrevisto& x : p.produtos)
        produto(x);
    for (const LinhaNaoAplicada& n : p.naoAplicadas) {
        // The quantity goes under "Contado (+)" or "Contado (-)" according to the trimmed op; an
        // op that is neither leaves both cells empty.
        const bool mais = n.op.trimmed() == QLatin1String("+");
        const bool menos = n.op.trimmed() == QLatin1String("-");
        const Celula qtde = quantidadeNaTabela(n.qtde, p.locale);
        QString motivo = TextoMotivo(n.motivo);
        // A detail follows the reason, for example "Erro na linha: <failure text>".
        if (!n.detalhe.isEmpty())
            motivo += QStringLiteral(": ") + n.detalhe;
        linhas.push_back({texto(QStringLiteral("Não aplicar")), texto(n.codigo), texto(n.produto),
                          texto(QString()), texto(QString()), mais ? qtde : texto(QString()),
                          menos ? qtde : texto(QString()), texto(QString()), texto(QString()),
                          texto(n.terminal), texto(motivo)});
    }
    return t;
}

namespace {

// A blank name falls back to the path. This text identifies the terminal in every list of the
// preview.
QString nomeDe(const Terminal& t) {
    return t.nome.trimmed().isEmpty() ? t.caminho : t.nome.trimmed();
}

// Keeps each code or terminal once, in the order it was first met.
void acrescentar(QStringList& lista, const QString& texto) {
    if (!lista.contains(texto))
        lista << texto;
}

// The preview's part of the walk: each decision is applied to a copy of the stock read once per
// product, each terminal's changes kept apart until it is "committed", as the feed commits it.
class Previsao : private PassosAlimentacao {
public:
    // transacao_ must stay declared before produtos_, which is built on it. The column and its
    // display name are resolved up front from tipo and estoque.
    Previsao(StationContext& ctx, const BackOffice& tipo, ModuleState::TipoEstoque estoque)
        : ctx_(ctx), tipo_(tipo), estoque_(estoque),
          transacao_(QStringLiteral("TransPrevia"), ctx.db.DB_DAT),
          produtos_(QStringLiteral("TQPrevia"), ctx.db.DB_DAT, transacao_) {
        p_.locale = ctx.db.locale();
        p_.coluna = ColunaDoEstoque(tipo, estoque);
        p_.nomeColuna = tipo.estoque(estoque).nome;
    }

    PreviaAlimentacao executar(
        const std::function<void(int terminal, int terminais, int linha, int linhas)>& progresso) {
        // what the feed's question would say, and its default answer
        situacoes_ = LerSituacoes(ctx_, tipo_, p_.coluna);
        p_.situacoes = DescreverSituacoes(situacoes_);
        // The walk takes the terminals as the feed's question would by default (Indicado), using
        // the situations just read for this column.
        PercorrerAlimentacao(ctx_, tipo_, situacoes_, EscolhaAlimentacao::Indicado, *this,
                             [&](int t, int n, int l, int m) {
                                 // The total terminal count comes from the walk's progress
                                 // callback.
                                 p_.terminais = n;
                                 progresso(t, n, l, m);
                             });
        transacao_.deactivate(); // it only read
        // A product read only by a terminal that was later rolled back has its terminal list
        // restored to empty, and so is dropped here.
        for (const ProdutoPrevisto& x : estado_)
            if (!x.terminais.isEmpty())
                p_.produtos.push_back(x);
        // p_ is moved out, so each Previsao yields one preview; PreverAlimentacao builds a new one
        // per call.
        return std::move(p_);
    }

private:
    void inacessivel(const std::vector<Terminal>& terminais, size_t i) override {
        // The detail is the terminal's path. The preview then stops here, as the feed does.
        p_.naoAplicadas.push_back({LinhaNaoAplicada::Motivo::TerminalInacessivel,
                                   nomeDe(terminais[i]), QString(), QString(), QString(), QString(),
                                   terminais[i].caminho});
        parar(terminais, i);
    }

    // A terminal left out because of its record counts as read, with no stop; its detail is its
    // situation as the feed's question words it.
    void deFora(const std::vector<Terminal>& terminais, size_t i) override {
        const SituacaoTerminal& s = situacoes_[i];
        p_.naoAplicadas.push_back({s.tipo == SituacaoTerminal::Tipo::JaAlimentado
                                       ? LinhaNaoAplicada::Motivo::TerminalJaAlimentado
                                       : LinhaNaoAplicada::Motivo::TerminalAlterado,
                                   nomeDe(terminais[i]), QString(), QString(), QString(), QString(),
                                   DescreverSituacoes({s}).value(0)});
        ++p_.terminaisLidos;
    }

    void linha(const Terminal& t, const LinhaContagem& l, const DecisaoLinha& d) override {
        if (d.acao == DecisaoLinha::Acao::NaoCadastrado) {
            p_.naoAplicadas.push_back({LinhaNaoAplicada::Motivo::CodigoNaoCadastrado, nomeDe(t),
                                       d.codigo, l.op, l.qtde, QString(), QString()});
            return;
        }
        // A barcode whose product code matches no product row is listed, and nothing changes.
        const std::vector<size_t>& alvos = produtosDe(d);
        if (alvos.empty()) {
            p_.naoAplicadas.push_back({LinhaNaoAplicada::Motivo::ProdutoNaoEncontrado, nomeDe(t),
                                       d.codigo, l.op, l.qtde, d.produto, QString()});
            return;
        }
        // raises before anything changes
        const Quantidade qtde = QuantidadeDaLinha(l.qtde, ctx_.db.locale());
        // q is what EstoqueApos gives when qtde is added to no stock; that amount is summed into
        // mais or menos, depending on whether the row adds or subtracts.
        const double q = EstoqueApos(std::nullopt, true, qtde);
        for (size_t k : alvos) {
            ProdutoPrevisto& x = estado_[k];
            // try_emplace keeps only the first snapshot per product per terminal. If two rows of
            // one terminal change a product, a rollback restores its value from before both.
            antes_.try_emplace(k, x); // as the terminal found it
            x.estoqueApos = EstoqueApos(x.estoqueApos, d.somar, qtde);
            (d.somar ? x.mais : x.menos) += q;
            acrescentar(x.codigos, d.codigo);
            acrescentar(x.terminais, nomeDe(t));
        }
        // The applied row is held as a would-be interrupted entry. It reaches naoAplicadas only if
        // its terminal fails; esquecerTerminal discards it once the terminal concludes.
        aplicadas_.push_back({LinhaNaoAplicada::Motivo::TerminalInterrompido, nomeDe(t), d.codigo,
                              l.op, l.qtde, d.produto, QString()});
    }

    void falhaLinha(const Terminal& t, const QString& codigo, const LinhaContagem& l,
                    const std::exception& e) override {
        // A failed row is listed and the walk goes on with the next row, as the feed lists it as
        // ERRO.
        p_.naoAplicadas.push_back({LinhaNaoAplicada::Motivo::Falha, nomeDe(t), codigo, l.op, l.qtde,
                                   QString(), MotivoDaFalha(e)});
    }

    void terminalConcluido(const std::vector<Terminal>&, size_t) override {
        esquecerTerminal();
        ++p_.terminaisLidos;
    }

    void terminalInterrompido(const std::vector<Terminal>& terminais, size_t i,
                              const std::exception& e) override {
        if (dynamic_cast<const data::ConnectionLost*>(&e))
            throw; // the walk's own failure, passed on
        // The feed rolls the terminal back: what its rows changed is changed no more.
        for (const auto& [k, x] : antes_)
            estado_[k] = x;
        const QString motivo = MotivoDaFalha(e);
        // The terminal's applied rows are relisted carrying the failure text, followed by one
        // whole-terminal row; then the walk stops.
        for (LinhaNaoAplicada& a : aplicadas_) {
            a.detalhe = motivo;
            p_.naoAplicadas.push_back(std::move(a));
        }
        esquecerTerminal();
        p_.naoAplicadas.push_back({LinhaNaoAplicada::Motivo::TerminalInterrompido,
                                   nomeDe(terminais[i]), QString(), QString(), QString(), QString(),
                                   motivo});
        parar(terminais, i);
    }

    // The terminal's changes stand (committed) or are gone (undone): nothing to keep of them.
    void esquecerTerminal() {
        antes_.clear();
        aplicadas_.clear();
    }

    // The feed stops at terminal `i`: the ones after it are never reached.
    void parar(const std::vector<Terminal>& terminais, size_t i) {
        // paradaEm records the stop. Every later terminal is listed as not reached, with its path
        // as detail.
        p_.paradaEm = nomeDe(terminais[i]);
        for (size_t k = i + 1; k < terminais.size(); ++k)
            p_.naoAplicadas.push_back({LinhaNaoAplicada::Motivo::TerminalNaoAlcancado,
                                       nomeDe(terminais[k]), QString(), QString(), QString(),
                                       QString(), terminais[k].caminho});
    }

    // The product rows a decision reaches, read from the back office the first time its code is
    // met; later rows see the stock as the earlier ones left it.
    const std::vector<size_t>& produtosDe(const DecisaoLinha& d) {
        // Results are cached by product code, empty ones included, so an unknown code is read only
        // once. The returned reference stays valid because std::map never moves its elements, even
        // as estado_ grows.
        auto it = porCodigo_.find(d.produto);
        if (it != porCodigo_.end())
            return it->second;
        std::vector<size_t> indices;
        for (const ProdutoAtual& a : LerProdutos(produtos_, tipo_, estoque_, d)) {
            ProdutoPrevisto x;
            x.produto = a.produto;
            x.descricao = a.descricao;
            x.estoqueAtual = a.estoque;
            // The running value starts from the stock read, with a NULL stock taken as 0.
            x.estoqueApos = a.estoque.value_or(0);
            indices.push_back(estado_.size());
            estado_.push_back(std::move(x));
        }
        return porCodigo_.emplace(d.produto, std::move(indices)).first->second;
    }

    StationContext& ctx_;
    const BackOffice& tipo_;
    ModuleState::TipoEstoque estoque_;
    data::Transaction transacao_; // reads only
    data::DataSet produtos_;
    PreviaAlimentacao p_;
    std::vector<SituacaoTerminal> situacoes_;
    std::vector<ProdutoPrevisto> estado_;              // every product read, changed or not
    std::map<QString, std::vector<size_t>> porCodigo_; // product code -> its rows in estado_
    // The running terminal's changes, until the feed would commit them.
    std::map<size_t, ProdutoPrevisto> antes_; // the products the terminal changed, as it found them
    std::vector<LinhaNaoAplicada> aplicadas_;
};

} // namespace

PreviaAlimentacao PreverAlimentacao(
    StationContext& ctx, const BackOffice& tipo, ModuleState::TipoEstoque estoque,
    const std::function<void(int terminal, int terminais, int linha, int linhas)>& progresso) {
    return Previsao(ctx, tipo, estoque).executar(progresso);
}

std::optional<PreviaAlimentacao> ConferirEstoque(
    StationContext& ctx, const BackOffice& tipo,
    const std::function<void(int terminal, int terminais, int linha, int linhas)>& progresso) {
    // the feed's own question: the preview shows the column the same answer feeds
    const auto estoque = tipo.perguntaEstoque
                             ? PerguntarEstoque(ctx.boxes, ctx.state.vEstoqueConferido)
                             : ModuleState::TipoEstoque::Nenhum;
    try {
        PreviaAlimentacao p = PreverAlimentacao(ctx, tipo, estoque, progresso);
        // The column is remembered only after a full preview; a lost connection or any other
        // exception leaves vEstoqueConferido unchanged.
        ctx.state.vEstoqueConferido = estoque;
        return p;
    } catch (const data::ConnectionLost& e) {
        ctx.boxes.error(
            TextoSemConexao(e, QStringLiteral("Conferência interrompida; nada foi gravado.")));
        return std::nullopt;
    }
}
