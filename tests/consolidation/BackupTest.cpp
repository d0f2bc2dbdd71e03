// Backups of the back office through its server's backup service, received into this station's
// files, and the "Fazer Backup" button of the processing page.
#include "ConsolidationFixture.h"

#include "TcpProxy.h"
#include "consolidation/Backup.h"
#include "data/fb/Service.h"
#include "platform/DriveMap.h"
#include "support/Controls.h"
#include "ui/processing/ProcessingPage.h"

#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <ibase.h>

namespace {

// A fixed moment, so every expected file name ends in "_2024-05-01_14-30-05".
const QDateTime kQuando(QDate(2024, 5, 1), QTime(14, 30, 5));

// Restores a backup file into a new database; `servidor` "host/port" or empty for the engine in
// this process (the test server shares our file system, so it reads the file where it is).
void restaurar(const QString& servidor, const QString& arquivo, const QString& novo) {
    // With no server the name is just "service_mgr", which the engine inside this process serves.
    // Otherwise the name is "host/port:service_mgr" on the test server.
    fb::Service svc =
        fb::Service::attach(servidor.isEmpty() ? QStringLiteral("service_mgr")
                                               : servidor + QStringLiteral(":service_mgr"),
                            testdb::credentials());
    // isc_spb_res_create asks the server to create the new database rather than replace an
    // existing one.
    svc.start(fb::ServiceRequest(isc_action_svc_restore)
                  .text(isc_spb_bkp_file, arquivo)
                  .text(isc_spb_dbname, novo)
                  .number(isc_spb_options, isc_spb_res_create));
    // Reading one output line at a time drains the restore's log. The loop ends only when the
    // service reports it is no longer running, so the restored database is complete when this
    // returns.
    while (svc.read(isc_info_svc_line, 1).running) {
    }
}

// Everything the feed and the registry read or write, row by row.
QStringList conteudo(const QString& banco, bool drav) {
    // Each kind keeps its products, barcodes and terminal registry in differently named tables.
    // Every select orders by its key, so two databases holding the same rows compare equal
    // whatever their storage order.
    const QStringList selects =
        drav ? QStringList{QStringLiteral("select * from PRODUTO order by CODIGO"),
                           QStringLiteral("select * from BARRA order by CODBARRA"),
                           QStringLiteral("select * from TEMP order by NREG")}
             : QStringList{QStringLiteral("select * from PRODUTOS order by COD_PROD"),
                           QStringLiteral("select * from COD_BARRA order by COD_BARRA"),
                           QStringLiteral("select * from TRAVUNO_TERMINAL order by ID")};
    QStringList out;
    // Each select's text goes in front of its rows, so a mismatch shows which table differs.
    for (const QString& s : selects)
        out << s << testdb::rows(banco, s);
    return out;
}

QStringList arquivos(const QString& pasta) {
    QStringList out;
    // Hidden files are listed too, so a partial file with a dot name would still be counted as
    // left behind.
    QDirIterator it(pasta, QDir::Files | QDir::Hidden);
    while (it.hasNext())
        out << QFileInfo(it.next()).fileName();
    out.sort();
    return out;
}

QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Base name of a database file for NomeBackup: "/dir/BO_1_2_3.fdb" gives "BO_1_2_3".
QString base(const QString& banco) {
    // Everything up to the first ':' is dropped, which removes a "host" or "host/port" prefix.
    // completeBaseName keeps inner dots, so "servidor/3051:/dados/loja.v2.fdb" gives "loja.v2".
    return QFileInfo(banco.mid(banco.indexOf(QLatin1Char(':')) + 1)).completeBaseName();
}

class Backup : public Station {
protected:
    void SetUp() override {
        Station::SetUp();
        ASSERT_TRUE(pasta_.isValid());
    }
    // Both the displayed folder and the local folder are the temporary folder.
    PastaBackup pasta() const { return {pasta_.path(), pasta_.path()}; }

