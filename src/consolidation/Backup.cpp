/*
 * Backs up the back-office database by streaming the Firebird service's backup output into a file
 * on this station. FazerBackup runs the steps in order: it prepares the folder, names the file,
 * reserves a fresh ".parcial" file, receives the stream, syncs it to disk and renames it to a free
 * final name. The temporary file is held by a Parcial object, which deletes it on the way out
 * unless it was marked as delivered. Every failure reaches the caller as an ErroBackup carrying
 * the user-facing text. FazerBackupDaRetaguarda wraps this with status lines for the operator and
 * a closing message box.
 */
#include "consolidation/Backup.h"

#include "data/TravunoData.h"
#include "data/fb/FbError.h"
#include "data/fb/Service.h"
#include "platform/DatabaseName.h"
#include "platform/DriveMap.h"
#include "platform/Settings.h"
#include "station/MessageBoxes.h"
#include "station/Station.h"
#include "station/StationContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <ibase.h>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Used only when no folder is configured and the database is not on this machine.
const QString kPastaPadrao = QStringLiteral("C:\\Travuno\\Backup");
const QString kParcial = QStringLiteral(".parcial");
// Also bounds how long the window can go without processing events, since progress is reported
// after each read.
constexpr int kEsperaSegundos = 1; // longest wait for the server between two looks at the window

bool separador(QChar c) {
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// The path of `banco` as configured, without its server.
QString caminhoConfigurado(const QString& banco, const DatabaseLocation& onde) {
    // Skips the server name and the one character after it, the colon of "server:path"; for
    // example "srv:C:\Dados\LOJA.FDB" becomes "C:\Dados\LOJA.FDB".
    return onde.server.isEmpty() ? banco : banco.mid(onde.server.size() + 1);
}

QString semSeparadorFinal(QString pasta) {
    // Drops trailing separators but keeps a root: "/" survives because of the size check, and a
    // Windows path of three characters or fewer, such as "C:\", is kept whole.
    while (pasta.size() > 1 && separador(pasta.back()) &&
           !(isWindowsPath(pasta) && pasta.size() <= 3))
        pasta.chop(1);
    return pasta;
}

QString juntar(const QString& pasta, const QString& nome) {
    if (pasta.isEmpty() || separador(pasta.back()))
        return pasta + nome;
    // Follows the folder's own style: a backslash when the folder already has one or is a Windows
    // path, otherwise a slash.
    const QChar sep = pasta.contains(QLatin1Char('\\')) || isWindowsPath(pasta) ? QLatin1Char('\\')
                                                                                : QLatin1Char('/');
    return pasta + sep + nome;
}

// Makes the bytes reach the disk before the file gets its final name.
bool gravarNoDisco(QFile& f) {
    if (!f.flush())
        return false;
#ifdef Q_OS_UNIX
    // Without fsync, a crash just after the rename could leave a complete-looking name on
    // incomplete data. On other systems only Qt's buffer is flushed.
    return ::fsync(f.handle()) == 0;
#else
    return true;
#endif
}

// The temporary file: removed when the backup does not reach its final name.
class Parcial {
public:
    explicit Parcial(const QString& caminho) : arquivo_(caminho) {}
    ~Parcial() {
        if (!entregue_) {
            arquivo_.close();
            arquivo_.remove();
        }
    }
    Parcial(const Parcial&) = delete;
    Parcial& operator=(const Parcial&) = delete;
    QFile& arquivo() { return arquivo_; }
    // Called once the file has its final name, or when it is not ours to remove.
    void entregue() { entregue_ = true; }

private:
    QFile arquivo_;
    bool entregue_ = false;
};

// Inserts "_n" before the last dot: for example, "LOJA.fbk" with n 2 becomes "LOJA_2.fbk". Every
// name reaching this function comes from NomeBackup and ends in ".fbk", so the dot is always
// found.
QString nomeComSufixo(const QString& nome, int n) {
    if (n <= 1)
        return nome;
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    return nome.left(ponto) + QStringLiteral("_%1").arg(n) + nome.mid(ponto);
}

bool existe(const PastaBackup& pasta, const QString& nome) {
    // Windows names match ignoring case: the drive layer finds an existing entry either way.
    const QString local = isWindowsPath(pasta.exibida) ? mapWindowsPath(juntar(pasta.exibida, nome))
                                                       : juntar(pasta.local, nome);
    return QFileInfo::exists(local);
}

// Turns the server's error into an ErroBackup that carries the server's own text; it never
// returns.
[[noreturn]] void falhaServidor(const QString& banco, const fb::FbError& e) {
    throw ErroBackup(QStringLiteral("Não foi possível fazer o backup do banco de dados\r%1\r\r"
                                    "Resposta do servidor:\r%2")
                         .arg(banco, e.message()));
}

} // namespace

