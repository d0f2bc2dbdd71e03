#pragma once

#include "app/UTRAVUNO.h"
#include "data/DatabaseCreator.h"
#include "support/ScriptedMessageBoxes.h"

#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

// A station on fresh test databases: drive C is a temporary folder holding C:\Travuno\Conf.ini,
// the back office and the count database live on the test server, and the window's boxes are
// scripted.
class StationFixture : public testing::Test {
protected:
    using Keys = QList<QPair<QString, QString>>;

    void SetUp() override;
    void TearDown() override;

    // A back office of `kind` (with the demo data when asked) and an empty count database, named
    // in Conf.ini. The back office's file name ends in "<tag>.fdb"; the default tag ("DRAV" or
    // "ZQ") makes the path text tell the kind.
    void createDatabases(data::DatabaseKind kind = data::DatabaseKind::Drav, bool demo = true,
                         const QString& tag = QString());
    // Writes C:\Travuno\Conf.ini, section DADOS, with `keys` in order and the test server's
    // login.
    void writeConfig(const Keys& keys);
    void removeConfig();
    // Local folder standing for C:\.
    QString driveC() const { return drive_.path(); }

    // A new window (replacing any earlier one) with the scripted boxes; start-up runs when asked.
    TFrTravuno& openStation(bool runStartUp = true);

    // A database name on the test server whose file name ends in `tag` + ".fdb".
    static QString uniqueName(const QString& tag);

    QString backOffice; // Firebird name of the back office
    QString countDb;    // Firebird name of the station's count database
    ScriptedMessageBoxes boxes;
    std::unique_ptr<TFrTravuno> window;

private:
    QTemporaryDir drive_;
    QByteArray savedDrive_;
    bool driveWasSet_ = false;
};