    // Products with decimal, negative and empty stock, and a registered terminal.
    void loja(data::DatabaseKind kind) {
        backOffice(kind);
        // The stocks are a decimal, a negative with a second stock of 7, and NULL. The registered
        // terminal fills the registry table that conteudo also compares.
        product(1, QStringLiteral("7890000000017"), QStringLiteral("12.5"));
        product(2, QStringLiteral("0000078912345"), QStringLiteral("-3"), QStringLiteral("7"));
        product(3, QStringLiteral("7890000000024"), QStringLiteral("NULL"));
        registerTerminal(QStringLiteral("CAIXA 1"), QStringLiteral("127.0.0.1:C:\\T\\T.FDB"));
    }

    QTemporaryDir pasta_;
};

class BackupKinds : public Backup, public testing::WithParamInterface<data::DatabaseKind> {};

TEST_P(BackupKinds, RestoresToTheSameProductsStockAndRegistry) {
    loja(GetParam());
    // Every progress report is kept. The last one must equal the final size of the file.
    std::vector<qint64> vistos;
    const ResultadoBackup r = FazerBackup(bo, testdb::credentials(), pasta(), kQuando,
                                          [&](qint64 b) { vistos.push_back(b); });

    const QString nome = base(bo) + QStringLiteral("_2024-05-01_14-30-05.fbk");
    EXPECT_EQ(r.arquivo, pasta_.path() + QLatin1Char('/') + nome);
    EXPECT_EQ(r.caminhoLocal, r.arquivo);
    EXPECT_EQ(arquivos(pasta_.path()), QStringList{nome}); // nothing partial left behind
    EXPECT_EQ(QFileInfo(r.caminhoLocal).size(), r.bytes);
    ASSERT_FALSE(vistos.empty());
    EXPECT_EQ(vistos.back(), r.bytes);

    // The kind and the process id in the name keep the two parameter runs, and parallel runs, from
    // restoring onto the same file.
    const QString restaurado = testdb::dataDir() + QStringLiteral("/restaurado_%1_%2.fdb")
                                                       .arg(int(GetParam()))
                                                       .arg(QCoreApplication::applicationPid());
    restaurar(testdb::server(), r.caminhoLocal, restaurado);
    const bool drav = GetParam() == data::DatabaseKind::Drav;
    const QStringList original = conteudo(bo, drav);
    EXPECT_EQ(conteudo(testdb::server() + QLatin1Char(':') + restaurado, drav), original);
    // The fixture gives the rows a Brazilian locale, so the 12.5 stock shows as "12,5". This
    // proves the decimal stock made it into the compared content.
    EXPECT_TRUE(original.join(QLatin1Char('\n')).contains(QStringLiteral("12,5")));
    fb::Attachment::attach(testdb::server() + QLatin1Char(':') + restaurado, testdb::credentials())
        .dropDatabase();
}

INSTANTIATE_TEST_SUITE_P(Kinds, BackupKinds,
                         testing::Values(data::DatabaseKind::Drav, data::DatabaseKind::Zq));

// A file already holds the first name. Two backups at the same moment then take "_2" and "_3" in
// turn, and the old file keeps its bytes.
TEST_F(Backup, NeverReplacesAFileAndNumbersTheNextOne) {
    loja(data::DatabaseKind::Drav);
    const QString nome = base(bo) + QStringLiteral("_2024-05-01_14-30-05");
    QFile antigo(pasta_.path() + QLatin1Char('/') + nome + QStringLiteral(".fbk"));
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("backup anterior");
    antigo.close();

    const ResultadoBackup r = FazerBackup(bo, testdb::credentials(), pasta(), kQuando, {});
    const ResultadoBackup r3 = FazerBackup(bo, testdb::credentials(), pasta(), kQuando, {});

    EXPECT_EQ(QFileInfo(r.arquivo).fileName(), nome + QStringLiteral("_2.fbk"));
    EXPECT_EQ(QFileInfo(r3.arquivo).fileName(), nome + QStringLiteral("_3.fbk"));
    EXPECT_EQ(ler(antigo.fileName()), QByteArray("backup anterior"));
    EXPECT_EQ(ler(r.caminhoLocal).size(), r.bytes);
    EXPECT_EQ(arquivos(pasta_.path()).size(), 3);
}

// The server's refusal reaches the user in its own words, and no file is left.
TEST_F(Backup, ServerRefusalIsReportedAndLeavesNoFile) {
    // The missing database makes the server refuse the backup. The message starts with a fixed
    // header and the database name, then quotes the server's own "I/O error".
    const QString ausente = testdb::missing();
    try {
        FazerBackup(ausente, testdb::credentials(), pasta(), kQuando, {});
        FAIL() << "backup of a missing database succeeded";
    } catch (const ErroBackup& e) {
        EXPECT_TRUE(e.mensagem().startsWith(
            QStringLiteral("Não foi possível fazer o backup do banco de dados\r%1\r\rResposta do "
                           "servidor:\r")
                .arg(ausente)))
            << e.mensagem().toStdString();
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("I/O error")))
            << e.mensagem().toStdString();
    }
    EXPECT_EQ(arquivos(pasta_.path()), QStringList());
}

