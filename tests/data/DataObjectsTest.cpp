/*
 * Exercises the data layer against real databases: the SQL scanner and script splitter,
 * named-parameter rewriting, and the connection, transaction, dataset and script objects built on
 * them. CountFixture gives each test a fresh count database with one connection and two
 * transactions on it. A reading dataset sits on T1 and a writing dataset on T2, so a test can see
 * how work left open in one transaction looks from the other. Nothing is connected beforehand: the
 * first statement attaches and starts its transaction. Commits are checked through testdb's own
 * connection, which sees committed rows only. The later tests build a whole TravunoData module on
 * back-office or registry databases.
 */
#include "data/DataError.h"
#include "data/DataSet.h"
#include "data/Database.h"
#include "data/NamedParams.h"
#include "data/Script.h"
#include "data/SqlScanner.h"
#include "data/Transaction.h"
#include "data/TravunoData.h"
#include "data/fb/FbError.h"
#include "support/TestDb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using data::Database;
using data::DataSet;

namespace {

// A connection with two transactions and a few datasets on a fresh count database.
struct CountFixture : ::testing::Test {
    // gtest builds a new fixture for every test, so each test gets its own database file; members
    // are initialised in declaration order, so the name exists before SetUp hands it to the
    // connection.
    QString name = testdb::create(data::DatabaseKind::Count, false, "data");
    Database db{"DB"};
    data::Transaction t1{"T1", db};
    data::Transaction t2{"T2", db};
    // The two datasets use different transactions on one connection, so a row written through
    // WRITER stays invisible to LIST, and to count(), until T2 commits.
    DataSet list{"LIST", db, t1};
    DataSet writer{"WRITER", db, t2};

    // SetUp only configures the connection; it does not connect, which lets the first test see the
    // connection still closed.
    void SetUp() override {
        db.setCredentialsProvider(testdb::credentials);
        db.setDatabaseName(name);
    }
    // Sets the SQL again on every call, so a dataset last used for another statement can still
    // insert; the row is left uncommitted in the dataset's own transaction.
    void insert(DataSet& ds, const QString& code) {
        ds.setSql("insert into CONTAGEM (CODIGOBARRA, OP, QTDE) values (:code, '+', 1)");
        ds.setParam("code", code);
        ds.execSQL();
    }
    // Reads through a separate testdb connection, so the count reflects committed rows only.
    QString count() { return testdb::scalar(name, "select count(*) from CONTAGEM"); }
};

} // namespace

// The last case has no closing quote, so the quoted piece runs to the end of the text; "- -2" is
// two minus signs, not a line comment.
TEST(SqlScanner, QuotesAndCommentsAreWholePieces) {
    using K = data::SqlScanner::Kind;
    struct Case {
        QString sql;
        std::vector<std::pair<K, QString>> pieces;
    };
    const std::vector<Case> cases = {
        {"a 'it''s; x' b", {{K::Plain, "a "}, {K::Quoted, "'it''s; x'"}, {K::Plain, " b"}}},
        {"x -- ; y\nz", {{K::Plain, "x "}, {K::LineComment, "-- ; y"}, {K::Plain, "\nz"}}},
        {"/* ' */\"q;\"", {{K::BlockComment, "/* ' */"}, {K::Quoted, "\"q;\""}}},
        {"1 - -2 'open", {{K::Plain, "1 - -2 "}, {K::Quoted, "'open"}}},
    };
    for (const Case& c : cases) {
        data::SqlScanner scan(c.sql);
        std::vector<std::pair<K, QString>> got;
        while (scan.next())
            got.emplace_back(scan.kind(), scan.text().toString());
        EXPECT_EQ(got, c.pieces) << c.sql.toStdString();
    }
    // Semicolons inside the line comment and the block comment do not split, and each comment
    // stays with the statement that follows it.
    EXPECT_EQ(data::Script::split("a; -- b; c\nd; /* e; */ f"),
              QStringList({"a", "-- b; c\nd", "/* e; */ f"}));
}

TEST(NamedParams, MarkersOutsideQuotedTextOnly) {
    auto p = data::parseNamedParams(
        "insert into T values (:codigobarra,:op, ':notparam', \":x\", :DESCRICAO) -- :c\n:op");
    // Markers in quotes and in the line comment stay as they are; each real marker becomes "?" and
    // adds its name in order, so the repeated ":op" is listed twice (index 1 and 3).
    EXPECT_EQ(p.sql, "insert into T values (?,?, ':notparam', \":x\", ?) -- :c\n?");
    ASSERT_EQ(p.names.size(), 4u);
    EXPECT_EQ(p.names[0], "codigobarra");
    EXPECT_EQ(p.names[2], "DESCRICAO");
    EXPECT_EQ(p.names[3], "op");
}

