#pragma once

#include "consolidation/FeedDecision.h"
#include "consolidation/RegistroAlimentacao.h"
#include "consolidation/TerminalRegistry.h"

#include <QString>
#include <exception>
#include <functional>
#include <vector>

struct StationContext;

// A failure's text as the feed lists it beside the row, and as the preview repeats it.
QString MotivoDaFalha(const std::exception& e);

// The walk the stock feed and "Conferir Estoque" share, so that the preview meets every row the
// way the feed does: the registered terminals in registry order, each attached through DBTRAVUNO
// and its rows read by LerLinhasAlimentacao; rows without a barcode skipped; each code
// normalised and decided by DecidirLinha inside the row's own unit. What becomes of each step is
// the caller's.
class PassosAlimentacao {
public:
    virtual ~PassosAlimentacao() = default;
    // Terminal `i` cannot be attached: the walk ends here.
    virtual void inacessivel(const std::vector<Terminal>& terminais, size_t i) = 0;
    // Terminal `i` has nothing to feed for the choice made (already fed, or changed since).
    virtual void deFora(const std::vector<Terminal>& terminais, size_t i) = 0;
    // The decision for a row, inside its unit; DecidirLinha unless the caller acts on the row
    // in the same request.
    virtual DecisaoLinha decidir(StationContext& ctx, const BackOffice& tipo, const QString& codigo,
                                 const LinhaContagem& l);
    // A decided row, inside its unit: whatever this raises, but a lost connection, is the row's
    // failure.
    virtual void linha(const Terminal& t, const LinhaContagem& l, const DecisaoLinha& d) = 0;
    // The row's unit failed (its decision or `linha`), the connections still there.
    virtual void falhaLinha(const Terminal& t, const QString& codigo, const LinhaContagem& l,
                            const std::exception& e) = 0;
    // Every row of terminal `i` went through. What this raises interrupts the terminal.
    virtual void terminalConcluido(const std::vector<Terminal>& terminais, size_t i) = 0;
    // Terminal `i` failed outside its rows' units (a code that is not a number, its rows
    // unreadable, a connection lost: `e` is then a data::ConnectionLost). Called from inside the
    // handler, so `throw;` passes the failure on. The walk ends here.
    virtual void terminalInterrompido(const std::vector<Terminal>& terminais, size_t i,
                                      const std::exception& e) = 0;
};

// Walks the terminals of `situacoes` (LerSituacoes, in registry order), each over the rows
// FaixaDe gives it for `escolha`, letting the window process its events once per terminal and
// once per row. `progresso` gets terminal `terminal` (1-based) of `terminais` and row `linha` of
// `linhas` (0 of 0 while a terminal is being attached and read). True when every terminal was
// walked to its end.
bool PercorrerAlimentacao(
    StationContext& ctx, const BackOffice& tipo, const std::vector<SituacaoTerminal>& situacoes,
    EscolhaAlimentacao escolha, PassosAlimentacao& passos,
    const std::function<void(int terminal, int terminais, int linha, int linhas)>& progresso);
