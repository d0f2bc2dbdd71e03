#pragma once

#include "data/ConnectionLost.h"
#include "util/Conversao.h"

#include <QString>
#include <functional>

namespace data {
class TravunoData;
}

// The counted rows in CONTAGEM of the count database (DBTRAVUNO).

// The connection was lost while the commit of a row was on its way: the row may or may not be
// stored, and inserting it again could count it twice.
class GravacaoNaoConfirmada : public data::ConnectionLost {
public:
    explicit GravacaoNaoConfirmada(const data::ConnectionLost& e) : data::ConnectionLost(e) {}
};

// Inserts one row through TBContagem and commits it at once. The description keeps its first 55
// characters. On failure the write transaction is rolled back, so that the next entry starts clean,
// and the error is rethrown; a connection lost before the commit is sent comes out as
// data::ConnectionLost (nothing stored), one lost during the commit as GravacaoNaoConfirmada.
// `tambem`, when given, runs inside the same unit of work, before the commit, with the new
// row's NREG.
void GravarContagem(data::TravunoData& db, const QString& codigobarra, const QString& op,
                    Quantidade qtde, const QString& desc,
                    const std::function<void(qint64 nreg)>& tambem = {});

// TQPesq with only the rows of one 13-digit code.
void ListarCodigo(data::TravunoData& db, const QString& chave);
// TQPesq back in its normal state: every row, newest first.
void ListarTudo(data::TravunoData& db);
