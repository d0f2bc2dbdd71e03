/*
 * Builds the station's fixed set of connections, transactions, datasets and scripts and wires them
 * together: credentials from the configuration, the default back-office name, and the statements
 * and generators of the editable tables. ApontarContagem moves the count connection to another
 * database; the destructor drains the back-office lane, lets go of the held back office and
 * disconnects both connections with a bounded wait.
 */
#include "data/TravunoData.h"

#include "platform/Settings.h"

namespace data {

// Reached through a server at the loopback address, not opened by the embedded engine.
const QString TravunoData::kDefaultBackOffice =
    QStringLiteral("127.0.0.1:C:\\Travuno\\Dados\\DRAV.FDB");
const QString TravunoData::kCountListSql =
    QStringLiteral("select * from CONTAGEM order by nreg desc");
// The registries are listed by key: the order in which the terminals were added.
const QString TravunoData::kRegistrySql =
    QStringLiteral("select * from temp  where origem = 'travuno' order by NREG");
const QString TravunoData::kTerminalSql =
    QStringLiteral("select * from  TRAVUNO_TERMINAL order by ID");

namespace {

constexpr int kClosingLimitMs = 5000;

// Passed as a provider, so the user and password are read from the configuration at each attach,
// not once.
fb::ConnectParams configuredCredentials() {
    fb::ConnectParams p;
    p.user = DatabaseUser();
    p.password = DatabasePassword();
    return p;
}

// Builds an insert naming NREG, CAMPO1 to CAMPO21 and seven more columns, each bound by a
// parameter of its own name such as ':CAMPO1'; 29 columns in all.
QString tempInsertSql() {
    QStringList cols{QStringLiteral("NREG")};
    for (int i = 1; i <= 21; ++i)
        cols << QStringLiteral("CAMPO%1").arg(i);
    cols << QStringLiteral("CODIGO") << QStringLiteral("DATA") << QStringLiteral("ORIGEM")
         << QStringLiteral("CAMPO22") << QStringLiteral("CAMPO23") << QStringLiteral("CAMPO24")
         << QStringLiteral("TIPO_BUSCA");
    QStringList params;
    for (const QString& c : cols)
        params << QLatin1Char(':') + c;
    return QStringLiteral("insert into TEMP (%1) values (%2)")
        .arg(cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

} // namespace

void TravunoData::setLocale(const QLocale& locale) {
    DBTRAVUNO.setLocale(locale);
    DB_DAT.setLocale(locale);
}

TravunoData::TravunoData() {
    DBTRAVUNO.setCredentialsProvider(configuredCredentials);
    DB_DAT.setCredentialsProvider(configuredCredentials);
    keepBackOfficeOpen.setCredentialsProvider(configuredCredentials);
    DB_DAT.setDatabaseName(kDefaultBackOffice);
    IBTransaction1.setAutoStopCommit(true);
    // Each counted row commits on its own; the transaction goes on for the next one.
    IBTransaction3.setKeptAcrossCommits(true);

    TQPesq.setSql(kCountListSql);

    for (DataSet* ds : {&TBProduto, &TBBarra, &TQBusca, &TQPesquisa, &TBTer_Travuno, &TQTerminal,
                        &TQBarraZQ, &TQProdutoZQ})
        ds->setCachedUpdates(true);

    TBTer_Travuno.setInsertSql(tempInsertSql());
    TBTer_Travuno.setDeleteSql(QStringLiteral("delete from TEMP where NREG = :OLD_NREG"));
    TBTer_Travuno.setGeneratorField(QStringLiteral("NREG"), QStringLiteral("TEMP_NREG_GEN"));

    TQTerminal.setSql(kTerminalSql);
    TQTerminal.setInsertSql(QStringLiteral(
        "insert into TRAVUNO_TERMINAL (ID, NOME_TERMINAL, CAMINHO, OPRADOR) values (:ID, "
        ":NOME_TERMINAL, :CAMINHO, :OPRADOR)"));
    TQTerminal.setDeleteSql(QStringLiteral("delete from TRAVUNO_TERMINAL where ID = :OLD_ID"));
    TQTerminal.setGeneratorField(QStringLiteral("ID"), QStringLiteral("GEN_TRAVUNO_TERMINAL_ID"));

    // Two statements, split at ';' when the script runs: the table, then its generator.
    IBCriar_Tabela.setSql(QStringLiteral(
        "CREATE TABLE \"PROD_CONTADO\" (\"CODBARRA\" VARCHAR(14) NOT NULL, \"QTDE\" DOUBLE "
        "PRECISION, \"DESCRICAO\" VARCHAR(100), CONSTRAINT \"PROD_CONTADO\" PRIMARY KEY "
        "(\"CODBARRA\"));\nCREATE GENERATOR \"GRUPO_TABELA_NREG_GEN\";"));
}

std::optional<QString> TravunoData::ApontarContagem(const QString& nome) {
    try {
        try {
            // A failed disconnect still renames, so the connection is left holding `nome` as the
            // header promises; the rethrow reaches the outer handler.
            DBTRAVUNO.disconnect();
        } catch (...) {
            // detached all the same; the failure is the attach's
            DBTRAVUNO.setDatabaseName(nome);
            throw;
        }
        DBTRAVUNO.setDatabaseName(nome);
        DBTRAVUNO.connect();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

TravunoData::~TravunoData() {
    // Queued lane jobs finish first, since the lane is the user of keepBackOfficeOpen; releasing
    // it meanwhile would race them.
    backOfficeLane.waitIdle();
    keepBackOfficeOpen.release();
    for (Database* db : {&DBTRAVUNO, &DB_DAT}) {
        // Closing never waits for a server that does not answer.
        if (db->callLimit() <= 0)
            db->setCallLimit(kClosingLimitMs);
        try {
            db->disconnect();
        } catch (...) {
            // nothing is left to report to at program end
        }
    }
}

} // namespace data
