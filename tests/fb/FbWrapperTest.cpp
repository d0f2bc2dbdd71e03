/*
 * Tests the low-level wrapper directly: attaching, starting transactions, preparing statements and
 * reading result sets. countDb creates a single count database the first time it is called, and
 * every test in the process then shares it. For that reason the tests roll back what they write.
 * Parameters go in as text or as typed values, and cells come back as text rendered for a given
 * locale, with a null flag and the native value. errorOf turns a thrown FbError into its message,
 * so failures can be checked by their text.
 */
#include "data/fb/Attachment.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/fb/ValueText.h"
#include "support/TestDb.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <ibase.h>

namespace {

QString countDb() {
    // The static is initialised once, so every test here attaches to the same file and sees rows
    // that other tests committed.
    static const QString name = testdb::create(data::DatabaseKind::Count, false, "fbwrap");
    return name;
}

QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const fb::FbError& e) {
        return e.message();
    }
    // When nothing throws, this marker makes the following "contains" check fail with a readable
    // message.
    return QStringLiteral("<no error>");
}

} // namespace

TEST(FbWrapper, AttachFailuresCarryTheServersText) {
    struct Case {
        const char* what;
        QString name;
        fb::ConnectParams params;
        const char* expected;
    };
    fb::ConnectParams wrongPassword = testdb::credentials();
    wrongPassword.password = QStringLiteral("not-the-password");
    const Case cases[] = {
        {"missing file", testdb::missing(), testdb::credentials(), "I/O error"},
        {"wrong password", countDb(), wrongPassword, "password"},
        {"no server", QStringLiteral("127.0.0.1/1:/tmp/x.fdb"), testdb::credentials(),
         "Unable to complete network request"},
    };
    for (const Case& c : cases) {
        QString msg = errorOf([&] { fb::Attachment::attach(c.name, c.params); });
        EXPECT_TRUE(msg.contains(QLatin1String(c.expected), Qt::CaseInsensitive))
            << c.what << ": " << msg.toStdString();
    }
}

TEST(FbWrapper, ParametersTravelAsTextAndValuesComeBackRendered) {
    // Rendering with this locale gives a decimal comma, so QTDE 1.5 comes back as "1,5".
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    fb::Attachment att = fb::Attachment::attach(countDb(), testdb::credentials());
    fb::Transaction tr = fb::Transaction::start(att);
    fb::Statement ins = fb::Statement::prepare(
        att, tr, "insert into CONTAGEM (CODIGOBARRA, OP, QTDE, DESCRICAO) values (?, ?, ?, ?)");
    // Quotes in the text need no escaping because the value is bound as a parameter; std::nullopt
    // binds NULL.
    ins.execute(tr, {QStringLiteral("7890123456784"), QStringLiteral("+"), QStringLiteral("1.5"),
                     QStringLiteral("FEIJÃO ' \"X\"")});
    ins.execute(tr, {QStringLiteral("1"), QStringLiteral("-"), QStringLiteral("12"), std::nullopt});
    fb::Statement sel = fb::Statement::prepare(
        att, tr, "select codigobarra, op, qtde, descricao from CONTAGEM order by nreg");
    fb::ResultSet rs = sel.openCursor(tr, {}, br);
    ASSERT_TRUE(rs.fetchNext());
    EXPECT_EQ(rs.row()[2].text, "1,5");
    EXPECT_EQ(rs.row()[3].text, QString::fromUtf8("FEIJÃO ' \"X\""));
    ASSERT_TRUE(rs.fetchNext());
    EXPECT_EQ(rs.row()[2].text, "12");
    EXPECT_EQ(rs.row()[1].text, "-");
    EXPECT_TRUE(rs.row()[3].isNull);
    EXPECT_FALSE(rs.fetchNext());
    // a number that does not convert is the server's error, and the transaction survives it
    QString msg = errorOf([&] {
        ins.execute(tr, {QStringLiteral("2"), QStringLiteral("+"), QStringLiteral("1,5"),
                         QStringLiteral("x")});
    });
    EXPECT_TRUE(msg.contains("conversion error", Qt::CaseInsensitive)) << msg.toStdString();
    // The rollback leaves the shared database without the two rows.
    tr.rollback();
}

