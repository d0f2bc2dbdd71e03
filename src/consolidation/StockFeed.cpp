#include "consolidation/StockFeed.h"

#include "consolidation/ConsolidationOutput.h"
#include "consolidation/FeedDecision.h"
#include "consolidation/FeedWalk.h"
#include "consolidation/RegistroAlimentacao.h"
#include "consolidation/TerminalRegistry.h"
#include "consolidation/UnregisteredFile.h"
#include "data/ConnectionLost.h"
#include "data/DataSet.h"
#include "data/TravunoData.h"
#include "station/MessageBoxes.h"
#include "station/SemConexao.h"
#include "station/StationContext.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

const QString kSeparador = QStringLiteral("  ");

// What a run has done so far, for the message that ends it.
struct Resumo {
    QStringList gravados; // terminals fed and committed, in order
    int falhas = 0;       // rows that changed no stock (listed in the memo)
    int variosProdutos = 0;

    // What an interrupted run already did, for the supervisor who might run it again.
    QString relatorio() const {
        QString r = gravados.isEmpty()
                        ? QStringLiteral("Nenhum terminal foi gravado.")
                        : QStringLiteral("Terminais já alimentados e gravados (alimentar de novo "
                                         "somaria estes outra vez):\r") +
                              gravados.join(QLatin1Char('\r'));
        r += QStringLiteral("\rLinhas não processadas: %1.").arg(falhas);
        if (falhas > 0)
            r += QStringLiteral(" Veja a lista.");
        if (variosProdutos > 0)
            r += QStringLiteral("\r%1 linha(s) alteraram mais de um produto.").arg(variosProdutos);
        return r;
    }
};

QString identificacao(const Terminal& t) {
    return t.nome.trimmed().isEmpty() ? t.caminho
                                      : QStringLiteral("%1 (%2)").arg(t.nome, t.caminho);
}

void desfazer(data::Transaction& tr) {
    try {
        tr.rollback();
    } catch (...) {
        // the server may be gone; its transaction goes with it
    }
}

// The feed's part of the walk it shares with its preview: each decision becomes an update or a
// listed barcode, each terminal one commit.
class Alimentacao : private PassosAlimentacao {
public:
    Alimentacao(StationContext& ctx, ConsolidationOutput& out, const BackOffice& tipo)
        : ctx_(ctx), out_(out), tipo_(tipo), transacao_(ctx.db.*tipo.transacaoAlimentacao),
          registro_(QStringLiteral("TQAlimentacao"), ctx.db.DB_DAT, transacao_),
          coluna_(ColunaDoEstoque(tipo, ctx.state.vTipoEstoque)),
          estacao_(NomeDestaEstacao(ctx.state)) {}

    // `antes` runs once nothing stands in the way, before the first row is fed.
    void executar(const std::function<void()>& antes) {
        TravaAlimentacao trava(ctx_.db);
        std::optional<EscolhaAlimentacao> escolha;
        try {
            escolha = preparar(trava);
        } catch (const data::ConnectionLost& e) {
            ctx_.boxes.error(
                TextoSemConexao(e, QStringLiteral("Alimentação não iniciada; nada foi gravado.")));
            return;
        }
        if (!escolha)
            return;
        escolha_ = *escolha;
        if (antes)
            antes();
        if (PercorrerAlimentacao(
                ctx_, tipo_, situacoes_, escolha_, *this,
                [this](int t, int n, int l, int m) { out_.progresso(t, n, l, m); }))
            concluir();
    }

private:
    // The lock, then each terminal compared with its record, and the question when some
    // terminal was fed before. Nothing when the run must not go on.
    std::optional<EscolhaAlimentacao> preparar(TravaAlimentacao& trava) {
        GarantirTabelasAlimentacao(ctx_.db);
        if (const std::optional<QString> recusa = trava.obter(estacao_)) {
            ctx_.boxes.error(*recusa);
            return std::nullopt;
        }
        situacoes_ = LerSituacoes(ctx_, tipo_, coluna_);
        const QStringList linhas = DescreverSituacoes(situacoes_);
        if (linhas.isEmpty())
            return EscolhaAlimentacao::Indicado;
        switch (ctx_.boxes.choose(PerguntaSituacoes(linhas, coluna_), BotoesSituacoes())) {
        case 0:
            return EscolhaAlimentacao::Indicado;
        case 1:
            return EscolhaAlimentacao::Tudo;
        default:
            return std::nullopt;
        }
    }

