#pragma once

#include "station/ModuleState.h"

#include <QObject>
#include <QString>
#include <optional>

namespace data {
class TravunoData;
}
class MessageBoxes;

namespace station {

// The station's core, free of widgets: the back-office connection and what comes with it (the
// company name, the station's own row of the terminal registry, the TEMP key generator, the
// back-office kind), the count database of this station, and access control. The window and the
// pages call it; it tells them what to show through its signals and the errors it raises.
class Station : public QObject {
    Q_OBJECT
public:
    Station(data::TravunoData& db, ModuleState& state, MessageBoxes& boxes);

    static const QString kDefaultCountDatabase;
    static const QString kServerNotFound;
    static const QString kCountNotFound;

    // Start-up: the back office connected, this station's count database reached, then the back
    // office connected again. The message for the operator when the count database cannot be
    // reached (nothing more is done: the station ends).
    std::optional<QString> Abrir();
    // The counting page's start: the counted-rows list read and the TEMP generator brought up to
    // date.
    void PrepararContagem();

    // How an unreachable back office is told: a box (then the company-name question raises the
    // client's error), or only the error raised, for a caller that goes on without it.
    enum class Falha { Caixa, Excecao };
    // Reconnects the back office after a fresh read of the configuration, reads the company
    // name and, on a DRAV back office, brings the TEMP generator up to date and registers this
    // station's count database while the registry is empty.
    void ConectarDRAV(Falha falha = Falha::Caixa);

    // Counting goes on without the back office while it cannot be reached (see
    // OfflineCounting()); this says whether it is so now.
    bool semRetaguarda() const { return semRetaguarda_; }
    void setSemRetaguarda(bool sem);
    // Sets TEMP_NREG_GEN to the highest NREG of TEMP (left alone while TEMP is empty), in one
    // request to the server.
    QString ATualizar_Generator();
    // Points the count connection at this station's count database; the failure's message when
    // it cannot be reached.
    std::optional<QString> ConectarContagem();

    // Access control: the processing page and the maintenance menu are open (after an operator's
    // password or the master password, see ConferirSenha) or closed.
    bool acessoLiberado() const { return acesso_; }
    void setAcesso(bool aberto);

signals:
    // The back office was (re)connected; `nome` is the connection's database name.
    void backOfficeNamed(const QString& nome);
    // The back office is of the DRAV kind: the ZQ page is not for it.
    void dravConfigured();
    void acessoChanged(bool aberto);
    // The back office could not be reached (true), or answers again (false).
    void semRetaguardaChanged(bool sem);

private:
    // The configured paths read afresh into the state and DB_DAT's name.
    void LerConfiguracao();
    // Lets go of the back-office attachment (ended on the lane) and makes a new one from the
    // configuration read afresh; raises data::ConnectionLost for an unreachable server when
    // `falha` says so, else tells it in a box and goes on.
    void Reconectar(Falha falha);
    // The DRAV set-up of a new attachment: company name, TEMP generator, own registry row.
    void PrepararDrav();
    void RegistrarTerminalProprio();

    data::TravunoData& db_;
    ModuleState& state_;
    MessageBoxes& boxes_;
    bool acesso_ = false;
    bool semRetaguarda_ = false;
    // The DRAV set-up of the present back-office attachment has brought the TEMP generator onto
    // the highest NREG.
    bool geradorEmDia_ = false;
};

} // namespace station