// Numbers bound as numbers reach each column type exactly, or are refused before they are sent.
TEST(FbWrapper, NumbersAreBoundAsNumbersOfTheirColumnsType) {
    struct Case {
        const char* column;
        fb::Value value;
        const char* text;  // read back; nullptr when refused
        const char* error; // part of the refusal
    };
    // Decimal{15,-1} is 15 × 10^-1 = 1.5; {123456,-5} = 1.23456 has five decimals, more than scale
    // 4 allows, so it is refused; {1230,-3} = 1.230 fits scale 2, its dropped digit being zero;
    // 40000 is above smallint's 32767.
    const Case cases[] = {
        {"bigint", qint64(7890123456784), "7890123456784", nullptr},
        {"numeric(15,4)", fb::Decimal{15, -1}, "1.5", nullptr},
        {"numeric(15,4)", Quantidade{-12345}, "-1.2345", nullptr},
        {"numeric(15,4)", fb::Decimal{123456, -5}, nullptr, "more decimals"},
        {"numeric(15,2)", fb::Decimal{1230, -3}, "1.23", nullptr},
        {"smallint", 40000, nullptr, "beyond the range"},
        {"smallint", -32768, "-32768", nullptr},
        {"double precision", 0.1, "0.1", nullptr},
        {"double precision", fb::Decimal{1, -1}, "0.1", nullptr},
        {"numeric(15,4)", fb::Value(), nullptr, nullptr},
    };
    fb::Attachment att = fb::Attachment::attach(countDb(), testdb::credentials());
    fb::Transaction tr = fb::Transaction::start(att);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        fb::Statement sel = fb::Statement::prepare(
            att, tr, QStringLiteral("select cast(? as %1) from rdb$database").arg(c.column));
        if (c.error) {
            const QString msg = errorOf([&] { sel.openCursor(tr, {c.value}); });
            EXPECT_TRUE(msg.contains(QLatin1String(c.error))) << msg.toStdString();
            continue;
        }
        fb::ResultSet rs = sel.openCursor(tr, {c.value});
        ASSERT_TRUE(rs.fetchNext());
        const fb::Cell& cell = rs.row()[0];
        EXPECT_EQ(cell.isNull, c.text == nullptr);
        if (c.text) {
            EXPECT_EQ(cell.text, QLatin1String(c.text));
        }
        // Only double cases carry a floating value; the native double must equal the input
        // exactly.
        if (const double* d = c.value.floating()) {
            EXPECT_EQ(cell.native.toDouble(), *d); // not a digit lost on the way
        }
        rs.close();
    }
    tr.rollback();
}

TEST(FbWrapper, SqlErrorsAreReportedWithCodes) {
    fb::Attachment att = fb::Attachment::attach(countDb(), testdb::credentials());
    fb::Transaction tr = fb::Transaction::start(att);
    try {
        fb::Statement::prepare(att, tr, "select codpro from barra");
        FAIL() << "prepared a select on a missing table";
    } catch (const fb::FbError& e) {
        // hasCode looks for the server's error code among the codes the error carries, not only
        // its first one.
        EXPECT_TRUE(e.hasCode(isc_dsql_relation_err));
        EXPECT_TRUE(e.message().contains("Table unknown")) << e.message().toStdString();
        EXPECT_FALSE(e.isConnectionLoss());
    }
}

TEST(FbWrapper, ScaledIntegersAsShortestDecimalText) {
    struct Case {
        qint64 value;
        int scale;
        const char* text;
    };
    // Each value is value × 10^scale with trailing fractional zeros trimmed: 15000 at -4 is 1.5000
    // → "1,5"; 7 at 2 is 700; the smallest 64-bit value still prints all its digits.
    const Case cases[] = {{15000, -4, "1,5"},
                          {120000, -4, "12"},
                          {-5, -4, "-0,0005"},
                          {0, -4, "0"},
                          {123, 0, "123"},
                          {7, 2, "700"},
                          {-9223372036854775807LL - 1, -4, "-922337203685477,5808"}};
    for (const Case& c : cases)
        EXPECT_EQ(fb::scaledIntegerText(c.value, c.scale, QChar(',')), c.text) << c.value;
}

TEST(FbWrapper, AbandonedTransactionRollsBackAndReleasesItsLocks) {
    fb::Attachment att = fb::Attachment::attach(countDb(), testdb::credentials());
    {
        // The transaction and statement are never committed; leaving the scope destroys them.
        fb::Transaction tr = fb::Transaction::start(att);
        fb::Statement::prepare(
            att, tr, "insert into CONTAGEM (CODIGOBARRA, OP, QTDE) values ('gone', '+', 1)")
            .execute(tr);
    } // destructor rolls back
    EXPECT_EQ(testdb::scalar(countDb(), "select count(*) from CONTAGEM where codigobarra = 'gone'"),
              "0");
    att.detach();
    EXPECT_FALSE(att.isValid());
}

