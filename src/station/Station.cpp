#include "station/Station.h"

#include "data/SingleValue.h"
#include "data/TravunoData.h"
#include "platform/Settings.h"
#include "station/BackOffice.h"
#include "station/MessageBoxes.h"

#include <exception>
#include <memory>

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
    // Start-up's last connection has just brought the generator up to date in its set-up
    // request; doing it again a moment later would change nothing and cost the operator a wait.
    if (geradorEmDia_)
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
    Reconectar(falha);
    emit backOfficeNamed(db_.DB_DAT.databaseName());
    if (PreparaRetaguardaDrav(state_.vCaminhoDados)) {
        PrepararDrav();
        return;
    }
    state_.vNomeEmpresa =
        data::SingleValue(db_.TQBusca, QStringLiteral("select nome from Empresa"));
    db_.TQBusca.close();
}

// Conf.ini is read on every connection, so that an edit takes effect at the next lookup.
void Station::LerConfiguracao() {
    const QString dados = ConfigValue(QStringLiteral("Caminho_Dados"));
    if (!dados.isEmpty()) {
        db_.DB_DAT.setDatabaseName(dados);
        state_.vCaminhoDados = dados;
        state_.vCaminhoContagem = ConfigValue(QStringLiteral("Caminho_Travuno"));
    }
    if (state_.vCaminhoContagem.trimmed().isEmpty())
        state_.vCaminhoContagem = kDefaultCountDatabase;
}

void Station::Reconectar(Falha falha) {
    // The old attachment ends committed on the lane once the new one is made, so that the
    // server never sees the back office without an attachment and the operator waits for
    // neither the commits nor the detach.
    auto old = std::make_shared<data::Database::Retired>(db_.DB_DAT.retire());
    geradorEmDia_ = false;
    // Ends the count database's list transaction (closing the list) in the request that also
    // starts the next one, which the list's reopening would otherwise wait for.
    db_.Transaction.rollbackRetaining();
    LerConfiguracao();

    std::exception_ptr inalcancavel;
    try {
        // IBTransaction1 starts when it is first used: no request of its own here.
        db_.DB_DAT.connect();
    } catch (...) {
        // Only a server that cannot be reached is left to the caller; any other failure (a
        // missing file, a refused login) is told as always.
        if (falha == Falha::Excecao) {
            try {
                throw;
            } catch (const data::ConnectionLost&) {
                inalcancavel = std::current_exception();
            } catch (...) {
            }
        }
        // Goes on: the company-name question meets the same failure and ends the caller.
        // Without a configuration file the box also says which file to create.
        if (!inalcancavel)
            boxes_.error(kServerNotFound + state_.vCaminhoDados + MissingConfigNotice());
    }
    // The lane is the only user of the hold and of the old attachment from here on, also when
    // the server could not be reached.
    const QString held = db_.DB_DAT.connected() ? db_.DB_DAT.databaseName() : QString();
    db_.backOfficeLane.post(
        [&keep = db_.keepBackOfficeOpen, held, limitMs = db_.DB_DAT.callLimit(), old] {
            keep.follow(held, limitMs);
            old->end();
        });
    if (inalcancavel)
        std::rethrow_exception(inalcancavel);
}

// The DRAV set-up's questions and the generator's update travel as one request: the company
// name, the TEMP generator brought onto the highest NREG (as ATualizar_Generator does) and
// whether the registry holds any terminal, so that it is read only to add this station's row.
void Station::PrepararDrav() {
    db_.TQBusca.close();
    db_.TQBusca.setSql(QStringLiteral(
        "execute block returns (nome type of column EMPRESA.NOME, vcodigo bigint, vazio integer) "
        "as begin "
        "nome = (select first 1 nome from Empresa); "
        "vcodigo = (select max(NREG) from temp); "
        "if (vcodigo > 0) then vcodigo = "
        "gen_id(TEMP_NREG_GEN, vcodigo - gen_id(TEMP_NREG_GEN, 0)); "
        "vazio = 1; "
        "if (exists(select * from temp where origem = 'travuno')) then vazio = 0; "
        "suspend; "
        "end"));
    const std::optional<QStringList> setUp = db_.TQBusca.firstRow(3);
    db_.TQBusca.close();
    state_.vNomeEmpresa = setUp ? setUp->at(0) : QString();
    geradorEmDia_ = setUp.has_value();
    emit dravConfigured();
    if (setUp && setUp->at(2) == QStringLiteral("1"))
        RegistrarTerminalProprio();
}

// A DRAV station registers its own count database while the terminal registry is empty.
void Station::RegistrarTerminalProprio() {
    data::DataSet& registro = db_.TBTer_Travuno;
    registro.close();
    registro.setSql(data::TravunoData::kRegistrySql);
    registro.open();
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
                                                  "suspend; "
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
