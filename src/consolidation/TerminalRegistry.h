#pragma once

#include "station/BackOffice.h"

#include <QString>
#include <vector>

namespace data {
class DataSet;
class TravunoData;
} // namespace data
class MessageBoxes;

// The terminals whose count databases the consolidation visits, kept in the back office: TEMP
// rows tagged 'travuno' on a DRAV back office (TBTer_Travuno), TRAVUNO_TERMINAL on a ZQ one
// (TQTerminal). Both lists are read by key, which is the order in which entries were added.

struct Terminal {
    QString caminho; // count database name, host:path
    QString nome;
    QString chave; // its key in the registry (TEMP.NREG, TRAVUNO_TERMINAL.ID)
};

// Re-reads a registry (closes and opens its dataset).
void AbrirRegistro(data::TravunoData& db, const BackOffice& tipo);
void AbrirRegistroDrav(data::TravunoData& db);
// Opens a registry that is closed; an open one keeps its rows.
void GarantirRegistro(data::TravunoData& db, const BackOffice& tipo);

// Stores a DRAV entry; texts are trimmed, an empty reference stays NULL. False (and nothing
// stored) when the name or the path is empty.
bool AdicionarTerminalDrav(data::TravunoData& db, const QString& nome, const QString& caminho,
                           const QString& referencia);
// Stores a ZQ entry; every field may be empty (NULL).
void AdicionarTerminalZq(data::TravunoData& db, const QString& dono, const QString& caminho,
                         const QString& operador);
// The three fields of either form, in the order they stand: DRAV name, path, reference; ZQ
// owner, path, operator.
struct CamposTerminal {
    QString nome;
    QString caminho;
    QString terceiro;
};
// Stores an entry in the registry of `tipo` as the two functions above do: texts trimmed, an
// empty one NULL, nothing stored when the kind needs a name and a path and one is empty. True
// when stored.
bool AdicionarTerminal(data::TravunoData& db, const BackOffice& tipo, const CamposTerminal& campos);

// Removes the selected (current) entry of the list; an empty list raises the data layer's error.
void RemoverTerminal(data::TravunoData& db, const BackOffice& tipo);
// Asks the operator to confirm, then removes the selected entry. True when removed.
bool ConfirmarERemoverTerminal(data::TravunoData& db, MessageBoxes& boxes, const BackOffice& tipo);

// Every entry of a registry, first to last, as they stand in the dataset (the dataset is opened
// when closed). Taken as a list so that a run is not cut short if the dataset is closed under it.
std::vector<Terminal> ListarTerminais(data::TravunoData& db, const BackOffice& tipo);
// The entry selected in the list; empty texts when the list is closed or empty.
Terminal TerminalAtual(data::TravunoData& db, const BackOffice& tipo);

// Before a command: the back-office connection, when the server no longer knows it (a restart,
// a killed attachment), is made afresh, a lost terminal connection is let go of (the command
// that reads a terminal attaches it), and a registry list that this closed is read again with
// the same entry selected, so that the command acts on what the operator sees. Raises
// ConnectionLost when a server cannot be reached, and an error when the selected entry is gone from
// the registry.
void RenovarConexoes(data::TravunoData& db, const BackOffice& tipo);

// The error shown when a terminal's count database cannot be attached.
QString MensagemNaoLocalizado(const QString& caminho);

// Points the count-database connection (DBTRAVUNO) at a terminal's database and starts its
// transaction. It stays there afterwards; after a failure it stays detached, holding `caminho`,
// and the station's error box names the path (when `boxes` is given). True when attached.
bool AnexarTerminal(data::TravunoData& db, MessageBoxes* boxes, const QString& caminho);
