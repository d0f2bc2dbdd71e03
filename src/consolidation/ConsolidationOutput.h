#pragma once

#include <QString>

// Where the feed and the search report while they run: the processing page's list (Memo2) and
// its progress bar. Message boxes and event processing go through the StationContext.
class ConsolidationOutput {
public:
    virtual ~ConsolidationOutput() = default;
    virtual void limparLista() = 0;
    virtual void adicionarLinha(const QString& linha) = 0;
    // Terminal `terminal` (1-based) of `terminais`; row `linha` of `linhas` (0 of 0 while the
    // terminal's rows are being read, and throughout a search).
    virtual void progresso(int terminal, int terminais, int linha, int linhas) = 0;
};
