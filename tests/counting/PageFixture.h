#pragma once

#include "data/TravunoData.h"
#include "platform/Alarm.h"
#include "station/Station.h"
#include "station/StationContext.h"
#include "support/Controls.h"
#include "support/Keyboard.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/DataSetModel.h"
#include "ui/EnterantZq.h"
#include "ui/counting/CountingPage.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <QStringList>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Scripted boxes that let a test look at the page while a message is open.
class PageBoxes : public ScriptedMessageBoxes {
public:
    void message(const QString& text) override {
        ScriptedMessageBoxes::message(text);
        if (onMessage)
            onMessage();
    }
    std::function<void()> onMessage;
};

// The demo back offices shared by every test: a DRAV one (with two extra BARRA rows: a wrong
// check digit held for product 1001, and the short code 456 for product 1002; and product 1099,
// code 7890000000017, whose description fills its 62 characters) and a ZQ one.
inline constexpr const char* kDescricaoLonga =
    "ZZ PRODUTO COM A DESCRICAO MAIS LONGA QUE A RETAGUARDA ACEITA ";
struct BackOffices {
    QString drav;
    QString zq;
};
const BackOffices& backOffices();

// A counting page shown and active on its own, over a fresh count database, with a stand-in for
// the window's back-office reconnection.
class PageTest : public testing::Test {
protected:
    PageTest();
    void SetUp() override;
    void TearDown() override;

    // Another back office, named in Conf.ini and connected as the window's start-up would.
    void useBackOffice(const QString& fbName);

    // Keys as a keyboard or scanner sends them: each press and each release to whatever has
    // the focus at that moment.
    static void type(const QString& text) { keyboard::type(text); }
    static void press(Qt::Key key) { keyboard::press(key); }
    static void scan(const QString& text) { keyboard::scan(text); }
    // Back to an empty, focused barcode field whatever the last entry left.
    void ready();
    // Rows of CONTAGEM, oldest first: "code|op|quantity|description".
    QStringList counted() const;
    // The page's controls, found by their object names.
    QLineEdit* field(const char* name) const { return control<QLineEdit>(*page, name); }
    QLabel* label(const char* name) const { return control<QLabel>(*page, name); }
    QPushButton* button(const char* name) const { return control<QPushButton>(*page, name); }
    QTableView* grid(const char* name) const { return control<QTableView>(*page, name); }
    QWidget* widget(const char* name) const { return control<QWidget>(*page, name); }

    QString backOffice;
    QString countDb;
    data::TravunoData db;
    ModuleState state;
    PageBoxes boxes;
    Alarm alarm;
    station::Station station;
    StationContext ctx;
    std::unique_ptr<CountingPage> page;

private:
    // Enter acts as Tab in the fields, as in the station's window.
    std::unique_ptr<TEnterZq> enterZq_;
};