// The connection to the server is cut once bytes have come: no file is left, none replaced.
TEST_F(Backup, CutInMidStreamLeavesNoFile) {
    loja(data::DatabaseKind::Drav);
    const QString nome = base(bo) + QStringLiteral("_2024-05-01_14-30-05.fbk");
    QFile antigo(pasta_.path() + QLatin1Char('/') + nome);
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("backup anterior");
    antigo.close();
    const QString servidor = testdb::server();
    const int barra = int(servidor.indexOf(QLatin1Char('/')));
    netproxy::TcpProxy proxy(servidor.left(barra).toStdString(),
                             servidor.mid(barra + 1).toUShort());
    const QString pelaRede =
        QStringLiteral("127.0.0.1/%1:%2").arg(proxy.port()).arg(bo.section(QLatin1Char(':'), 1));
    // blocos is incremented only for reports with bytes above zero, because of the short-circuit.
    // The cut happens at the first such report, and expecting 1 shows that no bytes arrived after
    // it.
    int blocos = 0;
    try {
        FazerBackup(pelaRede, testdb::credentials(), pasta(), kQuando, [&](qint64 bytes) {
            if (bytes > 0 && blocos++ == 0)
                proxy.cutAll();
        });
        FAIL() << "a backup cut in mid-stream succeeded";
    } catch (const ErroBackup& e) {
        EXPECT_TRUE(e.mensagem().startsWith(
            QStringLiteral("Não foi possível fazer o backup do banco de dados\r%1").arg(pelaRede)))
            << e.mensagem().toStdString();
    }
    EXPECT_EQ(blocos, 1);
    // A file with the final name already existed, and the failed backup neither replaced nor added
    // to it.
    EXPECT_EQ(arquivos(pasta_.path()), QStringList{nome});
    EXPECT_EQ(ler(antigo.fileName()), QByteArray("backup anterior"));
}

// The final name is taken by someone else while the last bytes arrive: that file stays as it
// was, the backup takes the next name, and nothing partial is left.
TEST_F(Backup, FinalNameTakenJustBeforeTheRenameIsNotReplaced) {
    loja(data::DatabaseKind::Drav);
    const QString nome = base(bo) + QStringLiteral("_2024-05-01_14-30-05");
    const QString tomado = pasta_.path() + QLatin1Char('/') + nome + QStringLiteral(".fbk");
    const ResultadoBackup r =
        FazerBackup(bo, testdb::credentials(), pasta(), kQuando, [&](qint64 bytes) {
            // The first report with bytes creates the final name if it is still free. Later
            // reports find it existing and skip it, so "de outro" is written once.
            QFile outro(tomado);
            if (bytes > 0 && !outro.exists() && outro.open(QIODevice::WriteOnly))
                outro.write("de outro");
        });
    EXPECT_EQ(QFileInfo(r.arquivo).fileName(), nome + QStringLiteral("_2.fbk"));
    EXPECT_EQ(ler(tomado), QByteArray("de outro"));
    EXPECT_EQ(ler(r.caminhoLocal).size(), r.bytes);
    EXPECT_EQ(arquivos(pasta_.path()),
              QStringList({nome + QStringLiteral(".fbk"), nome + QStringLiteral("_2.fbk")}));
}

