#pragma once

#include "data/fb/Attachment.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

struct StationContext;

// Backup of the back-office database, made by its server's backup service (the format gbak
// writes and restores) and received into a file on this station. Streaming the backup here keeps
// every file decision (name, temporary file, rename, rights, space) on our side, whether the
// database is opened by the engine inside this process, by a server on this machine or by one
// elsewhere.

// A folder on this station: how the user names it, and the folder it maps to here.
struct PastaBackup {
    QString exibida;
    QString local;
};

// Where backups go: `configurada` ([DADOS] Pasta_Backup) when given; else the database's own
// folder when the database is on this machine; else C:\Travuno\Backup.
PastaBackup EscolherPastaBackup(const QString& banco, const QString& configurada);

// "<database file's base name>_AAAA-MM-DD_HH-MM-SS.fbk".
QString NomeBackup(const QString& banco, const QDateTime& quando);

struct ResultadoBackup {
    QString arquivo;      // as the user names it
    QString caminhoLocal; // on this machine
    qint64 bytes = 0;
};

// A failed backup, in words for the user, with the server's or the system's own text.
class ErroBackup : public std::runtime_error {
public:
    explicit ErroBackup(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem) {}
    const QString& mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

// Backs up `banco` (a Firebird name as configured) into a new file of `pasta` named by
// NomeBackup (with "_2", "_3", ... when that name is taken: an existing file is never
// replaced). The bytes go to "<name>.parcial" and are renamed only once the server reports the
// backup complete; a failure removes them. `progresso` gets the bytes written so far after each
// block received (the window processes its events there).
ResultadoBackup FazerBackup(const QString& banco, const fb::ConnectParams& login,
                            const PastaBackup& pasta, const QDateTime& quando,
                            const std::function<void(qint64 bytes)>& progresso);

// "Fazer Backup": the station's back office (connected first when it never was) backed up into
// the folder of EscolherPastaBackup with the station's login. `situacao` gets a line for the
// operator at the start, after each block received and at the end (the window processes its
// events there); then a box names the file and its size, or says why the backup failed. The
// file made, or nothing after a failure.
std::optional<ResultadoBackup>
FazerBackupDaRetaguarda(StationContext& ctx, const QDateTime& quando,
                        const std::function<void(const QString& situacao)>& situacao);
