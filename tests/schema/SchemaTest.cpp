/*
 * Checks the database creator against the test server. It covers splitting isql-style scripts into
 * statements, the tables and columns each database kind must offer the station, and creation
 * refusing to overwrite an existing database. Each test makes its own fresh database through
 * testdb, so tests share no rows.
 */
#include "data/DatabaseCreator.h"
#include "data/fb/FbError.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

// The script holds the cases a plain split on ';' gets wrong: a ';' in a line comment, in a block
// comment and in a quoted string, and a trigger whose inner ';' is kept because SET TERM made '^'
// the terminator. The comments and the SET TERM lines are expected to be dropped from the output.
TEST(Schema, IsqlScriptsSplitOnTheirTerminator) {
    const QString script = "-- comment; not a statement\n"
                           "CREATE TABLE A (X INT);\n"
                           "/* ; */ INSERT INTO A VALUES (1);\n"
                           "SET TERM ^ ;\n"
                           "CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 1; END^\n"
                           "SET TERM ; ^\n"
                           "INSERT INTO A VALUES (';');";
    EXPECT_EQ(data::splitIsqlScript(script),
              QStringList({"CREATE TABLE A (X INT)", "INSERT INTO A VALUES (1)",
                           "CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 1; END",
                           "INSERT INTO A VALUES (';')"}));
}

// The first and third rows get no NREG and the second is forced to 1000. Ordered by NREG
// descending as b, c, a, the number given to 'c' must be above the 1000 set by hand, and the one
// given to 'a' below it.
TEST(Schema, CountRowsAreNumberedNewestHighest) {
    QString db = testdb::create(data::DatabaseKind::Count);
    testdb::exec(db,
                 {"insert into CONTAGEM (CODIGOBARRA, OP, QTDE) values ('a', '+', 1)",
                  "insert into CONTAGEM (NREG, CODIGOBARRA, OP, QTDE) values (1000, 'b', '+', 1)",
                  "insert into CONTAGEM (CODIGOBARRA, OP, QTDE) values ('c', '+', 1)"});
    EXPECT_EQ(testdb::rows(db, "select codigobarra from CONTAGEM order by nreg desc"),
              QStringList({"b", "c", "a"}));
}

TEST(Schema, EachKindHasTheTablesTheStationUses) {
    struct Case {
        data::DatabaseKind kind;
        const char* select;
    };
    // Each select names columns the station reads from that kind, so a missing table or column
    // makes rows() fail, and the failure is reported with the query text.
    const Case cases[] = {
        {data::DatabaseKind::Drav,
         "select p.codigo, p.descricao, p.pvenda, p.codigobarra, p.est1, "
         "p.estmedio, b.codbarra, b.codpro from produto p join barra b on "
         "b.codpro = p.codigo"},
        {data::DatabaseKind::Drav,
         "select pw.USUARIO, pw.SENHA, pw.CODFUNC, pw.NOMEFUNC,pw.HB_PC_DAV,"
         "f.cargo from CONSPW pw inner join funcion f on f.codigo=pw.codfunc"},
        {data::DatabaseKind::Zq,
         "select p.cod_prod, p.descr_prod, p.est_f, b.cod_barra from produtos "
         "p join cod_barra b on b.cod_prod = p.cod_prod"},
        {data::DatabaseKind::Zq,
         "select id, nome_terminal, caminho, oprador from TRAVUNO_TERMINAL"},
    };
    for (const Case& c : cases) {
        // The second argument asks for the demo data, which is what gives Empresa a row with a
        // non-empty nome.
        QString db = testdb::create(c.kind, true);
        EXPECT_NO_THROW(testdb::rows(db, c.select)) << c.select;
        EXPECT_FALSE(testdb::scalar(db, "select nome from Empresa").isEmpty());
        // start-up reads TEMP whatever the kind
        EXPECT_NO_THROW(testdb::rows(db, "Select max(NREG) as vcodigo from temp"));
    }
}

TEST(Schema, CreatingOverAnExistingDatabaseFails) {
    QString db = testdb::create(data::DatabaseKind::Count);
    // The name is already taken by the database made above, so the creator must throw FbError. The
    // count afterwards shows the existing CONTAGEM is still there and still empty.
    EXPECT_THROW(data::createDatabase(db, data::DatabaseKind::Count, false, testdb::credentials()),
                 fb::FbError);
    EXPECT_EQ(testdb::scalar(db, "select count(*) from CONTAGEM"), "0");
}
