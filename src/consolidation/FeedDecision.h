#pragma once

#include "consolidation/TerminalRegistry.h"
#include "station/ModuleState.h"
#include "util/Conversao.h"

#include <QString>
#include <optional>
#include <vector>

namespace data {
class DataSet;
class TravunoData;
} // namespace data

// What the stock feed does with each counted row, without any window: how a terminal's rows are
// read, how a barcode is normalised and looked up, which update a row calls for, and what the
// number of rows the update changed means. Each back-office kind has its own rules (BackOffice.h;
// the DRAV registry goes with the DRAV feed, the ZQ one with the ZQ feed).

struct LinhaContagem {
    QString codigo; // barcode as stored
    QString op;     // as stored: "+" or "-", perhaps padded
    QString qtde;   // quantity text as the station shows it (decimal comma or point)
};

// The rows of the terminal DBTRAVUNO is attached to with NREG above `desde` and up to `ate`,
// read in full through TQProcessar (the processing page's grid shows them): DRAV one row per
// barcode and operation with the summed quantity, ZQ every count row by itself.
std::vector<LinhaContagem> LerLinhasAlimentacao(data::TravunoData& db, const BackOffice& tipo,
                                                qint64 desde, qint64 ate);

// The code a row is looked up by: DRAV always 13 digits (the rightmost 13 of a longer code), ZQ
// only codes shorter than 13 made 13 digits. Raises when the code is not a whole number.
QString NormalizarCodigo(const BackOffice& tipo, const QString& codigo);

// The decision for one row, taken from the back office's barcode table.
struct DecisaoLinha {
    enum class Acao {
        NaoCadastrado, // the back office does not know the barcode: listed and written to the file
        Atualizar,     // the product's stock is to change by the quantity
    };
    Acao acao = Acao::NaoCadastrado;
    QString codigo;    // the normalised barcode
    QString produto;   // product code the barcode names, trimmed (Atualizar)
    bool somar = true; // "+" adds, "-" subtracts (Atualizar)
    // Set when the update was run with the decision (DecidirEAtualizar): the product rows it
    // changed.
    std::optional<qint64> alteradas;
};

// Looks the normalised barcode up (DRAV: BARRA.CODBARRA, ZQ: COD_BARRA.COD_BARRA) and decides.
// Raises on a failed lookup and on a registered barcode whose operation is neither "+" nor "-".
DecisaoLinha DecidirLinha(data::TravunoData& db, const BackOffice& tipo, const QString& codigo,
                          const LinhaContagem& linha);

// DecidirLinha and, for a registered barcode, AtualizarEstoque, with the same outcome; a row whose
// barcode names one product costs one request: the update finds the product through the barcode
// table itself. Only a row it changes no product with is looked up apart, to tell an unregistered
// barcode from a missing product.
DecisaoLinha DecidirEAtualizar(data::TravunoData& db, const BackOffice& tipo,
                               ModuleState::TipoEstoque estoque, const QString& codigo,
                               const LinhaContagem& linha);

// Runs the update of an Atualizar decision in the feed's back-office transaction (DRAV:
// TransProduto, on the column `estoque`; ZQ: IBTransaction7, on EST_F) and returns the number of
// product rows it changed.
qint64 AtualizarEstoque(data::TravunoData& db, const BackOffice& tipo,
                        ModuleState::TipoEstoque estoque, const DecisaoLinha& d,
                        const QString& qtde);

// What the number of rows an update changed says about the row.
enum class ResultadoAtualizacao {
    ProdutoNaoEncontrado, // no product has the code: the stock did not move
    Alimentada,
    VariosProdutos, // the back office holds the code more than once: each of them moved
};
ResultadoAtualizacao ResultadoDe(qint64 linhasAlteradas);

// A product row the update of an Atualizar decision reaches, as it stands before the update.
struct ProdutoAtual {
    QString produto; // its code
    QString descricao;
    std::optional<double> estoque; // the column the update changes; empty when NULL
};

// The rows AtualizarEstoque would change for `d`, selected by the same key compared the same way,
// read through `ds` (a query of the caller's on the back office). None: the product is missing.
std::vector<ProdutoAtual> LerProdutos(data::DataSet& ds, const BackOffice& tipo,
                                      ModuleState::TipoEstoque estoque, const DecisaoLinha& d);

// A row's quantity text, written in `locale` (the one its rows were read in), as the update binds
// it. Raises when the text is no quantity (the update would fail too).
Quantidade QuantidadeDaLinha(const QString& qtde, const QLocale& locale);

// The stock a product row holds after the update of one row: what the update's
// "coalesce(column,0) + quantity" (or "-") computes, in double precision like the stock columns.
double EstoqueApos(std::optional<double> estoque, bool somar, Quantidade qtde);
