#pragma once

#include "consolidation/TerminalRegistry.h"
#include "data/DatabaseCreator.h"
#include "data/TravunoData.h"
#include "platform/Alarm.h"
#include "station/Station.h"
#include "station/StationContext.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A back-office station on the test server: the data objects, module state, scripted boxes, and
// the back-office part of the window's ConectarDRAV. Drive C is a fresh temporary folder holding
// C:\Travuno, and the locale writes decimals with a comma.
class Station : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(drive_.isValid());
        savedDrive_ = qgetenv("TRAVUNO_DRIVE_C");
        qputenv("TRAVUNO_DRIVE_C", drive_.path().toLocal8Bit());
        QDir().mkpath(drive_.path() + QStringLiteral("/Travuno"));
        const QLocale virgula(QLocale::Portuguese, QLocale::Brazil);
        QLocale::setDefault(virgula); // the widgets'
        db.setLocale(virgula);        // the rows'
        QObject::connect(&station, &station::Station::backOfficeNamed, [this] { ++reconnects; });
    }
    void TearDown() override {
        db.DBTRAVUNO.disconnect();
        db.DB_DAT.disconnect();
        qputenv("TRAVUNO_DRIVE_C", savedDrive_);
        QLocale::setDefault(QLocale::c());
    }

    // Creates the back office the station works on; its path tells the kind (ZQ names hold "ZQ").
    void backOffice(data::DatabaseKind kind) {
        drav_ = kind == data::DatabaseKind::Drav;
        bo = testdb::create(kind, false, drav_ ? QStringLiteral("BO") : QStringLiteral("ZQ"));
        state.vCaminhoDados = bo;
        ConectarDRAV();
    }

    // The station's own reconnection, on a Conf.ini that names the back office; the DRAV
    // registry is opened as the processing tab does.
    void ConectarDRAV() {
        QFile conf(drive_.path() + QStringLiteral("/Travuno/Conf.ini"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const fb::ConnectParams login = testdb::credentials();
        conf.write(QStringLiteral("[DADOS]\r\nCaminho_Dados=%1\r\nUsuario_Banco=%2\r\n"
                                  "Senha_Banco=%3\r\n")
                       .arg(state.vCaminhoDados, login.user, login.password)
                       .toUtf8());
        conf.close();
        station.ConectarDRAV();
        if (drav_)
            AbrirRegistroDrav(db);
    }

    // A terminal's count database holding rows "barcode|op|quantity" (quantity with a point).
    static QString countDb(const QStringList& rows) {
        const QString name = testdb::create(data::DatabaseKind::Count, false, QStringLiteral("T"));
        QStringList inserts;
        for (const QString& r : rows) {
            const QStringList f = r.split(QLatin1Char('|'));
            inserts << QStringLiteral("insert into CONTAGEM (CODIGOBARRA, OP, QTDE, DESCRICAO) "
                                      "values ('%1', '%2', %3, 'PRODUTO %1')")
                           .arg(f[0], f[1], f[2]);
        }
        if (!inserts.isEmpty())
            testdb::exec(name, inserts);
        return name;
    }

    // A product with one barcode; stock values as SQL literals ("NULL" allowed).
    void product(int code, const QString& barcode, const QString& stock = QStringLiteral("100"),
                 const QString& stock2 = QStringLiteral("50")) {
        if (drav_)
            testdb::exec(bo, {QStringLiteral("insert into PRODUTO (CODIGO, DESCRICAO, EST1, "
                                             "ESTMEDIO) values (%1, 'P%1', %2, %3)")
                                  .arg(code)
                                  .arg(stock, stock2),
                              QStringLiteral("insert into BARRA (CODBARRA, CODPRO) values "
                                             "('%1', %2)")
                                  .arg(barcode)
                                  .arg(code)});
        else
            testdb::exec(bo, {QStringLiteral("insert into PRODUTOS (GRUPO_PROD, COD_PROD, "
                                             "COD_EMPRESA, DESCR_PROD, EST_F) values (1, '%1', "
                                             "1, 'P%1', %2)")
                                  .arg(code)
                                  .arg(stock),
                              QStringLiteral("insert into COD_BARRA (COD_BARRA, COD_PROD) values "
                                             "('%1', '%2')")
                                  .arg(barcode)
                                  .arg(code)});
    }

    // Stock of a product: EST1 / ESTMEDIO on DRAV, EST_F on ZQ.
    QString stock(int code, const char* column = "EST1") {
        return drav_ ? testdb::scalar(bo, QStringLiteral("select %1 from PRODUTO where CODIGO = %2")
                                              .arg(QLatin1String(column))
                                              .arg(code))
                     : testdb::scalar(
                           bo, QStringLiteral("select EST_F from PRODUTOS where COD_PROD = '%1'")
                                   .arg(code));
    }

    void registerTerminal(const QString& name, const QString& path) {
        if (drav_)
            AdicionarTerminalDrav(db, name, path, QString());
        else
            AdicionarTerminalZq(db, name, path, QString());
    }

    // Ends the station's back-office attachment from another connection, as a server that goes
    // down would (this process holds no other attachment to the back office meanwhile).
    void loseBackOffice() {
        testdb::exec(bo, QStringLiteral("delete from mon$attachments where mon$attachment_id <> "
                                        "current_connection and mon$remote_pid = %1")
                             .arg(QCoreApplication::applicationPid()));
    }

    QString unregisteredFilePath() const {
        return drive_.path() + QStringLiteral("/Travuno/Verif_cod.TXT");
    }
    QByteArray unregisteredFile() const {
        QFile f(unregisteredFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    data::TravunoData db;
    ModuleState state;
    ScriptedMessageBoxes boxes;
    Alarm alarm;
    int reconnects = 0;
    int eventsProcessed = 0;
    std::function<void()> onEvents; // runs inside the run's event processing
    station::Station station{db, state, boxes};
    StationContext ctx{db, state, boxes, alarm, station, [this] {
                           ++eventsProcessed;
                           if (onEvents)
                               onEvents();
                           QCoreApplication::processEvents();
                       }};
    QString bo;
    bool drav_ = true;

private:
    QTemporaryDir drive_;
    QByteArray savedDrive_;
};
