#pragma once

#include "consolidation/TerminalRegistry.h"
#include "station/ModuleState.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

struct StationContext;
namespace data {
class DataSet;
class Transaction;
class TravunoData;
} // namespace data

// The feed's record, kept in the back office with the stock (TRAVUNO_ALIMENTACAO): one row per
// terminal fed, written in that terminal's own transaction. Before a feed each terminal's count
// is compared with its last row for the same stock column, so that no counted row reaches the
// stock twice unless the supervisor chooses it.

// The stock column a feed of `tipo` changes: EST1, ESTMEDIO or EST_F.
QString ColunaDoEstoque(const BackOffice& tipo, ModuleState::TipoEstoque estoque);

// What a terminal's count rows up to a number look like: enough to tell whether they are still
// the rows fed. Read in one round trip; the hash covers each row's number and values.
struct Impressao {
    qint64 linhas = 0;
    qint64 nregMaximo = 0; // 0 when there is no row
    QString somaMais;      // sums of the quantities, as the server writes them
    QString somaMenos;
    QString resumo;

    bool operator==(const Impressao&) const = default;
};

// Every count row of the terminal DBTRAVUNO is attached to with NREG up to `ate`.
Impressao LerImpressao(data::TravunoData& db, qint64 ate = std::numeric_limits<qint32>::max());

// One row of the record.
struct RegistroAlimentacao {
    QString id;
    QString chave; // the terminal's registry key
    QString nome;
    QString caminho;
    QString bancoCriado; // the count database's creation time, as the server writes it
    QDateTime alimentadoEm;
    QString estacao;
    QString coluna;
    Impressao impressao; // the rows up to the mark
};

// Where a terminal's count stands against its last feed into the same column.
struct SituacaoTerminal {
    enum class Tipo {
        Nova,         // never fed, zeroed, or another database: fed whole, no question
        JaAlimentado, // the same rows as the record: nothing to feed
        Continuacao,  // the rows fed are there, and newer ones: only the newer are fed
        Alterada,     // rows up to the mark are left but differ: nobody can tell what was fed
        Inacessivel,  // cannot be attached: the feed stops here
    };
    Tipo tipo = Tipo::Nova;
    Terminal terminal;
    std::optional<RegistroAlimentacao> anterior; // its last record for the column
    QString bancoCriado;
    Impressao atual;          // every row it holds now
    qint64 jaAlimentadas = 0; // rows up to the record's mark (Continuacao)

    // Rows fed: NREG above `desde` and up to `ate`; nothing when `ate` <= `desde`.
    struct Faixa {
        qint64 desde = 0;
        qint64 ate = 0;
        bool alimentar = false;
    };
};

// How the supervisor answered the question about terminals already fed.
enum class EscolhaAlimentacao {
    Indicado, // each terminal as its situation says (the default)
    Tudo,     // every row of every terminal, as if nothing had been fed
    Nada,
};

// The rows of a terminal a feed takes for a choice.
SituacaoTerminal::Faixa FaixaDe(const SituacaoTerminal& s, EscolhaAlimentacao e);

// Attaches each registered terminal in turn (DBTRAVUNO stays on the last one) and compares its
// rows with its last record for `coluna`. Stops after the first terminal that cannot be attached
// (its situation is Inacessivel). Reads only: a back office without the record table has no
// record. Raises data::ConnectionLost.
std::vector<SituacaoTerminal> LerSituacoes(StationContext& ctx, const BackOffice& tipo,
                                           const QString& coluna);

// One line per terminal that is not a plain new count, for the question and the preview.
QStringList DescreverSituacoes(const std::vector<SituacaoTerminal>& s);
// The question's text and its buttons (the first is the default), for those lines.
QString PerguntaSituacoes(const QStringList& linhas, const QString& coluna);
QStringList BotoesSituacoes();
// What the closing box adds for a terminal after the choice: empty when nothing needs saying.
QString ResultadoSituacao(const SituacaoTerminal& s, EscolhaAlimentacao e);

// Creates the record table and the lock when the back office lacks them (committed at once).
void GarantirTabelasAlimentacao(data::TravunoData& db);

// The row for a terminal fed up to `s.atual`'s mark, written through `ds` (a dataset in the
// feed's transaction on the back office). Returns its id.
QString GravarRegistro(data::DataSet& ds, const BackOffice& tipo, const QString& coluna,
                       const SituacaoTerminal& s, const QString& estacao);

// Whether a record with `id` is in the back office (a fresh read on DB_DAT).
bool RegistroExiste(data::TravunoData& db, const QString& id);

// This station, as the record and the lock name it.
QString NomeDestaEstacao(const ModuleState& state);

// One feed at a time per back office: row 1 of TRAVUNO_ALIMENTACAO_TRAVA updated, no wait, in a
// transaction of its own on DB_DAT held until the object goes (or the connection does).
class TravaAlimentacao {
public:
    explicit TravaAlimentacao(data::TravunoData& db);
    ~TravaAlimentacao();
    TravaAlimentacao(const TravaAlimentacao&) = delete;
    TravaAlimentacao& operator=(const TravaAlimentacao&) = delete;

    // Takes the lock; when another station holds it, returns the refusal's text naming it.
    std::optional<QString> obter(const QString& estacao);

private:
    data::TravunoData& db_;
    std::unique_ptr<data::Transaction> transacao_;
};
