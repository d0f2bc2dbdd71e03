#include "consolidation/StockFeed.h"

#include "consolidation/ConsolidationOutput.h"
#include "consolidation/FeedDecision.h"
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

QString razao(const std::exception& e) {
    return QString::fromUtf8(e.what()).simplified();
}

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

class Alimentacao {
public:
    Alimentacao(StationContext& ctx, ConsolidationOutput& out, TipoRegistro tipo)
        : ctx_(ctx), out_(out), tipo_(tipo),
          transacao_(tipo == TipoRegistro::Drav ? ctx.db.TransProduto : ctx.db.IBTransaction7) {}

    void executar() {
        const std::vector<Terminal> terminais = ListarTerminais(ctx_.db, tipo_);
        const int n = int(terminais.size());
        for (int i = 0; i < n; ++i) {
            const Terminal& t = terminais[size_t(i)];
            ctx_.processEvents();
            out_.progresso(i + 1, n, 0, 0);
            if (ctx_.db.ApontarContagem(t.caminho)) {
                ctx_.boxes.error(MensagemNaoLocalizado(t.caminho) +
                                 QStringLiteral("\r\rAlimentação interrompida.\r\r") +
                                 resumo_.relatorio());
                return;
            }
            try {
                alimentarTerminal(i + 1, n);
            } catch (const data::ConnectionLost& e) {
                // the back office or the terminal is gone: no further row can be fed
                desfazer(transacao_);
                ctx_.boxes.error(TextoSemConexao(e, interrompida(t) + resumo_.relatorio()));
                return;
            } catch (const std::exception& e) {
                desfazer(transacao_);
                throw std::runtime_error((interrompida(t) + resumo_.relatorio() +
                                          QStringLiteral("\r\r") + QString::fromUtf8(e.what()))
                                             .toStdString());
            }
            resumo_.gravados << identificacao(t);
        }
        concluir();
    }

private:
    static QString interrompida(const Terminal& t) {
        return QStringLiteral("Alimentação interrompida no terminal %1 (%2); as atualizações "
                              "deste terminal foram desfeitas.\r\r")
            .arg(t.nome, t.caminho);
    }

    void alimentarTerminal(int terminal, int terminais) {
        const std::vector<LinhaContagem> linhas = LerLinhasAlimentacao(ctx_.db, tipo_);
        const int m = int(linhas.size());
        for (int j = 0; j < m; ++j) {
            const LinhaContagem& l = linhas[size_t(j)];
            ctx_.processEvents();
            out_.progresso(terminal, terminais, j + 1, m);
            if (l.codigo.trimmed().isEmpty())
                continue;
            alimentarLinha(NormalizarCodigo(tipo_, l.codigo), l);
        }
        transacao_.commit();
    }

    // The per-row unit: a failure here is the row's alone, except a lost connection.
    void alimentarLinha(const QString& codigo, const LinhaContagem& l) {
        try {
            const DecisaoLinha d = DecidirLinha(ctx_.db, tipo_, codigo, l);
            if (d.acao == DecisaoLinha::Acao::NaoCadastrado) {
                out_.adicionarLinha(codigo);
                GerarArquivoTXT(codigo + kSeparador + l.op + kSeparador + l.qtde);
                return;
            }
            const qint64 alteradas =
                AtualizarEstoque(ctx_.db, tipo_, ctx_.state.vTipoEstoque, d, l.qtde);
            switch (ResultadoDe(alteradas)) {
            case ResultadoAtualizacao::ProdutoNaoEncontrado:
                // listed and counted, without a box: a back office whose codes do not match
                // would otherwise raise one per row
                falha(codigo, l, QStringLiteral("produto não encontrado: %1").arg(d.produto));
                break;
            case ResultadoAtualizacao::VariosProdutos:
                ++resumo_.variosProdutos;
                break;
            case ResultadoAtualizacao::Alimentada:
                break;
            }
        } catch (const data::ConnectionLost&) {
            throw; // not the row's failure: the run stops
        } catch (const std::exception& e) {
            falha(codigo, l, razao(e));
            if (tipo_ == TipoRegistro::Zq)
                ctx_.boxes.message(QStringLiteral("oPS"));
        }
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
