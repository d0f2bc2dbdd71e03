#pragma once

#include "counting/Produto.h"

#include <QString>
#include <optional>

struct StationContext;

// One entry of the barcode field, taken from its text to its end: parsed, tested against the
// barcode table and its check digit, looked up, recorded and the counted-rows list read afresh.
// A connection lost on the way is connected again and the entry run once more, as long as
// nothing of it was stored. While the back office cannot be reached (and counting without it is
// on), a code that passes its check without the barcode table is stored without a description;
// every back-office call has the configured limit. What the entry came to is returned for the
// page to show; nothing here touches a widget.
struct ResultadoEntrada {
    enum class Tipo {
        Vazia,         // nothing but blanks: nothing happens
        Nome,          // a word: the products are searched by name (or looked up, without a grid)
        Registrada,    // one row recorded (or its insert refused, see `gravada`); `mensagem`
                       // holds the failure of the list read afterwards, if any
        Rejeitada,     // a wrong or invalid code: the red panel with `mensagem`
        NaoConfirmada, // the commit went out and its answer was lost: `mensagem` says so
        SemConexao,    // a database cannot be reached: `mensagem` names it; nothing stored
        Erro,          // a conversion or database error for the general report: `mensagem`
    };
    Tipo tipo = Tipo::Vazia;
    QString texto; // the field's text, trimmed
    // What the sign, quantity and check-digit displays show; nothing when the entry left them.
    std::optional<QString> op;
    std::optional<QString> qtde;
    std::optional<QString> digito;
    QString produto;       // the lookup's "code - description" for the status line
    bool grade = false;    // Nome: the search grid holds the products found
    bool gravacao = false; // the row's insert was tried: the status line shows the product
    bool gravada = true;   // false when that insert was refused
    // The back office could not be asked: a row stored without its description, a code refused
    // that only the barcode table could accept, a name search not made (`mensagem` says so).
    bool semRetaguarda = false;
    QString mensagem;
};

ResultadoEntrada ProcessarEntrada(StationContext& ctx, const QString& textoDoCampo);

// The lookup of one code or word (reconnects the back office first). On a DRAV back office a
// word fills TQPesquisa with the products whose description begins with it (`grade` true) and
// nothing is found; else the product found by the code, or nothing.
ProdutoAchado BuscaProduto(StationContext& ctx, const QString& vcodigobarra, bool* grade = nullptr);