// A text parameter carries a 16-bit length: a longer text is refused before anything is bound,
// never cut to its length modulo 65,536 (which turned 65,536 bytes into an empty text).
TEST(FbWrapper, TextLongerThanItsLengthCanSayIsRefused) {
    // The table is created once per process, because the shared database keeps it between tests.
    static const bool table = [] {
        testdb::exec(countDb(), "create table TEXTOS (T blob sub_type text character set utf8)");
        return true;
    }();
    (void)table;
    fb::Attachment att = fb::Attachment::attach(countDb(), testdb::credentials());
    fb::Transaction tr = fb::Transaction::start(att);
    fb::Statement ins = fb::Statement::prepare(att, tr, "insert into TEXTOS (T) values (?)");
    fb::Statement lengths = fb::Statement::prepare(
        att, tr, "select cast(list(octet_length(T)) as varchar(100)) from TEXTOS");
    auto stored = [&] {
        fb::ResultSet rs = lengths.openCursor(tr);
        return rs.fetchNext() ? rs.row()[0].text : QString();
    };
    // A 32765-byte text fits the 16-bit length, so it is stored and gives the baseline length.
    ins.execute(tr, {QString(32765, QChar('x'))});
    EXPECT_EQ(stored(), "32765");
    // 65536 is 2^16, the first length that would wrap.
    for (qsizetype bytes : {qsizetype(65536), qsizetype(65537), qsizetype(200000)}) {
        SCOPED_TRACE(bytes);
        const QString msg = errorOf([&] { ins.execute(tr, {QString(bytes, QChar('x'))}); });
        EXPECT_EQ(msg, QStringLiteral("Parameter 1 is %1 bytes long; a text parameter holds at "
                                      "most 65535 bytes")
                           .arg(bytes));
        // The stored lengths are unchanged, so nothing from the refused execute reached the table.
        EXPECT_EQ(stored(), "32765");
    }
    tr.rollback();
}

// Newer servers describe "update ... returning" as selectable. The same path, with a block this
// server describes so: it updates the rows numbered from :de to :ate and gives back each key it
// changed. One row comes back as the output, in one execute; none reads as NULL; two are refused
// as multiple rows.
TEST(FbWrapper, SelectableStatementGivesBackItsOneRow) {
    fb::Attachment att = fb::Attachment::attach(countDb(), testdb::credentials());
    fb::Transaction tr = fb::Transaction::start(att);
    fb::Statement ins = fb::Statement::prepare(
        att, tr, "insert into CONTAGEM (NREG, CODIGOBARRA, OP, QTDE) values (?, 'S', '+', 1)");
    for (const char* n : {"9001", "9002", "9003"})
        ins.execute(tr, {QString::fromLatin1(n)});
    fb::Statement block = fb::Statement::prepare(
        att, tr,
        "execute block (de integer = ?, ate integer = ?) returns (nreg integer) as begin "
        "for select NREG from CONTAGEM where NREG between :de and :ate into :nreg do begin "
        "update CONTAGEM set QTDE = QTDE + 1 where NREG = :nreg; suspend; end end");
    // The block contains "suspend", so it is described as selectable even though it updates rows.
    ASSERT_TRUE(block.isSelect());
    const QString qtdes =
        QStringLiteral("select cast(list(cast(qtde as integer), '|') as varchar(100)) from "
                       "(select qtde from CONTAGEM where NREG > 9000 order by NREG)");
    auto qtde = [&] {
        fb::Statement s = fb::Statement::prepare(att, tr, qtdes);
        fb::ResultSet rs = s.openCursor(tr);
        return rs.fetchNext() ? rs.row()[0].text : QString();
    };

    // One matching row comes back in output() after a single execute; only row 9002 is
    // incremented, which gives "1|2|1".
    block.execute(tr, {QStringLiteral("9002"), QStringLiteral("9002")});
    ASSERT_EQ(block.output().size(), 1u);
    EXPECT_FALSE(block.output()[0].isNull);
    EXPECT_EQ(block.output()[0].text, "9002");
    EXPECT_EQ(qtde(), "1|2|1");

    // No row in the range gives an output of one null cell rather than an empty output.
    block.execute(tr, {QStringLiteral("9100"), QStringLiteral("9200")});
    ASSERT_EQ(block.output().size(), 1u);
    EXPECT_TRUE(block.output()[0].isNull);

    try {
        // Two rows would come back here, so execute throws a multiple-rows error instead of
        // returning the first.
        block.execute(tr, {QStringLiteral("9001"), QStringLiteral("9003")});
        ADD_FAILURE() << "two rows came back as one";
    } catch (const fb::FbError& e) {
        EXPECT_TRUE(e.isMultipleRows()) << e.message().toStdString();
    }
    tr.rollback();
}
