#include "consolidation/StockFeed.h"

#include "consolidation/ConsolidationOutput.h"
#include "consolidation/FeedDecision.h"
#include "consolidation/FeedWalk.h"
#include "consolidation/TerminalRegistry.h"
#include "consolidation/UnregisteredFile.h"
#include "data/ConnectionLost.h"
#include "data/TravunoData.h"
#include "station/MessageBoxes.h"
#include "station/SemConexao.h"
#include "station/StationContext.h"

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
    Alimentacao(StationContext& ctx, ConsolidationOutput& out, TipoRegistro tipo)
        : ctx_(ctx), out_(out), tipo_(tipo),
          transacao_(tipo == TipoRegistro::Drav ? ctx.db.TransProduto : ctx.db.IBTransaction7) {}

    void executar() {
        if (PercorrerAlimentacao(ctx_, tipo_, *this, [this](int t, int n, int l, int m) {
                out_.progresso(t, n, l, m);
            }))
            concluir();
    }

private:
    static QString interrompida(const Terminal& t) {
        return QStringLiteral("Alimentação interrompida no terminal %1 (%2); as atualizações "
                              "deste terminal foram desfeitas.\r\r")
            .arg(t.nome, t.caminho);
    }

    void inacessivel(const std::vector<Terminal>& terminais, size_t i) override {
        ctx_.boxes.error(MensagemNaoLocalizado(terminais[i].caminho) +
                         QStringLiteral("\r\rAlimentação interrompida.\r\r") + resumo_.relatorio());
    }

    void terminalConcluido(const std::vector<Terminal>& terminais, size_t i) override {
        transacao_.commit();
        resumo_.gravados << identificacao(terminais[i]);
    }

    void terminalInterrompido(const std::vector<Terminal>& terminais, size_t i,
                              const std::exception& e) override {
        const Terminal& t = terminais[i];
        desfazer(transacao_);
        if (const auto* perdida = dynamic_cast<const data::ConnectionLost*>(&e)) {
            // the back office or the terminal is gone: no further row can be fed
            ctx_.boxes.error(TextoSemConexao(*perdida, interrompida(t) + resumo_.relatorio()));
            return;
        }
        throw std::runtime_error((interrompida(t) + resumo_.relatorio() + QStringLiteral("\r\r") +
                                  QString::fromUtf8(e.what()))
                                     .toStdString());
    }

    // Inside the row's unit (PercorrerAlimentacao).
    void linha(const Terminal&, const LinhaContagem& l, const DecisaoLinha& d) override {
        if (d.acao == DecisaoLinha::Acao::NaoCadastrado) {
            out_.adicionarLinha(d.codigo);
            GerarArquivoTXT(d.codigo + kSeparador + l.op + kSeparador + l.qtde);
            return;
        }
        const qint64 alteradas =
            AtualizarEstoque(ctx_.db, tipo_, ctx_.state.vTipoEstoque, d, l.qtde);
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
        if (tipo_ == TipoRegistro::Zq)
            ctx_.boxes.message(QStringLiteral("oPS"));
    }

    void falha(const QString& codigo, const LinhaContagem& l, const QString& motivo) {
        ++resumo_.falhas;
        out_.adicionarLinha(QStringLiteral("ERRO %1%2%3%4%5: %6")
                                .arg(codigo, kSeparador, l.op, kSeparador, l.qtde, motivo));
    }

    void concluir() {
        const QString varios =
            resumo_.variosProdutos > 0
                ? QStringLiteral("\r%1 linha(s) alteraram mais de um produto (código repetido na "
                                 "retaguarda).")
                      .arg(resumo_.variosProdutos)
                : QString();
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
    TipoRegistro tipo_;
    data::Transaction& transacao_;
    Resumo resumo_;
};

} // namespace

void CanectarTerminal_DRAV(StationContext& ctx, ConsolidationOutput& out) {
    if (ctx.state.vTipoEstoque == ModuleState::TipoEstoque::Nenhum)
        throw std::logic_error("stock column not chosen");
    ApagarArquivoTXT();
    Alimentacao(ctx, out, TipoRegistro::Drav).executar();
}

void CanectarTerminal_ZQ(StationContext& ctx, ConsolidationOutput& out) {
    Alimentacao(ctx, out, TipoRegistro::Zq).executar();
}

ModuleState::TipoEstoque PerguntarEstoque(MessageBoxes& boxes) {
    return boxes.question(QStringLiteral("Qual Estoque será alimentado?\rSIM para - Estoque "
                                         "Médio\rNão para - Estoque (Fiscal)"))
               ? ModuleState::TipoEstoque::EST1
               : ModuleState::TipoEstoque::ESTMEDIO;
}

void AlimentarEstoque(StationContext& ctx, ConsolidationOutput& out, TipoRegistro tipo) {
    out.limparLista();
    if (tipo == TipoRegistro::Drav) {
        ctx.state.vTipoEstoque = PerguntarEstoque(ctx.boxes);
        CanectarTerminal_DRAV(ctx, out);
    } else if (ctx.boxes.question(QStringLiteral("Confirma atualização do travuno ?"))) {
        CanectarTerminal_ZQ(ctx, out);
    }
}
