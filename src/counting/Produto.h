#pragma once

#include <QString>

namespace data {
class TravunoData;
}
struct ModuleState;

// Product questions to the back office, all on TQBusca / TQPesquisa. Nothing is cached: the
// caller reconnects the back office before each lookup.

// Whether BARRA holds the 13-digit key. A back office without a BARRA table (the ZQ kind) holds
// nothing; any other failure is the caller's.
bool BarraContem(data::TravunoData& db, const QString& chave);

// The lookup by code. On a DRAV path (the path names DRAV) the key of state.vCodigoBarra is found
// in BARRA, then its product in PRODUTO; on a ZQ path (ZQ or zq) the code (the DRAV key when the
// DRAV lookup ran, else `vcodigobarra`) in COD_BARRA, then PRODUTOS. Both run when both are named
// and a ZQ find replaces the DRAV one. Returns "product code - description", or "" when not found;
// a find leaves its description in state.vDescricaoProduto.
QString ProcurarPorCodigo(data::TravunoData& db, ModuleState& state, const QString& vcodigobarra);

// Fills TQPesquisa (DESCRICAO, CODIGOBARRA, PVENDA by description) with the products whose
// description begins with `palavra`, or contains it when `palavra` begins with "%".
void PesquisarPorNome(data::TravunoData& db, const QString& palavra);
