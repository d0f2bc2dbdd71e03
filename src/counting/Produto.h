#pragma once

#include <QString>

namespace data {
class TravunoData;
}

// Product questions to the back office, all on TQBusca / TQPesquisa. Nothing is cached: the
// caller reconnects the back office before each lookup.

// Whether BARRA holds the 13-digit key. A back office without a BARRA table (the ZQ kind) holds
// nothing; any other failure is the caller's.
bool BarraContem(data::TravunoData& db, const QString& chave);

// What the lookup by code found: "product code - description", or both empty when not found.
struct ProdutoAchado {
    QString texto;
    QString descricao;
};

// The lookup by code, on the back office named by `caminhoDados`. On a DRAV path (the path names
// DRAV) the 13-digit key of `codigo` is found in BARRA, then its product in PRODUTO; on a ZQ path
// (ZQ or zq) the code (the DRAV key when the DRAV lookup ran, else `codigo` as given) in
// COD_BARRA, then PRODUTOS. Both run when both are named and a ZQ find replaces the DRAV one.
ProdutoAchado ProcurarPorCodigo(data::TravunoData& db, const QString& caminhoDados,
                                const QString& codigo);

// Fills TQPesquisa (DESCRICAO, CODIGOBARRA, PVENDA by description) with the products whose
// description begins with `palavra`, or contains it when `palavra` begins with "%".
void PesquisarPorNome(data::TravunoData& db, const QString& palavra);
