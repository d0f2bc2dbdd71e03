#pragma once

#include <QString>

namespace data {
class TravunoData;
}

// The counted rows in CONTAGEM of the count database (DBTRAVUNO).

// Inserts one row through TBContagem and commits it at once. The quantity text may use "," as
// its decimal separator; the description keeps its first 55 characters. On failure the write
// transaction is rolled back, so that the next entry starts clean, and the error is rethrown.
void GravarContagem(data::TravunoData& db, const QString& codigobarra, const QString& op,
                    const QString& qtde, const QString& desc);

// TQPesq with only the rows of one 13-digit code.
void ListarCodigo(data::TravunoData& db, const QString& chave);
// TQPesq back in its normal state: every row, newest first.
void ListarTudo(data::TravunoData& db);
