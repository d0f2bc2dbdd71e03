/*
 * Keeps the list of registered terminals for each back office. BackOffice supplies member pointers
 * into TravunoData for the registry dataset and its transaction, plus the SQL and field names, so
 * the same functions serve DRAV and ZQ. Additions and removals post to the dataset, apply the
 * updates and commitRetaining, so the list stays open. GarantirRegistro opens the list only when
 * closed, while AbrirRegistro always reopens it. RenovarConexoes renews DB_DAT and reselects the
 * operator's entry by key; AnexarTerminal points the count database at a terminal's path.
 */
#include "consolidation/TerminalRegistry.h"

#include "data/TravunoData.h"
#include "station/MessageBoxes.h"

#include <optional>
#include <stdexcept>

namespace {

data::DataSet& registro(data::TravunoData& db, const BackOffice& tipo) {
    // tipo.registro is a pointer to a DataSet member of TravunoData.
    return db.*tipo.registro;
}

std::optional<QString> textoOuNulo(const QString& text) {
    QString t = text.trimmed();
    // A blank or whitespace-only text is stored as NULL; any other text is stored trimmed.
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Sends the posted entry or deletion and commits it, keeping the list open.
void gravar(data::TravunoData& db, const BackOffice& tipo) {
    data::DataSet& ds = registro(db, tipo);
    // Updates are applied only when pending. commitRetaining commits while keeping the dataset
    // open, so the list keeps its rows and current position.
    if (ds.updatesPending())
        ds.applyUpdates();
    (db.*tipo.transacaoRegistro).commitRetaining();
}

// The registry list as the operator left it: open or not, and the key of the selected entry.
struct SelecaoRegistro {
    bool aberta = false;
    QString chave;
};

SelecaoRegistro GuardarSelecao(data::TravunoData& db, const BackOffice& tipo) {
    data::DataSet& ds = registro(db, tipo);
    SelecaoRegistro s;
    s.aberta = ds.active();
    // The key is kept only when a row is current and the key field exists; an empty key means
    // nothing to reselect.
    if (s.aberta && ds.currentRow() >= 0 && ds.fieldIndex(tipo.campoChave) >= 0)
        s.chave = ds.fieldByName(tipo.campoChave).asString();
    return s;
}

} // namespace

void AbrirRegistro(data::TravunoData& db, const BackOffice& tipo) {
    data::DataSet& ds = registro(db, tipo);
    // Closing first makes the SQL and the rows read again even when the list is already open.
    ds.close();
    ds.setSql(tipo.sqlRegistro);
    ds.open();
    ds.fetchAll(); // a short list, shown whole
}

void AbrirRegistroDrav(data::TravunoData& db) {
    AbrirRegistro(db, BackOffice::Drav());
}

void GarantirRegistro(data::TravunoData& db, const BackOffice& tipo) {
    data::DataSet& ds = registro(db, tipo);
    // An open list is left as it is, keeping its current row.
    if (ds.active())
        return;
    ds.setSql(tipo.sqlRegistro);
    ds.open();
    ds.fetchAll();
}

bool AdicionarTerminalDrav(data::TravunoData& db, const QString& nome, const QString& caminho,
                           const QString& referencia) {
    return AdicionarTerminal(db, BackOffice::Drav(), {nome, caminho, referencia});
}

void AdicionarTerminalZq(data::TravunoData& db, const QString& dono, const QString& caminho,
                         const QString& operador) {
    AdicionarTerminal(db, BackOffice::Zq(), {dono, caminho, operador});
}

bool AdicionarTerminal(data::TravunoData& db, const BackOffice& tipo,
                       const CamposTerminal& campos) {
    // A blank name or path is refused before anything is appended. The ZQ wrapper ignores this
    // result.
    if (tipo.exigeNomeECaminho &&
        (campos.nome.trimmed().isEmpty() || campos.caminho.trimmed().isEmpty()))
        return false;
    GarantirRegistro(db, tipo);
    data::DataSet& ds = registro(db, tipo);
    ds.append();
    ds.setFieldValue(tipo.campoNome, textoOuNulo(campos.nome));
    ds.setFieldValue(tipo.campoCaminho, textoOuNulo(campos.caminho));
    // marcaRegistro is a fixed field and value written on every new entry.
    if (tipo.marcaRegistro)
        ds.setFieldValue(tipo.marcaRegistro->first, tipo.marcaRegistro->second);
    ds.setFieldValue(tipo.campoTerceiro, textoOuNulo(campos.terceiro));
    ds.post();
    gravar(db, tipo);
    return true;
}

void RemoverTerminal(data::TravunoData& db, const BackOffice& tipo) {
    registro(db, tipo).deleteCurrent();
    gravar(db, tipo);
}

bool ConfirmarERemoverTerminal(data::TravunoData& db, MessageBoxes& boxes, const BackOffice& tipo) {
    if (!boxes.question(tipo.perguntaRemover))
        return false;
    RemoverTerminal(db, tipo);
    return true;
}

std::vector<Terminal> ListarTerminais(data::TravunoData& db, const BackOffice& tipo) {
    GarantirRegistro(db, tipo);
    data::DataSet& ds = registro(db, tipo);
    ds.fetchAll();
    const int caminho = ds.fieldIndex(tipo.campoCaminho);
    const int nome = ds.fieldIndex(tipo.campoNome);
    const int chave = ds.fieldIndex(tipo.campoChave);
    std::vector<Terminal> out;
    out.reserve(size_t(ds.fetchedCount()));
    auto texto = [&](int row, int col) {
        if (col < 0)
            return QString();
        const auto& c = ds.cell(row, col);
        return c.isNull ? QString() : c.text;
    };
    for (int r = 0; r < ds.fetchedCount(); ++r)
        out.push_back({texto(r, caminho), texto(r, nome), texto(r, chave)});
    return out;
}

Terminal TerminalAtual(data::TravunoData& db, const BackOffice& tipo) {
    data::DataSet& ds = registro(db, tipo);
    if (!ds.active() || ds.currentRow() < 0)
        return {};
    return {ds.fieldByName(tipo.campoCaminho).asString(), ds.fieldByName(tipo.campoNome).asString(),
            ds.fieldByName(tipo.campoChave).asString()};
}

void RenovarConexoes(data::TravunoData& db, const BackOffice& tipo) {
    const SelecaoRegistro antes = GuardarSelecao(db, tipo);
    const bool refeita = db.DB_DAT.renew();
    // A terminal's connection is only let go of when lost: whatever reads a terminal attaches
    // it again, and a notebook gone from the network must not stop a command that needs none.
    db.DBTRAVUNO.dropIfLost();
    // If the connection was not remade, or the list was closed before, nothing is reopened or
    // reselected.
    if (!refeita || !antes.aberta)
        return;
    GarantirRegistro(db, tipo);
    if (antes.chave.isEmpty())
        return;
    data::DataSet& ds = registro(db, tipo);
    const int coluna = ds.fieldIndex(tipo.campoChave);
    // The entry is looked up by the key column's text. If it is gone, the list stays open and the
    // error asks the operator to select again.
    for (int r = 0; coluna >= 0 && r < ds.fetchedCount(); ++r) {
        if (ds.cell(r, coluna).text == antes.chave) {
            ds.setCurrentRow(r);
            return;
        }
    }
    throw std::runtime_error("O terminal selecionado não está mais na lista: selecione-o de novo.");
}

QString MensagemNaoLocalizado(const QString& caminho) {
    return QStringLiteral("Não foi possível localizar ao banco!\r") + caminho;
}

bool AnexarTerminal(data::TravunoData& db, MessageBoxes* boxes, const QString& caminho) {
    // A false from ApontarContagem counts as attached here. Otherwise the error box is shown only
    // when boxes is given, and false is returned.
    if (!db.ApontarContagem(caminho))
        return true;
    if (boxes)
        boxes->error(MensagemNaoLocalizado(caminho));
    return false;
}