    static QString interrompida(const Terminal& t) {
        return QStringLiteral("Alimentação interrompida no terminal %1 (%2); as atualizações "
                              "deste terminal foram desfeitas.\r\r")
            .arg(t.nome, t.caminho);
    }

    // The commit of terminal `t` failed, its answer perhaps lost on the way: its record tells.
    QString apurarGravacao(const Terminal& t) {
        const QString incerta =
            QStringLiteral("Alimentação interrompida no terminal %1 (%2): a conexão caiu durante "
                           "a gravação e a retaguarda não responde; não se sabe se este terminal "
                           "foi gravado.\rQuando o servidor responder, \"Conferir Estoque\" "
                           "mostra se ele já foi alimentado (o registro da alimentação fica junto "
                           "com o estoque); não o alimente de novo antes de conferir.\r\r")
                .arg(t.nome, t.caminho) +
            resumo_.relatorio();
        try {
            if (!ctx_.db.DB_DAT.connected())
                ctx_.db.DB_DAT.connect();
            if (!RegistroExiste(ctx_.db, idRegistro_))
                return interrompida(t) + resumo_.relatorio();
        } catch (const data::ConnectionLost& e) {
            return TextoSemConexao(e, incerta);
        } catch (const std::exception& e) {
            // whatever keeps the record from being read leaves the commit unknown
            return incerta + QStringLiteral("\r\r") + QString::fromUtf8(e.what());
        }
        resumo_.gravados << identificacao(t);
        return QStringLiteral("Alimentação interrompida depois do terminal %1 (%2): a conexão "
                              "caiu durante a gravação, mas o registro da alimentação está na "
                              "retaguarda: este terminal foi alimentado e gravado.\r\r")
                   .arg(t.nome, t.caminho) +
               resumo_.relatorio();
    }

    void inacessivel(const std::vector<Terminal>& terminais, size_t i) override {
        ctx_.boxes.error(MensagemNaoLocalizado(terminais[i].caminho) +
                         QStringLiteral("\r\rAlimentação interrompida.\r\r") + resumo_.relatorio());
    }

    void deFora(const std::vector<Terminal>&, size_t) override {}

    // The record goes in with the terminal's updates, so both commit or neither does.
    void terminalConcluido(const std::vector<Terminal>& terminais, size_t i) override {
        idRegistro_ = GravarRegistro(registro_, tipo_, coluna_, situacoes_[i], estacao_);
        registro_.close();
        try {
            transacao_.commit();
        } catch (const std::exception&) {
            // the answer may be lost on its way: the record tells
            commitIncerto_ = true;
            throw;
        }
        resumo_.gravados << identificacao(terminais[i]);
    }

    void terminalInterrompido(const std::vector<Terminal>& terminais, size_t i,
                              const std::exception& e) override {
        const Terminal& t = terminais[i];
        desfazer(transacao_);
        if (commitIncerto_) {
            ctx_.boxes.error(apurarGravacao(t));
            return;
        }
        if (const auto* perdida = dynamic_cast<const data::ConnectionLost*>(&e)) {
            // the back office or the terminal is gone: no further row can be fed
            ctx_.boxes.error(TextoSemConexao(*perdida, interrompida(t) + resumo_.relatorio()));
            return;
        }
        throw std::runtime_error((interrompida(t) + resumo_.relatorio() + QStringLiteral("\r\r") +
                                  QString::fromUtf8(e.what()))
                                     .toStdString());
    }

    // The lookup and the update travel together: one request for most rows on a slow network.
    DecisaoLinha decidir(StationContext& ctx, const BackOffice& tipo, const QString& codigo,
                         const LinhaContagem& l) override {
        return DecidirEAtualizar(ctx.db, tipo, ctx.state.vTipoEstoque, codigo, l);
    }

    // Inside the row's unit (PercorrerAlimentacao).
    void linha(const Terminal&, const LinhaContagem& l, const DecisaoLinha& d) override {
        if (d.acao == DecisaoLinha::Acao::NaoCadastrado) {
            out_.adicionarLinha(d.codigo);
            GerarArquivoTXT(d.codigo + kSeparador + l.op + kSeparador + l.qtde);
            return;
        }
        const qint64 alteradas =
            d.alteradas ? *d.alteradas
                        : AtualizarEstoque(ctx_.db, tipo_, ctx_.state.vTipoEstoque, d, l.qtde);
        switch (ResultadoDe(alteradas)) {
        case ResultadoAtualizacao::ProdutoNaoEncontrado:
            // listed and counted, without a box: a back office whose codes do not match
            // would otherwise raise one per row
            falha(d.codigo, l, QStringLiteral("produto não encontrado: %1").arg(d.produto));
            break;
        case ResultadoAtualizacao::VariosProdutos:
            ++resumo_.variosProdutos;
            break;
        case ResultadoAtualizacao::Alimentada:
            break;
        }
    }

