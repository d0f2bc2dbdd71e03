#pragma once

#include "consolidation/Tabela.h"
#include "consolidation/TerminalRegistry.h"
#include "station/ModuleState.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

struct StationContext;

// "Conferir Estoque": what the stock feed would do, computed by walking the terminals and taking
// each row's decision exactly as the feed does, without writing anything.

// One product whose stock the feed would change.
struct ProdutoPrevisto {
    QStringList codigos; // the normalised barcodes counted for it, in the order met
    QString produto;     // its code in the back office
    QString descricao;
    std::optional<double> estoqueAtual; // empty when the column is empty (NULL)
    double mais = 0;                    // sum of the "+" quantities fed into it
    double menos = 0;                   // sum of the "-" quantities
    double estoqueApos = 0;
    QStringList terminais; // names of the terminals whose rows change it, in the order met

    double diferenca() const { return estoqueApos - estoqueAtual.value_or(0); }
};

// A row (or a whole terminal) the feed would not apply.
struct LinhaNaoAplicada {
    enum class Motivo {
        CodigoNaoCadastrado,  // the back office does not know the barcode
        ProdutoNaoEncontrado, // the barcode names a product code no product has
        TerminalInacessivel,  // the terminal's count database cannot be attached: the feed stops
        TerminalNaoAlcancado, // after the feed stops: it never gets there
        TerminalInterrompido, // its terminal fails midway: the feed undoes it and stops
        Falha,                // the row's lookup or operation fails (the feed lists it as ERRO)
        TerminalJaAlimentado, // its rows were fed into this column: the feed leaves it out
        TerminalAlterado,     // changed since it was fed: the feed leaves it out
    };
    Motivo motivo;
    QString terminal; // name, else path
    QString codigo;   // the normalised barcode (empty for a whole terminal)
    QString op;
    QString qtde;    // as the station shows it
    QString produto; // the product code, when the barcode names one
    QString detalhe; // the path of a terminal, or the failure's text
};

QString TextoMotivo(LinhaNaoAplicada::Motivo m);

struct PreviaAlimentacao {
    QLocale locale = QLocale::c(); // the one its rows' quantity texts are written in
    QString coluna;     // the stock column the feed would change: EST1, ESTMEDIO or EST_F
    QString nomeColuna; // the station's name for it, when its texts give one
    std::vector<ProdutoPrevisto> produtos;
    std::vector<LinhaNaoAplicada> naoAplicadas;
    int terminais = 0;      // registered
    int terminaisLidos = 0; // read in full
    QString paradaEm;       // the terminal where the feed would stop early, if any
    QStringList situacoes;  // the terminals fed before, as the feed's question lists them
};

// Walks the terminals of `tipo` as the feed does (FeedWalk.h), each compared with its record and
// taken as the feed's default answer takes it, reading the stock of every
// product a row would change from column `estoque` (ignored for ZQ: EST_F), and writes nothing.
// `progresso` as for the feed. A lost connection is raised (data::ConnectionLost): a preview cut
// short would predict nothing.
PreviaAlimentacao PreverAlimentacao(
    StationContext& ctx, const BackOffice& tipo, ModuleState::TipoEstoque estoque,
    const std::function<void(int terminal, int terminais, int linha, int linhas)>& progresso);

// "Conferir Estoque" for the registry of `tipo`: the DRAV column asked as the feed asks it, then
// the preview (the column is kept for the feed's question). A lost connection is told in a box
// ("nothing was written") and gives no preview.
std::optional<PreviaAlimentacao> ConferirEstoque(
    StationContext& ctx, const BackOffice& tipo,
    const std::function<void(int terminal, int terminais, int linha, int linhas)>& progresso);

// A row's quantity text, written in `locale`, as a number; none when the text is no number (a
// row listed because of it).
std::optional<double> QuantidadeDoTexto(const QString& qtde, const QLocale& locale);

// Number text as the station shows it (the locale's decimal separator, no grouping), and as a
// spreadsheet number wants it (a point; the CSV turns it into a comma).
QString TextoQuantidade(double v, const QLocale& locale);

// The filter "only differences larger than N": the difference's size, either way, is larger.
inline bool DiferencaMaior(const ProdutoPrevisto& p, std::optional<double> minimo) {
    return !minimo || std::abs(p.diferenca()) > *minimo;
}

// The preview as one spreadsheet table: the products that would change (those the filter
// keeps) followed by every row that would not be applied, each with its reason.
Tabela TabelaDaPrevia(const PreviaAlimentacao& p, std::optional<double> minimo = std::nullopt);
