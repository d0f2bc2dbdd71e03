#include "consolidation/TerminalRegistry.h"

#include "data/TravunoData.h"
#include "station/MessageBoxes.h"

#include <optional>
#include <stdexcept>

namespace {

data::DataSet& registro(data::TravunoData& db, TipoRegistro tipo) {
    return tipo == TipoRegistro::Drav ? db.TBTer_Travuno : db.TQTerminal;
}

data::Transaction& transacao(data::TravunoData& db, TipoRegistro tipo) {
    return tipo == TipoRegistro::Drav ? db.IBTransaction2 : db.IBTransaction5;
}

const QString& caminhoCampo(TipoRegistro tipo) {
    static const QString campo7 = QStringLiteral("CAMPO7");
    static const QString caminho = QStringLiteral("CAMINHO");
    return tipo == TipoRegistro::Drav ? campo7 : caminho;
}

const QString& chaveCampo(TipoRegistro tipo) {
    static const QString nreg = QStringLiteral("NREG");
    static const QString id = QStringLiteral("ID");
    return tipo == TipoRegistro::Drav ? nreg : id;
}

const QString& nomeCampo(TipoRegistro tipo) {
    static const QString campo2 = QStringLiteral("CAMPO2");
    static const QString nome = QStringLiteral("NOME_TERMINAL");
    return tipo == TipoRegistro::Drav ? campo2 : nome;
}

std::optional<QString> textoOuNulo(const QString& text) {
    QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Sends the posted entry or deletion and commits it, keeping the list open.
void gravar(data::TravunoData& db, TipoRegistro tipo) {
    data::DataSet& ds = registro(db, tipo);
    if (ds.updatesPending())
        ds.applyUpdates();
    transacao(db, tipo).commitRetaining();
}

// The registry list as the operator left it: open or not, and the key of the selected entry.
struct SelecaoRegistro {
    bool aberta = false;
    QString chave;
};

SelecaoRegistro GuardarSelecao(data::TravunoData& db, TipoRegistro tipo) {
    data::DataSet& ds = registro(db, tipo);
    SelecaoRegistro s;
    s.aberta = ds.active();
    if (s.aberta && ds.currentRow() >= 0 && ds.fieldIndex(chaveCampo(tipo)) >= 0)
        s.chave = ds.fieldByName(chaveCampo(tipo)).asString();
    return s;
}

} // namespace

void AbrirRegistroDrav(data::TravunoData& db) {
    db.TBTer_Travuno.close();
    db.TBTer_Travuno.setSql(data::TravunoData::kRegistrySql);
    db.TBTer_Travuno.open();
    db.TBTer_Travuno.fetchAll(); // a short list, shown whole
}

void GarantirRegistro(data::TravunoData& db, TipoRegistro tipo) {
    data::DataSet& ds = registro(db, tipo);
    if (ds.active())
        return;
    ds.setSql(tipo == TipoRegistro::Drav ? data::TravunoData::kRegistrySql
                                         : data::TravunoData::kTerminalSql);
    ds.open();
    ds.fetchAll();
}

bool AdicionarTerminalDrav(data::TravunoData& db, const QString& nome, const QString& caminho,
                           const QString& referencia) {
    const QString n = nome.trimmed();
    const QString c = caminho.trimmed();
    if (n.isEmpty() || c.isEmpty())
        return false;
    GarantirRegistro(db, TipoRegistro::Drav);
    data::DataSet& ds = db.TBTer_Travuno;
    ds.append();
    ds.setFieldValue(QStringLiteral("CAMPO2"), n);
    ds.setFieldValue(QStringLiteral("CAMPO7"), c);
    ds.setFieldValue(QStringLiteral("ORIGEM"), QStringLiteral("travuno"));
    ds.setFieldValue(QStringLiteral("CAMPO10"), textoOuNulo(referencia));
    ds.post();
    gravar(db, TipoRegistro::Drav);
    return true;
}

void AdicionarTerminalZq(data::TravunoData& db, const QString& dono, const QString& caminho,
                         const QString& operador) {
    GarantirRegistro(db, TipoRegistro::Zq);
    data::DataSet& ds = db.TQTerminal;
    ds.append();
    ds.setFieldValue(QStringLiteral("NOME_TERMINAL"), textoOuNulo(dono));
    ds.setFieldValue(QStringLiteral("CAMINHO"), textoOuNulo(caminho));
    ds.setFieldValue(QStringLiteral("OPRADOR"), textoOuNulo(operador));
    ds.post();
    gravar(db, TipoRegistro::Zq);
}

bool AdicionarTerminal(data::TravunoData& db, TipoRegistro tipo, const CamposTerminal& campos) {
    if (tipo == TipoRegistro::Drav)
        return AdicionarTerminalDrav(db, campos.nome, campos.caminho, campos.terceiro);
    AdicionarTerminalZq(db, campos.nome, campos.caminho, campos.terceiro);
    return true;
}

void RemoverTerminal(data::TravunoData& db, TipoRegistro tipo) {
    registro(db, tipo).deleteCurrent();
    gravar(db, tipo);
}

bool ConfirmarERemoverTerminal(data::TravunoData& db, MessageBoxes& boxes, TipoRegistro tipo) {
    const QString pergunta = tipo == TipoRegistro::Drav
                                 ? QStringLiteral("Confirma a exclusão do caminho do travuno ?")
                                 : QStringLiteral("Confirma a exclusão do caminho do travuno?");
    if (!boxes.question(pergunta))
        return false;
    RemoverTerminal(db, tipo);
    return true;
}

std::vector<Terminal> ListarTerminais(data::TravunoData& db, TipoRegistro tipo) {
    GarantirRegistro(db, tipo);
    data::DataSet& ds = registro(db, tipo);
    ds.fetchAll();
    const int caminho = ds.fieldIndex(caminhoCampo(tipo));
    const int nome = ds.fieldIndex(nomeCampo(tipo));
    const int chave = ds.fieldIndex(chaveCampo(tipo));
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

Terminal TerminalAtual(data::TravunoData& db, TipoRegistro tipo) {
    data::DataSet& ds = registro(db, tipo);
    if (!ds.active() || ds.currentRow() < 0)
        return {};
    return {ds.fieldByName(caminhoCampo(tipo)).asString(),
            ds.fieldByName(nomeCampo(tipo)).asString(),
            ds.fieldByName(chaveCampo(tipo)).asString()};
}

void RenovarConexoes(data::TravunoData& db, TipoRegistro tipo) {
    const SelecaoRegistro antes = GuardarSelecao(db, tipo);
    const bool refeita = db.DB_DAT.renew();
    // A terminal's connection is only let go of when lost: whatever reads a terminal attaches
    // it again, and a notebook gone from the network must not stop a command that needs none.
    db.DBTRAVUNO.dropIfLost();
    if (!refeita || !antes.aberta)
        return;
    GarantirRegistro(db, tipo);
    if (antes.chave.isEmpty())
        return;
    data::DataSet& ds = registro(db, tipo);
    const int coluna = ds.fieldIndex(chaveCampo(tipo));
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
    if (!db.ApontarContagem(caminho))
        return true;
    if (boxes)
        boxes->error(MensagemNaoLocalizado(caminho));
    return false;
}