// No connect call is made: executing a statement on the closed connection attaches and starts the
// dataset's transaction.
TEST_F(CountFixture, StatementOnClosedConnectionConnectsAndStarts) {
    EXPECT_FALSE(db.connected());
    insert(writer, "A");
    EXPECT_TRUE(db.connected());
    EXPECT_TRUE(t2.active());
    EXPECT_EQ(count(), "0"); // not committed yet
    t2.commit();
    EXPECT_EQ(count(), "1");
}

// Disconnecting commits work still open, while deactivate rolls it back; calling deactivate again
// on an inactive transaction is a no-op.
TEST_F(CountFixture, DisconnectCommitsDeactivateRollsBack) {
    insert(writer, "kept");
    db.disconnect();
    EXPECT_FALSE(t2.active());
    EXPECT_EQ(count(), "1");
    insert(writer, "dropped");
    t2.deactivate();
    EXPECT_EQ(count(), "1");
    t2.deactivate(); // not active: nothing
}

TEST_F(CountFixture, EndingTransactionClosesItsQueriesCommitRetainingKeepsThem) {
    insert(writer, "A");
    t2.commit();
    list.setSql(data::TravunoData::kCountListSql);
    list.open();
    ASSERT_TRUE(list.active());
    // commitRetaining keeps the open cursor and its current row, whereas commit and rollback both
    // close every dataset of the transaction.
    t1.commitRetaining();
    EXPECT_TRUE(list.active());
    EXPECT_EQ(list.fieldByName("codigobarra").asString(), "A");
    t1.commit();
    EXPECT_FALSE(list.active());
    list.open();
    t1.rollback();
    EXPECT_FALSE(list.active());
}

// T2's uncommitted update holds the row, so T1's update on the same row fails at once with a
// conflict error instead of waiting for T2 to finish.
TEST_F(CountFixture, NoWaitWriteMeetingUncommittedChangeFailsAtOnce) {
    insert(writer, "A");
    t2.commit();
    writer.setSql("update CONTAGEM set OP = '-'");
    writer.execSQL(); // uncommitted change in t2
    list.setSql("update CONTAGEM set OP = '+'");
    try {
        list.execSQL();
        FAIL() << "second writer was not refused";
    } catch (const fb::FbError& e) {
        EXPECT_TRUE(e.message().contains("conflict", Qt::CaseInsensitive))
            << e.message().toStdString();
    }
    // read committed + record version: a reader sees the last committed value meanwhile
    list.setSql("select op from CONTAGEM");
    list.open();
    EXPECT_EQ(list.fieldByName("OP").asString(), "+");
}

// Field names match regardless of case, aliases included; after the loop runs past the end, the
// current row stays on the last one.
TEST_F(CountFixture, FieldsByNameNavigationAndEmptyResults) {
    for (const char* c : {"1", "2", "3"})
        insert(writer, c);
    t2.commit();
    list.setSql("select nreg, codigobarra as Code from CONTAGEM order by nreg");
    list.open();
    QStringList seen;
    for (list.first(); !list.eof(); list.next())
        seen << list.fieldByName("CODE").asString();
    EXPECT_EQ(seen, QStringList({"1", "2", "3"}));
    EXPECT_EQ(list.fieldByName("code").asString(), "3"); // stays on the last row at the end
    EXPECT_GT(list.fieldByName("nreg").asInteger(), 0);
    EXPECT_THROW(list.fieldByName("nothere"), data::DataError);
    list.close();
    // On an empty result a known field reads as "" or 0 instead of throwing; only an unknown name
    // throws.
    list.setSql("select nreg, codigobarra from CONTAGEM where 1 = 0");
    list.open();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(list.eof());
    EXPECT_EQ(list.fieldByName("codigobarra").asString(), "");
    EXPECT_EQ(list.fieldByName("nreg").asInteger(), 0);
}

// One question, one value: no row, a null, a value, several rows (the first, as a cursor reads
// it), a parameter; a statement error is the statement's own.
TEST_F(CountFixture, FirstValueAnswersOneQuestion) {
    for (const char* c : {"1", "2"})
        insert(writer, c);
    t2.commit();
    // std::nullopt means no row, while an empty QString means a row whose value is null, so the
    // two cases stay distinct.
    struct Case {
        const char* sql;
        std::optional<QString> value;
    };
    for (const Case& c : {Case{"select codigobarra from CONTAGEM where 1 = 0", std::nullopt},
                          Case{"select cast(null as integer) from rdb$database", QString()},
                          Case{"select count(*) from CONTAGEM", QString("2")},
                          Case{"select codigobarra from CONTAGEM order by nreg desc", "2"},
                          Case{"select codigobarra from CONTAGEM where codigobarra = :c", "1"}}) {
        SCOPED_TRACE(c.sql);
        list.setSql(c.sql);
        // The parameter is set on every case, even on statements without a ":c" marker.
        list.setParam("c", "1");
        EXPECT_EQ(list.firstValue(), c.value);
        // firstValue leaves the dataset closed whatever the result.
        EXPECT_FALSE(list.active());
    }
    list.setSql("select nothere from CONTAGEM");
    EXPECT_THROW(list.firstValue(), fb::FbError);
}