    void falhaLinha(const Terminal&, const QString& codigo, const LinhaContagem& l,
                    const std::exception& e) override {
        falha(codigo, l, MotivoDaFalha(e));
        if (tipo_.avisaFalhaDeLinha)
            ctx_.boxes.message(QStringLiteral("oPS"));
    }

    void falha(const QString& codigo, const LinhaContagem& l, const QString& motivo) {
        ++resumo_.falhas;
        out_.adicionarLinha(QStringLiteral("ERRO %1%2%3%4%5: %6")
                                .arg(codigo, kSeparador, l.op, kSeparador, l.qtde, motivo));
    }

    void concluir() {
        QString varios =
            resumo_.variosProdutos > 0
                ? QStringLiteral("\r%1 linha(s) alteraram mais de um produto (código repetido na "
                                 "retaguarda).")
                      .arg(resumo_.variosProdutos)
                : QString();
        for (const SituacaoTerminal& s : situacoes_) {
            const QString r = ResultadoSituacao(s, escolha_);
            if (!r.isEmpty())
                varios += QLatin1Char('\r') + r;
        }
        if (resumo_.falhas > 0)
            ctx_.boxes.error(QStringLiteral("Concluido com erros: %1 linha(s) não foram "
                                            "processadas. Veja a lista.")
                                 .arg(resumo_.falhas) +
                             varios);
        else
            ctx_.boxes.message(QStringLiteral("Concluido") + varios);
    }

    StationContext& ctx_;
    ConsolidationOutput& out_;
    const BackOffice& tipo_;
    data::Transaction& transacao_;
    data::DataSet registro_; // the record's insert, in the terminal's transaction
    QString coluna_;
    QString estacao_;
    std::vector<SituacaoTerminal> situacoes_;
    EscolhaAlimentacao escolha_ = EscolhaAlimentacao::Indicado;
    QString idRegistro_;         // the record of the terminal being committed
    bool commitIncerto_ = false; // its commit failed: whether it reached the server is unknown
    Resumo resumo_;
};

} // namespace

void CanectarTerminal_DRAV(StationContext& ctx, ConsolidationOutput& out) {
    if (ctx.state.vTipoEstoque == ModuleState::TipoEstoque::Nenhum)
        throw std::logic_error("stock column not chosen");
    Alimentacao(ctx, out, BackOffice::Drav()).executar(ApagarArquivoTXT);
}

void CanectarTerminal_ZQ(StationContext& ctx, ConsolidationOutput& out) {
    Alimentacao(ctx, out, BackOffice::Zq()).executar(nullptr);
}

ModuleState::TipoEstoque PerguntarEstoque(MessageBoxes& boxes, ModuleState::TipoEstoque conferido) {
    using TipoEstoque = ModuleState::TipoEstoque;
    const BackOffice& drav = BackOffice::Drav();
    const BackOffice::Estoque& sim = drav.estoque(TipoEstoque::EST1);
    const BackOffice::Estoque& nao = drav.estoque(TipoEstoque::ESTMEDIO);
    QString pergunta = QStringLiteral("Qual Estoque será alimentado?\rSIM para - %1\rNão para - %2")
                           .arg(sim.nome, nao.nome);
    for (const BackOffice::Estoque* e : {&sim, &nao})
        if (conferido == e->tipo)
            pergunta +=
                QStringLiteral("\r\r\"Conferir Estoque\" usou o %1 (%2).").arg(e->nome, e->coluna);
    return boxes.question(pergunta) ? sim.tipo : nao.tipo;
}

void AlimentarEstoque(StationContext& ctx, ConsolidationOutput& out, const BackOffice& tipo) {
    out.limparLista();
    if (tipo.perguntaEstoque) {
        ctx.state.vTipoEstoque = PerguntarEstoque(ctx.boxes, ctx.state.vEstoqueConferido);
        CanectarTerminal_DRAV(ctx, out);
    } else if (ctx.boxes.question(QStringLiteral("Confirma atualização do travuno ?"))) {
        CanectarTerminal_ZQ(ctx, out);
    }
}
