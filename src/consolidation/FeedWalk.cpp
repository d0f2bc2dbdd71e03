#include "consolidation/FeedWalk.h"

#include "data/ConnectionLost.h"
#include "data/TravunoData.h"
#include "station/StationContext.h"

QString MotivoDaFalha(const std::exception& e) {
    return QString::fromUtf8(e.what()).simplified();
}

DecisaoLinha PassosAlimentacao::decidir(StationContext& ctx, const BackOffice& tipo,
                                        const QString& codigo, const LinhaContagem& l) {
    return DecidirLinha(ctx.db, tipo, codigo, l);
}

namespace {

using Progresso = std::function<void(int terminal, int terminais, int linha, int linhas)>;

// The row's unit: a failure here is the row's alone, except a lost connection.
void AlimentarLinha(StationContext& ctx, const BackOffice& tipo, PassosAlimentacao& passos,
                    const Terminal& t, const LinhaContagem& l) {
    const QString codigo = NormalizarCodigo(tipo, l.codigo);
    try {
        passos.linha(t, l, passos.decidir(ctx, tipo, codigo, l));
    } catch (const data::ConnectionLost&) {
        throw;
    } catch (const std::exception& e) {
        passos.falhaLinha(t, codigo, l, e);
    }
}

// The rows of terminal `terminal` (1-based) in `faixa`, each in its own unit; what fails outside
// those units escapes to the caller.
void AlimentarTerminal(StationContext& ctx, const BackOffice& tipo, PassosAlimentacao& passos,
                       const Terminal& t, const SituacaoTerminal::Faixa& faixa, int terminal,
                       int terminais, const Progresso& progresso) {
    const std::vector<LinhaContagem> linhas =
        LerLinhasAlimentacao(ctx.db, tipo, faixa.desde, faixa.ate);
    const int m = int(linhas.size());
    for (int j = 0; j < m; ++j) {
        const LinhaContagem& l = linhas[size_t(j)];
        ctx.processEvents();
        progresso(terminal, terminais, j + 1, m);
        if (!l.codigo.trimmed().isEmpty())
            AlimentarLinha(ctx, tipo, passos, t, l);
    }
}

} // namespace

bool PercorrerAlimentacao(StationContext& ctx, const BackOffice& tipo,
                          const std::vector<SituacaoTerminal>& situacoes,
                          EscolhaAlimentacao escolha, PassosAlimentacao& passos,
                          const Progresso& progresso) {
    std::vector<Terminal> terminais;
    for (const SituacaoTerminal& s : situacoes)
        terminais.push_back(s.terminal);
    const int n = int(terminais.size());
    for (int i = 0; i < n; ++i) {
        const Terminal& t = terminais[size_t(i)];
        const SituacaoTerminal& s = situacoes[size_t(i)];
        ctx.processEvents();
        progresso(i + 1, n, 0, 0);
        // One that could not be attached when its rows were compared stops the walk there even
        // if it answers now: its rows were never compared with its record.
        if (!AnexarTerminal(ctx.db, nullptr, t.caminho) ||
            s.tipo == SituacaoTerminal::Tipo::Inacessivel) {
            passos.inacessivel(terminais, size_t(i));
            return false;
        }
        const SituacaoTerminal::Faixa faixa = FaixaDe(s, escolha);
        if (!faixa.alimentar) {
            passos.deFora(terminais, size_t(i));
            continue;
        }
        try {
            AlimentarTerminal(ctx, tipo, passos, t, faixa, i + 1, n, progresso);
            passos.terminalConcluido(terminais, size_t(i));
        } catch (const std::exception& e) {
            passos.terminalInterrompido(terminais, size_t(i), e);
            return false;
        }
    }
    return true;
}