// A statement prepared once serves the transactions that follow, until the connection goes.
TEST_F(CountFixture, StatementsOutliveTheirTransaction) {
    // Row 2 is rolled back and rows 1 and 3 are committed with the same statement; after the
    // disconnect the insert reconnects and prepares it again.
    insert(writer, "1");
    t2.commit();
    insert(writer, "2");
    t2.rollback();
    insert(writer, "3");
    t2.commit();
    EXPECT_EQ(testdb::rows(name, "select codigobarra from CONTAGEM order by nreg"),
              QStringList({"1", "3"}));
    db.disconnect();
    insert(writer, "4");
    t2.commit();
    EXPECT_EQ(count(), "3");
}

TEST_F(CountFixture, RowsAreFetchedOnlyAsFarAsRead) {
    // 3000 rows are inserted server-side in one statement, so the setup costs a single round trip.
    testdb::exec(name, "execute block as declare i int = 0; begin while (i < 3000) do begin "
                       "insert into CONTAGEM (CODIGOBARRA, OP, QTDE) values (:i, '+', 1); "
                       "i = i + 1; end end");
    list.setSql(data::TravunoData::kCountListSql);
    list.open();
    // Opening fetches just the first row; fetchMore returns how many rows it actually added, and
    // fetchAll reads the rest.
    EXPECT_EQ(list.fetchedCount(), 1);
    EXPECT_EQ(list.fieldByName("codigobarra").asString(), "2999"); // newest first
    EXPECT_EQ(list.fetchMore(100), 100);
    EXPECT_EQ(list.fetchedCount(), 101);
    list.fetchAll();
    EXPECT_EQ(list.fetchedCount(), 3000);
    EXPECT_FALSE(list.canFetchMore());
}

// "1A" fails conversion to QTDE, so the statement throws and commit afterwards finds no row at
// all.
TEST_F(CountFixture, ConversionErrorLeavesNoHalfWrittenRow) {
    writer.setSql("insert into CONTAGEM (CODIGOBARRA, OP, QTDE) values (:c, :o, :q)");
    writer.setParam("c", QStringLiteral("X"));
    writer.setParam("o", QStringLiteral("+"));
    writer.setParam("q", QStringLiteral("1A"));
    EXPECT_THROW(writer.execSQL(), fb::FbError);
    t2.commit();
    EXPECT_EQ(count(), "0");
}

// Cached updates: the generator is set to 41, so post draws the next value, 42, for ID, yet the
// row stays local and pending until applyUpdates sends it; commitRetaining then keeps the dataset
// open.
TEST(DataSetCached, AppendPostDrawsKeyApplyAndDelete) {
    QString bo = testdb::create(data::DatabaseKind::Zq, false, "cached");
    data::TravunoData d;
    d.DB_DAT.setCredentialsProvider(testdb::credentials);
    d.DB_DAT.setDatabaseName(bo);
    testdb::exec(bo, "set generator GEN_TRAVUNO_TERMINAL_ID to 41");
    d.TQTerminal.open();
    EXPECT_TRUE(d.TQTerminal.isEmpty());
    d.TQTerminal.append();
    d.TQTerminal.setFieldValue("NOME_TERMINAL", QStringLiteral("NOTE 1"));
    d.TQTerminal.setFieldValue("CAMINHO", QStringLiteral("127.0.0.1:C:\\X.FDB"));
    d.TQTerminal.post();
    EXPECT_EQ(d.TQTerminal.fieldByName("ID").asInteger(), 42);
    EXPECT_TRUE(d.TQTerminal.updatesPending());
    EXPECT_TRUE(testdb::rows(bo, "select * from TRAVUNO_TERMINAL").isEmpty());
    d.TQTerminal.applyUpdates();
    d.IBTransaction5.commitRetaining();
    EXPECT_TRUE(d.TQTerminal.active());
    EXPECT_EQ(testdb::rows(bo, "select id, nome_terminal, caminho, oprador from TRAVUNO_TERMINAL"),
              QStringList({"42|NOTE 1|127.0.0.1:C:\\X.FDB|"}));
    d.TQTerminal.deleteCurrent();
    EXPECT_TRUE(d.TQTerminal.isEmpty());
    d.TQTerminal.applyUpdates();
    d.IBTransaction5.commitRetaining();
    EXPECT_TRUE(testdb::rows(bo, "select * from TRAVUNO_TERMINAL").isEmpty());
    try {
        // Deleting from an empty dataset throws DataError and never reaches the server.
        d.TQTerminal.deleteCurrent();
        FAIL() << "deleted from an empty dataset";
    } catch (const data::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("empty dataset"), std::string::npos);
    }
}

