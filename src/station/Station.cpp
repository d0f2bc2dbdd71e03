#include "station/Station.h"

#include "data/SingleValue.h"
#include "data/TravunoData.h"
#include "platform/Settings.h"
#include "station/MessageBoxes.h"

namespace station {

const QString Station::kDefaultCountDatabase =
    QStringLiteral("127.0.0.1:C:\\Travuno\\Dados\\TRAVUNO.FDB");
const QString Station::kServerNotFound = QStringLiteral(
    "Não foi possível localizar o servidor!\r  -  Verifique se este computador esta na rede\r  -  "
    "Verifique se o servidor esta na rede\r");
const QString Station::kCountNotFound = QStringLiteral("Não foi possível localizar ao banco!\r");

Station::Station(data::TravunoData& db, ModuleState& state, MessageBoxes& boxes)
    : db_(db), state_(state), boxes_(boxes) {}

std::optional<QString> Station::Abrir() {
    // Start-up is on the operator's path: the back office gets the counting's limit. A station
    // that may count without it starts without it.
    data::CallLimit limite(db_.DB_DAT, BackOfficeCallLimitMs());
    const bool semElaPode = OfflineCounting();
    const auto conectar = [&] {
        try {
            ConectarDRAV(semElaPode ? Falha::Excecao : Falha::Caixa);
        } catch (const data::ConnectionLost& e) {
            if (!semElaPode || e.objectName() != db_.DB_DAT.objectName())
                throw;
            setSemRetaguarda(true);
        }
    };
    conectar();
    if (ConectarContagem().has_value())
        return kCountNotFound + db_.DBTRAVUNO.databaseName();
    if (!semRetaguarda_)
        conectar();
    return std::nullopt;
}

void Station::PrepararContagem() {
    db_.TQPesq.open();
    if (semRetaguarda_)
        return;
    data::CallLimit limite(db_.DB_DAT, BackOfficeCallLimitMs());
    ATualizar_Generator();
}

void Station::setSemRetaguarda(bool sem) {
    if (sem == semRetaguarda_)
        return;
    semRetaguarda_ = sem;
    emit semRetaguardaChanged(sem);
}

void Station::ConectarDRAV(Falha falha) {
    db_.DB_DAT.disconnect();
    db_.Transaction.deactivate();

    const QString dados = ConfigValue(QStringLiteral("Caminho_Dados"));
    if (!dados.isEmpty()) {
        db_.DB_DAT.setDatabaseName(dados);
        state_.vCaminhoDados = dados;
        state_.vCaminhoContagem = ConfigValue(QStringLiteral("Caminho_Travuno"));
    }
    if (state_.vCaminhoContagem.trimmed().isEmpty())
        state_.vCaminhoContagem = kDefaultCountDatabase;

    try {
        db_.DB_DAT.connect();
        db_.IBTransaction1.start();
    } catch (...) {
        // Only a server that cannot be reached is left to the caller; any other failure (a
        // missing file, a refused login) is told as always.
        if (falha == Falha::Excecao) {
            try {
                throw;
            } catch (const data::ConnectionLost&) {
                throw;
            } catch (...) {
            }
        }
        // Goes on: the company-name question below meets the same failure and ends the caller.
        // Without a configuration file the box also says which file to create.
        boxes_.error(kServerNotFound + state_.vCaminhoDados + MissingConfigNotice());
    }
    db_.keepBackOfficeOpen.follow(db_.DB_DAT);
    emit backOfficeNamed(db_.DB_DAT.databaseName());

    state_.vNomeEmpresa =
        data::SingleValue(db_.TQBusca, QStringLiteral("select nome from Empresa"));
    db_.TQBusca.close();

    if (!ContemDravPonto(state_.vCaminhoDados))
        return;
    ATualizar_Generator();
    RegistrarTerminalProprio();
}

// A DRAV station registers its own count database while the terminal registry is empty.
void Station::RegistrarTerminalProprio() {
    data::DataSet& registro = db_.TBTer_Travuno;
    registro.close();
    registro.setSql(data::TravunoData::kRegistrySql);
    registro.open();
    emit dravConfigured();
    if (!registro.isEmpty())
        return;
    registro.append();
    registro.setFieldValue(QStringLiteral("CAMPO2"), QStringLiteral("TERMINAL"));
    registro.setFieldValue(QStringLiteral("CAMPO7"), state_.vCaminhoContagem);
    registro.setFieldValue(QStringLiteral("ORIGEM"), QStringLiteral("travuno"));
    registro.post();
    if (registro.updatesPending())
        registro.applyUpdates();
    db_.IBTransaction2.commitRetaining();
}

QString Station::ATualizar_Generator() {
    // One request: the highest NREG read and the generator moved onto it (up or down) by
    // GEN_ID, which takes effect at once without a commit of its own, as SET GENERATOR would
    // after its commit. An empty TEMP leaves the generator alone.
    data::SingleValue(db_.TQBusca, QStringLiteral("execute block returns (vcodigo bigint) as "
                                                  "begin "
                                                  "vcodigo = (select max(NREG) from temp); "
                                                  "if (vcodigo > 0) then vcodigo = "
                                                  "gen_id(TEMP_NREG_GEN, vcodigo - "
                                                  "gen_id(TEMP_NREG_GEN, 0)); "
                                                  "end"));
    return QString();
}

std::optional<QString> Station::ConectarContagem() {
    return db_.ApontarContagem(state_.vCaminhoContagem);
}

void Station::setAcesso(bool aberto) {
    acesso_ = aberto;
    emit acessoChanged(aberto);
}

} // namespace station