TEST_F(Backup, UnusableFolderIsReported) {
    QFile arquivo(pasta_.path() + QStringLiteral("/arquivo"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    // The displayed path is the one named in the message. The local path lies under a regular
    // file, so it cannot be made a folder.
    const PastaBackup p{QStringLiteral("C:\\Copias\\arquivo\\sub"),
                        pasta_.path() + QStringLiteral("/arquivo/sub")};
    try {
        // The database is missing too, yet the message is the folder one, so the folder is checked
        // before the server is contacted.
        FazerBackup(testdb::missing(), testdb::credentials(), p, kQuando, {});
        FAIL() << "a folder below a file was used";
    } catch (const ErroBackup& e) {
        EXPECT_EQ(
            e.mensagem(),
            QStringLiteral("Não foi possível usar a pasta de backup\rC:\\Copias\\arquivo\\sub"));
    }
}

// A database named by a bare path is opened by the engine inside this process, and so is its
// backup made, while the station holds it open.
TEST_F(Backup, EmbeddedDatabaseIsBackedUpInProcess) {
    // A bare path has no server part, so the embedded engine opens it. The attachment held below
    // stays open for the whole backup.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString banco = dir.path() + QStringLiteral("/LOJA.FDB");
    data::createDatabase(banco, data::DatabaseKind::Drav, true, testdb::credentials());
    // The station keeps the back office attached while it backs it up.
    const fb::Attachment estacao = fb::Attachment::attach(banco, testdb::credentials());

    // With no configured folder, the backup goes into the folder of the database file itself.
    const ResultadoBackup r = FazerBackup(banco, testdb::credentials(),
                                          EscolherPastaBackup(banco, QString()), kQuando, {});
    EXPECT_EQ(r.arquivo, dir.path() + QStringLiteral("/LOJA_2024-05-01_14-30-05.fbk"));

    const QString restaurado = dir.path() + QStringLiteral("/RESTAURADO.FDB");
    restaurar(QString(), r.caminhoLocal, restaurado);
    EXPECT_EQ(conteudo(restaurado, true), conteudo(banco, true));
    // At least one product exists, so the equality above is not between two empty tables.
    EXPECT_GT(testdb::scalar(restaurado, QStringLiteral("select count(*) from PRODUTO")).toInt(),
              0);
}

// One case of folder and name choice: banco is the database string and configurada the configured
// Pasta_Backup. exibida is the expected displayed folder and nome the expected file name.
struct Escolha {
    const char* banco;
    const char* configurada;
    const char* exibida;
    const char* local; // below drive C ("C/..."), D ("D/...") or as is
    const char* nome;
};

TEST_F(Backup, FolderAndNameFollowTheDatabaseAndTheConfiguration) {
    const Escolha casos[] = {
        {"C:\\Travuno\\Dados\\DRAV.FDB", "", "C:\\Travuno\\Dados", "C/Travuno/Dados",
         "DRAV_2024-05-01_14-30-05.fbk"},
        {"127.0.0.1/3050:c:\\travuno\\dados\\drav.fdb", "", "c:\\travuno\\dados", "C/Travuno/dados",
         "drav_2024-05-01_14-30-05.fbk"},
        {"localhost:/srv/loja/zq.fdb", "", "/srv/loja", "/srv/loja", "zq_2024-05-01_14-30-05.fbk"},
        {"192.168.0.10:C:\\DRAV\\Dados\\DRAV.FDB", "", "C:\\Travuno\\Backup", "C/Travuno/Backup",
         "DRAV_2024-05-01_14-30-05.fbk"},
        {"servidor/3051:/dados/loja.v2.fdb", " D:\\Copias\\ ", "D:\\Copias", "D/Copias",
         "loja.v2_2024-05-01_14-30-05.fbk"},
        {"192.168.0.10:C:\\DRAV.FDB", "/mnt/copias/", "/mnt/copias", "/mnt/copias",
         "DRAV_2024-05-01_14-30-05.fbk"},
        {"C:\\Travuno\\Dados\\DRAV.FDB", "C:\\", "C:\\", "C", "DRAV_2024-05-01_14-30-05.fbk"},
    };
    for (const Escolha& c : casos) {
        const PastaBackup p =
            EscolherPastaBackup(QString::fromUtf8(c.banco), QString::fromUtf8(c.configurada));
        QString local = QString::fromUtf8(c.local);
        // A leading C or D in the expected local path stands for that drive's root under the test,
        // so it is swapped for driveRoot. "/srv/loja" and "/mnt/copias" are kept as they are.
        if (local.startsWith(QLatin1String("C")) || local.startsWith(QLatin1String("D")))
            local = driveRoot(local.at(0)) + local.mid(1);
        EXPECT_EQ(p.exibida, QString::fromUtf8(c.exibida)) << c.banco;
        EXPECT_EQ(p.local, local) << c.banco;
        // The name keeps the database file's case and inner dots and adds the moment, so
        // "drav.fdb" gives "drav_2024-05-01_14-30-05.fbk".
        EXPECT_EQ(NomeBackup(QString::fromUtf8(c.banco), kQuando), QString::fromUtf8(c.nome))
            << c.banco;
    }
}

// The button backs up the configured back office into [DADOS] Pasta_Backup and names the file
// and its size; a failure is an error box with the server's words.
TEST_F(Backup, ButtonNamesTheFileAndItsSize) {
    loja(data::DatabaseKind::Drav);
    const QString conf = driveRoot(QLatin1Char('C')) + QStringLiteral("/Travuno/Conf.ini");
    QFile ini(conf); // the fixture's, naming the back office
    ASSERT_TRUE(ini.open(QIODevice::Append));
    // Conf.ini was written by the fixture's ConectarDRAV with CRLF line endings, so the appended
    // key lands inside its [DADOS] section.
    ini.write("Pasta_Backup=C:\\Travuno\\Copias\r\n");
    ini.close();
    ProcessingPage page(ctx);

    control<QPushButton>(page, "BTFazerBackup")->click();

    ASSERT_EQ(boxes.shown.size(), 1);
    // The button uses the real clock, so the timestamp is matched by pattern. The byte count is
    // written with dots as thousands separators.
    static const QRegularExpression fim(
        QStringLiteral("^message: Backup concluído\\.\rArquivo: C:\\\\Travuno\\\\Copias\\\\(%1_"
                       "\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.fbk)\rTamanho: .* \\(([\\d.]+) "
                       "bytes\\)$")
            .arg(base(bo)));
    const QRegularExpressionMatch m = fim.match(boxes.shown[0]);
    ASSERT_TRUE(m.hasMatch()) << boxes.shown[0].toStdString();
    const QFileInfo arquivo(driveRoot(QLatin1Char('C')) + QStringLiteral("/Travuno/Copias/") +
                            m.captured(1));
    // Removing the separators from a captured count such as "1.234.567" gives 1234567, which must
    // equal the size of the file on disk.
    EXPECT_EQ(QString::number(arquivo.size()), m.captured(2).remove(QLatin1Char('.')));
    EXPECT_TRUE(control<QLabel>(page, "LabelBackup")->text().contains(m.captured(1)));
    EXPECT_FALSE(page.busy());

    boxes.shown.clear();
    // Only the module state's back office changes here, and the next click fails. So the button
    // backs up vCaminhoDados, and its label reports the failure.
    state.vCaminhoDados = testdb::missing();
    control<QPushButton>(page, "BTFazerBackup")->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].startsWith(
        QStringLiteral("error: Não foi possível fazer o backup do banco de dados\r")));
    EXPECT_EQ(control<QLabel>(page, "LabelBackup")->text(), QStringLiteral("O backup falhou."));
}

} // namespace