// Given a local database "C:\Dados\LOJA.FDB" and no configured folder, the scan keeps "C:\Dados\",
// and semSeparadorFinal then trims it to "C:\Dados".
PastaBackup EscolherPastaBackup(const QString& banco, const QString& configurada) {
    QString exibida = configurada.trimmed();
    if (exibida.isEmpty()) {
        const DatabaseLocation onde = locateDatabase(banco);
        if (onde.local) {
            const QString caminho = caminhoConfigurado(banco, onde);
            qsizetype fim = caminho.size() - 1;
            while (fim >= 0 && !separador(caminho.at(fim)))
                --fim;
            exibida = fim >= 0 ? caminho.left(fim + 1)
                               : QFileInfo(onde.path).absolutePath(); // a bare file name
        } else {
            exibida = kPastaPadrao;
        }
    }
    exibida = semSeparadorFinal(exibida);
    // The folder as written, for messages, and the same folder mapped onto this machine, for file
    // operations.
    return {exibida, mapWindowsPath(exibida)};
}

QString NomeBackup(const QString& banco, const QDateTime& quando) {
    const DatabaseLocation onde = locateDatabase(banco);
    QString arquivo = caminhoConfigurado(banco, onde);
    qsizetype i = arquivo.size();
    while (i > 0 && !separador(arquivo.at(i - 1)))
        --i;
    arquivo = arquivo.mid(i);
    const qsizetype ponto = arquivo.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 is not treated as an extension, so ".fdb" keeps its whole name. The base
    // is empty only when the path ends in a separator.
    QString base = ponto > 0 ? arquivo.left(ponto) : arquivo;
    if (base.isEmpty())
        base = QStringLiteral("BACKUP");
    return base + quando.toString(QStringLiteral("_yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".fbk");
}

namespace {

void prepararPasta(const PastaBackup& pasta) {
    // Both checks must pass: the path must exist, or be created, and it must be a folder.
    if (!QDir().mkpath(pasta.local) || !QFileInfo(pasta.local).isDir())
        throw ErroBackup(
            QStringLiteral("Não foi possível usar a pasta de backup\r%1").arg(pasta.exibida));
}

// The temporary file of the first free name from suffix `indice` on, created here and now
// (never an existing one); `indice` and `nome` are left at the name it took.
std::unique_ptr<Parcial> reservarParcial(const PastaBackup& pasta, const QString& base, int& indice,
                                         QString& nome) {
    for (;;) {
        // Pre-increment makes the first try n = 1, the plain name; suffixes begin at "_2".
        nome = nomeComSufixo(base, ++indice);
        // A name is skipped when either the final file or its ".parcial" file already exists, so
        // the later rename usually finds the same name free.
        if (existe(pasta, nome) || existe(pasta, nome + kParcial))
            continue;
        auto p = std::make_unique<Parcial>(juntar(pasta.local, nome + kParcial));
        // NewOnly makes the open fail rather than reuse a file that appeared after the existence
        // check.
        if (p->arquivo().open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return p;
        // If the open failed and no file is there, the cause is real, such as rights or disk, so
        // the search stops. If a file is there, another process created it in between, so it is
        // left alone and the next suffix is tried.
        if (!p->arquivo().exists()) {
            const QString erro = p->arquivo().errorString();
            p->entregue(); // nothing was created
            throw ErroBackup(
                QStringLiteral("Não foi possível criar o arquivo de backup em\r%1\r\r%2")
                    .arg(pasta.exibida, erro));
        }
        p->entregue(); // someone else's file, just made
    }
}

// Streams the server's backup of `banco` into `f`; returns the bytes written.
qint64 receberDoServidor(const QString& banco, const fb::ConnectParams& login, QFile& f,
                         const QString& exibido,
                         const std::function<void(qint64 bytes)>& progresso) {
    const DatabaseLocation onde = locateDatabase(banco);
    // A local engine uses the bare service manager name; a remote one gets "server:service_mgr".
    const QString servico = onde.server.isEmpty() ? QStringLiteral("service_mgr")
                                                  : onde.server + QStringLiteral(":service_mgr");
    qint64 bytes = 0;
    try {
        fb::Service svc = fb::Service::attach(servico, login);
        svc.start(fb::ServiceRequest(isc_action_svc_backup)
                      .text(isc_spb_dbname, onde.path)
                      .text(isc_spb_bkp_file, QStringLiteral("stdout")));
        for (;;) {
            const fb::ServiceOutput bloco = svc.read(isc_info_svc_to_eof, kEsperaSegundos);
            if (!bloco.data.isEmpty()) {
                if (f.write(bloco.data) != bloco.data.size())
                    throw ErroBackup(QStringLiteral("Não foi possível gravar o arquivo de backup"
                                                    "\r%1\r\r%2")
                                         .arg(exibido + kParcial, f.errorString()));
                bytes += bloco.data.size();
            }
            // Progress is reported on every pass, even for an empty block, so the caller can keep
            // handling events while the server is quiet.
            if (progresso)
                progresso(bytes);
            if (!bloco.running)
                break;
        }
        svc.detach();
    } catch (const fb::FbError& e) {
        // Only Firebird errors are translated here; an ErroBackup thrown by a short write above
        // passes through unchanged.
        falhaServidor(banco, e);
    }
    return bytes;
}

// An empty stream is a failed backup even when the server reported none.
void fecharRecebido(const QString& banco, QFile& f, qint64 bytes, const QString& exibido) {
    if (bytes == 0)
        throw ErroBackup(QStringLiteral("Não foi possível fazer o backup do banco de dados\r%1\r\r"
                                        "O servidor não enviou nenhum dado.")
                             .arg(banco));
    // The data is synced before close, so the rename in darNomeFinal never names unsynced bytes.
    if (!gravarNoDisco(f))
        throw ErroBackup(QStringLiteral("Não foi possível gravar o arquivo de backup\r%1\r\r%2")
                             .arg(exibido + kParcial, f.errorString()));
    f.close();
}

// QFile::rename never replaces an existing file: a name taken meanwhile moves on to the next.
ResultadoBackup darNomeFinal(const PastaBackup& pasta, const QString& base, int indice,
                             Parcial& parcial, qint64 bytes) {
    QFile& f = parcial.arquivo();
    // The loop starts at the reserved index. A rename that fails because the destination has since
    // appeared moves on to the next suffix; a rename that fails with the destination still absent
    // is a real error.
    for (;; ++indice) {
        const QString candidato = nomeComSufixo(base, indice);
        if (existe(pasta, candidato))
            continue;
        const QString destino = juntar(pasta.local, candidato);
        if (f.rename(destino)) {
            parcial.entregue();
            return {juntar(pasta.exibida, candidato), destino, bytes};
        }
        if (!QFileInfo::exists(destino))
            throw ErroBackup(QStringLiteral("Não foi possível dar o nome final ao backup\r%1\r\r%2")
                                 .arg(juntar(pasta.exibida, candidato), f.errorString()));
    }
}

} // namespace

ResultadoBackup FazerBackup(const QString& banco, const fb::ConnectParams& login,
                            const PastaBackup& pasta, const QDateTime& quando,
                            const std::function<void(qint64 bytes)>& progresso) {
    prepararPasta(pasta);
    const QString base = NomeBackup(banco, quando);
    int indice = 0;
    QString nome;
    // If any later step throws, the Parcial destructor removes the temporary file. Only
    // darNomeFinal marks it delivered.
    const std::unique_ptr<Parcial> parcial = reservarParcial(pasta, base, indice, nome);
    const QString exibido = juntar(pasta.exibida, nome);
    const qint64 bytes = receberDoServidor(banco, login, parcial->arquivo(), exibido, progresso);
    fecharRecebido(banco, parcial->arquivo(), bytes, exibido);
    return darNomeFinal(pasta, base, indice, *parcial, bytes);
}

namespace {

QString tamanho(qint64 bytes, const QLocale& locale) {
    // Sizes are given in 1024-based units with one decimal.
    return locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

std::optional<ResultadoBackup>
FazerBackupDaRetaguarda(StationContext& ctx, const QDateTime& quando,
                        const std::function<void(const QString& situacao)>& situacao) {
    // An empty data path means the back office was never connected, so it is connected first.
    if (ctx.state.vCaminhoDados.isEmpty())
        ctx.station.ConectarDRAV();
    const QString banco = ctx.state.vCaminhoDados;
    const PastaBackup pasta = EscolherPastaBackup(banco, BackupFolder());
    situacao(QStringLiteral("Fazendo backup em %1 ...").arg(pasta.exibida));
    const QLocale& locale = ctx.db.locale();
    // The lambda captures the locale and the callback by reference; it is used only while
    // FazerBackup runs.
    const auto andamento = [&](qint64 bytes) {
        situacao(QStringLiteral("Fazendo backup: %1 recebidos").arg(tamanho(bytes, locale)));
    };
    try {
        ResultadoBackup r =
            FazerBackup(banco, {DatabaseUser(), DatabasePassword()}, pasta, quando, andamento);
        situacao(QStringLiteral("Último backup: %1").arg(r.arquivo));
        ctx.boxes.message(QStringLiteral("Backup concluído.\rArquivo: %1\rTamanho: %2 (%3 bytes)")
                              .arg(r.arquivo, tamanho(r.bytes, locale), locale.toString(r.bytes)));
        return r;
    } catch (const ErroBackup& e) {
        situacao(QStringLiteral("O backup falhou."));
        ctx.boxes.error(e.mensagem());
        return std::nullopt;
    }
}
