// Counting goes on across lost connections: attachments killed from another connection, a
// server stopped and started again, and a commit whose answer never came back.
#include "support/Controls.h"
#include "support/Keyboard.h"
#include "support/PrivateServer.h"
#include "support/StationFixture.h"
#include "support/TestDb.h"
#include "ui/counting/CountingPage.h"
#include "ui/processing/ProcessingPage.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

const QString kTheseRows = QStringLiteral("select codigobarra from CONTAGEM order by nreg");

class Reconnect : public StationFixture {
protected:
    // The window as the program opens it: shown, start-up run, the focus in the barcode field.
    TFrTravuno& openShown() {
        TFrTravuno& w = openStation(false);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.data().TQPesq.active(); }));
        EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(w, "EDCodigoBarra"));
        return w;
    }
    QStringList rows() const { return testdb::rows(countDb, kTheseRows); }
    // What the counted-rows list on the page shows, top first.
    QStringList listed() const {
        data::DataSet& l = window->data().TQPesq;
        l.fetchAll();
        QStringList out;
        const int col = l.fieldIndex(QStringLiteral("CODIGOBARRA"));
        for (int r = 0; col >= 0 && r < l.fetchedCount(); ++r)
            out.prepend(l.cell(r, col).text);
        return out;
    }
    void expectReady() const {
        QLineEdit* codigo = control<QLineEdit>(*window, "EDCodigoBarra");
        EXPECT_EQ(QApplication::focusWidget(), codigo);
        EXPECT_TRUE(codigo->isEnabled());
        EXPECT_EQ(codigo->text(), QString());
    }
    // As an administrator ends them: every attachment but the killer's own.
    static void killAttachments(const QString& database) {
        testdb::exec(database, QStringLiteral("delete from mon$attachments where "
                                              "mon$attachment_id <> current_connection"));
    }
    QString shown() const { return boxes.shown.join(QLatin1Char('\n')); }
    // Scans `code` while another thread ends the count database's attachments as soon as a
    // trigger of the test raises its flag (a row in SINAL). True when they were ended.
    bool scanKilledWhenFlagged(const QString& code) {
        std::atomic<bool> killed{false};
        std::thread killer([&] {
            for (int i = 0; i < 1000 && !killed; ++i) {
                if (testdb::scalar(countDb, QStringLiteral("select count(*) from SINAL")) != "0") {
                    killAttachments(countDb);
                    killed = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        keyboard::scan(code);
        killer.join();
        return killed;
    }
};

TEST_F(Reconnect, KilledAttachmentsAreMadeAgainAndTheEntryRunsOnce) {
    createDatabases();
    TFrTravuno& w = openShown();
    keyboard::scan(QStringLiteral("7891000100103"));

    killAttachments(backOffice);
    killAttachments(countDb);
    keyboard::scan(QStringLiteral("7896025117105"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();
    const QStringList two{QStringLiteral("7891000100103"), QStringLiteral("7896025117105")};
    EXPECT_EQ(rows(), two);
    EXPECT_EQ(listed(), two);
    expectReady();

    // A search by name, the same way.
    killAttachments(backOffice);
    killAttachments(countDb);
    keyboard::scan(QStringLiteral("FEIJ"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), control<QTableView>(w, "DBGrid6"));
    keyboard::press(Qt::Key_Escape);

    // The processing page renews its connections at the start of each command, and the
    // terminal selected in its list stays the one the command works on.
    const QString other = testdb::create(data::DatabaseKind::Count, false, QStringLiteral("T"));
    testdb::exec(other, QStringLiteral("insert into CONTAGEM (CODIGOBARRA, OP, QTDE) values "
                                       "('7891543012031', '+', 1)"));
    testdb::exec(backOffice, QStringLiteral("insert into TEMP (NREG, CAMPO2, CAMPO7, ORIGEM) "
                                            "values (900, 'OUTRO', '%1', 'travuno')")
                                 .arg(other));
    control<QLineEdit>(w, "EditSenhaEntrada")->setText(QStringLiteral("korb6214"));
    w.Button14Click();
    control<QTabWidget>(w, "PageControl1")->setCurrentWidget(control<QWidget>(w, "TabSheet2"));
    control<QTableView>(w, "DBGrid2")->selectRow(1);
    killAttachments(backOffice);
    killAttachments(countDb);
    QTest::mouseClick(control<QPushButton>(w, "BTVisalizar"), Qt::LeftButton);
    EXPECT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();
    EXPECT_EQ(w.data().DBTRAVUNO.databaseName(), other);
    EXPECT_EQ(w.data().TBTer_Travuno.currentRow(), 1);
    ASSERT_TRUE(w.data().TQProcessar.active());
    w.data().TQProcessar.fetchAll();
    EXPECT_EQ(w.data().TQProcessar.fetchedCount(), 1);
}

// The server stops between two scans: each entry while it is down gets one message naming the
// database that cannot be reached, and keeps its text; Enter tries again, and once the server
// is back the entry is recorded once.
TEST_F(Reconnect, ServerRestartBetweenTwoScans) {
    struct Case {
        const char* down; // which database's server is restarted
        const char* message;
    } cases[] = {
        {"both", "error: Não foi possível acessar o banco da retaguarda!\r"},
        {"count", "error: Não foi possível acessar o banco de contagem do terminal!\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.down);
        PrivateServer server;
        ASSERT_TRUE(server.running());
        const bool both = std::string_view(c.down) == "both";
        backOffice =
            both ? server.databaseName(QStringLiteral("DRAV")) : uniqueName(QStringLiteral("DRAV"));
        countDb = server.databaseName(QStringLiteral("TRAVUNO"));
        data::createDatabase(backOffice, data::DatabaseKind::Drav, true, testdb::credentials());
        data::createDatabase(countDb, data::DatabaseKind::Count, false, testdb::credentials());
        // Counting without the back office off: each scan gets its box while it is away.
        writeConfig({{QStringLiteral("Caminho_Dados"), backOffice},
                     {QStringLiteral("Caminho_Travuno"), countDb},
                     {QStringLiteral("Contagem_Offline"), QStringLiteral("0")}});
        TFrTravuno& w = openShown();
        QLineEdit* codigo = control<QLineEdit>(w, "EDCodigoBarra");
        keyboard::scan(QStringLiteral("7891000100103"));
        ASSERT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();

        server.stop();
        const QString unreachable = both ? backOffice : countDb;
        keyboard::scan(QStringLiteral("7896025117105"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            ASSERT_EQ(boxes.shown.size(), 1) << shown().toStdString();
            EXPECT_TRUE(boxes.shown[0].startsWith(QString::fromUtf8(c.message) + unreachable))
                << boxes.shown[0].toStdString();
            EXPECT_TRUE(boxes.shown[0].contains(QStringLiteral("tecle Enter")));
            EXPECT_EQ(codigo->text(), QStringLiteral("7896025117105"));
            EXPECT_EQ(QApplication::focusWidget(), codigo);
            boxes.shown.clear();
            if (attempt == 0)
                keyboard::press(Qt::Key_Return); // still down
        }

        server.start();
        keyboard::press(Qt::Key_Return);
        EXPECT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();
        const QStringList two{QStringLiteral("7891000100103"), QStringLiteral("7896025117105")};
        EXPECT_EQ(rows(), two);
        EXPECT_EQ(listed(), two);
        expectReady();
        keyboard::scan(QStringLiteral("7891543012031"));
        EXPECT_EQ(rows().size(), 3);
        EXPECT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();
        window.reset();
    }
}

// The connection goes while the commit of a row is under way: the row may or may not be stored,
// so it is not inserted again. The list is read afresh and the operator is told to check it.
TEST_F(Reconnect, CommitWhoseAnswerIsLostIsNotRepeated) {
    createDatabases();
    // The commit of the one row of code 7896025117105 raises a flag (in a transaction of its
    // own, so that it shows at once) and then takes its time.
    testdb::exec(countDb,
                 {QStringLiteral("create table SINAL (N integer)"),
                  QStringLiteral("create trigger LENTO_AI for CONTAGEM after insert as begin if "
                                 "(new.CODIGOBARRA = '7896025117105') then "
                                 "rdb$set_context('USER_TRANSACTION', 'LENTO', '1'); end"),
                  QStringLiteral(
                      "create trigger LENTO_COMMIT on transaction commit as declare i integer = 0; "
                      "begin if (rdb$get_context('USER_TRANSACTION', 'LENTO') = '1') then begin "
                      "in autonomous transaction do insert into SINAL values (1); "
                      "while (i < 200000000) do i = i + 1; end end")});
    openShown();
    keyboard::scan(QStringLiteral("7891000100103"));

    ASSERT_TRUE(scanKilledWhenFlagged(QStringLiteral("7896025117105")));

    ASSERT_EQ(boxes.shown.size(), 1) << shown().toStdString();
    EXPECT_TRUE(boxes.shown[0].startsWith(
        QStringLiteral("error: Não foi possível confirmar a última leitura")))
        << boxes.shown[0].toStdString();
    const QStringList after = rows();
    EXPECT_LE(after.count(QStringLiteral("7896025117105")), 1);
    EXPECT_EQ(listed(), after);
    expectReady();

    boxes.shown.clear();
    keyboard::scan(QStringLiteral("7891543012031"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();
    EXPECT_EQ(rows(), after + QStringList{QStringLiteral("7891543012031")});
}

// The connection goes right after the row is committed, while the list is read again: the row
// is stored, so the entry is not run again; the list comes back with the next entry.
TEST_F(Reconnect, ConnectionLostAfterTheCommitDoesNotRecordTwice) {
    createDatabases();
    // Inserting code 7896025117105 marks the attachment; the next read of the list (after the
    // commit), through a column computed on every row read, raises a flag and then takes its
    // time.
    testdb::exec(
        countDb,
        {QStringLiteral("create table SINAL (N integer)"),
         QStringLiteral("create trigger MARCA_AI for CONTAGEM after insert as begin if "
                        "(new.CODIGOBARRA = '7896025117105') then "
                        "rdb$set_context('USER_SESSION', 'LENTO', '1'); end"),
         QStringLiteral("create function LENTO returns integer as declare i integer = 0; "
                        "begin if (rdb$get_context('USER_SESSION', 'LENTO') = '1') then begin "
                        "rdb$set_context('USER_SESSION', 'LENTO', null); "
                        "in autonomous transaction do insert into SINAL values (1); "
                        "while (i < 200000000) do i = i + 1; end return 0; end"),
         QStringLiteral("alter table CONTAGEM add LENTO computed by (LENTO())")});
    openShown();
    keyboard::scan(QStringLiteral("7891000100103"));

    ASSERT_TRUE(scanKilledWhenFlagged(QStringLiteral("7896025117105")));

    EXPECT_EQ(rows(),
              QStringList({QStringLiteral("7891000100103"), QStringLiteral("7896025117105")}))
        << shown().toStdString();
    expectReady();

    boxes.shown.clear();
    keyboard::scan(QStringLiteral("7891543012031"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();
    EXPECT_EQ(rows(), QStringList({QStringLiteral("7891000100103"), QStringLiteral("7896025117105"),
                                   QStringLiteral("7891543012031")}));
    EXPECT_EQ(listed(), rows());
}

// The list read after a committed scan fails with an error of its own (not a lost connection):
// the row is stored once, the error is shown, the field is empty, and the next scan goes on.
TEST_F(Reconnect, ListFailingAfterTheCommitDoesNotRecordTwice) {
    createDatabases();
    // Inserting code 7896025117105 marks the attachment; the next read of the list (after the
    // commit), through a column computed on every row read, fails.
    testdb::exec(countDb,
                 {QStringLiteral("create exception LISTA_FALHA 'lista indisponivel'"),
                  QStringLiteral("create trigger MARCA_AI for CONTAGEM after insert as begin if "
                                 "(new.CODIGOBARRA = '7896025117105') then "
                                 "rdb$set_context('USER_SESSION', 'FALHA', '1'); end"),
                  QStringLiteral("create function FALHA returns integer as begin "
                                 "if (rdb$get_context('USER_SESSION', 'FALHA') = '1') then begin "
                                 "rdb$set_context('USER_SESSION', 'FALHA', null); "
                                 "exception LISTA_FALHA; end return 0; end"),
                  QStringLiteral("alter table CONTAGEM add FALHA computed by (FALHA())")});
    openShown();
    keyboard::scan(QStringLiteral("7891000100103"));
    keyboard::scan(QStringLiteral("7896025117105"));

    const QStringList two{QStringLiteral("7891000100103"), QStringLiteral("7896025117105")};
    EXPECT_EQ(rows(), two);
    ASSERT_EQ(boxes.shown.size(), 1) << shown().toStdString();
    EXPECT_TRUE(boxes.shown[0].startsWith(
        QStringLiteral("error: A leitura foi gravada, mas a lista não pôde ser lida de novo.\r\r")))
        << boxes.shown[0].toStdString();
    EXPECT_TRUE(boxes.shown[0].contains(QStringLiteral("lista indisponivel")));
    expectReady();

    boxes.shown.clear();
    keyboard::scan(QStringLiteral("7891543012031"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();
    EXPECT_EQ(rows(), two + QStringList{QStringLiteral("7891543012031")});
    EXPECT_EQ(listed(), rows());
}

} // namespace