// Only CAMPO2 and ORIGEM are set; the other TEMP columns are stored as NULL, which rows() renders
// as empty between the separators.
TEST(DataSetCached, RegistryInsertNamesEveryTempColumn) {
    QString bo = testdb::create(data::DatabaseKind::Drav, false, "registry");
    data::TravunoData d;
    d.DB_DAT.setCredentialsProvider(testdb::credentials);
    d.DB_DAT.setDatabaseName(bo);
    d.TBTer_Travuno.setSql(data::TravunoData::kRegistrySql);
    d.TBTer_Travuno.open();
    d.TBTer_Travuno.append();
    d.TBTer_Travuno.setFieldValue("CAMPO2", QStringLiteral("TERMINAL"));
    d.TBTer_Travuno.setFieldValue("ORIGEM", QStringLiteral("travuno"));
    d.TBTer_Travuno.post();
    d.TBTer_Travuno.applyUpdates();
    d.IBTransaction2.commitRetaining();
    EXPECT_EQ(testdb::rows(bo, "select campo2, origem, campo1, data from TEMP"),
              QStringList({"TERMINAL|travuno||"}));
}

// The script's own commit statement commits the generator change; IBCriar_Tabela has no commit,
// and the check that follows shows its transaction is no longer active afterwards.
TEST(Scripts, CommitStatementCommitsAndAutoStopCommitsAtTheEnd) {
    QString bo = testdb::create(data::DatabaseKind::Drav, false, "script");
    data::TravunoData d;
    d.DB_DAT.setCredentialsProvider(testdb::credentials);
    d.DB_DAT.setDatabaseName(bo);
    d.IBScript.setSql("SET GENERATOR TEMP_NREG_GEN TO 500;commit");
    d.IBScript.validate();
    d.IBScript.execute();
    EXPECT_EQ(testdb::scalar(bo, "select gen_id(TEMP_NREG_GEN, 0) from rdb$database"), "500");
    // no commit in the script: IBTransaction1 commits by itself when the script is done
    d.IBCriar_Tabela.validate();
    d.IBCriar_Tabela.execute();
    EXPECT_FALSE(d.IBTransaction1.active());
    EXPECT_EQ(
        testdb::scalar(
            bo, "select count(*) from rdb$relations where rdb$relation_name = 'PROD_CONTADO'"),
        "1");
    EXPECT_THROW(d.IBCriar_Tabela.execute(), fb::FbError); // exists already
    // A script with no SQL fails validation with DataError before anything is sent.
    data::Script empty("EMPTY", d.DB_DAT, d.IBTransaction1);
    EXPECT_THROW(empty.validate(), data::DataError);
}

TEST(Scripts, SplitKeepsSemicolonsInsideQuotes) {
    // Empty statements between semicolons are dropped and the pieces are trimmed.
    EXPECT_EQ(data::Script::split("a;  ; b ';' c;commit; "),
              QStringList({"a", "b ';' c", "commit"}));
}

TEST(Credentials, ComeFromTheConfigurationFile) {
    QTemporaryDir drive;
    qputenv("TRAVUNO_DRIVE_C", drive.path().toUtf8());
    QDir(drive.path()).mkpath("Travuno");
    QFile ini(drive.path() + "/Travuno/Conf.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[DADOS]\r\nSenha_Banco=wrong-one\r\n");
    ini.close();
    QString count = testdb::create(data::DatabaseKind::Count, false, "cred");
    data::TravunoData d;
    d.DBTRAVUNO.setDatabaseName(count);
    EXPECT_THROW(d.DBTRAVUNO.connect(), fb::FbError);
    EXPECT_FALSE(d.DBTRAVUNO.connected());
    ini.remove(); // defaults again
    qputenv("TRAVUNO_DB_PASSWORD", qgetenv("TRAVUNO_DB_PASSWORD"));
    // The second connect is attempted only when the environment password matches the default that
    // qEnvironmentVariable returns here.
    if (qEnvironmentVariable("TRAVUNO_DB_PASSWORD", "bovinetra") == "bovinetra") {
        d.DBTRAVUNO.connect();
        EXPECT_TRUE(d.DBTRAVUNO.connected());
    }
    qunsetenv("TRAVUNO_DRIVE_C");
}
