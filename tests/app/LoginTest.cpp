/*
 * Drives the password box of the TFrTravuno window through its handlers: L1Click switches between
 * closed and the open box, Button14Click confirms and Button15Click cancels. The cases cover which
 * typed texts open a DRAV back office, a master password from the profile, a ZQ back office that
 * opens only with the master, and Enter moving focus toward the confirm button. Every
 * confirmation, accepted or not, must clear the field.
 */
#include "support/Controls.h"
#include "support/Keyboard.h"
#include "support/StationFixture.h"

#include "ui/counting/CountingPage.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// Opens the password box (closing the station first when it is open) and confirms `typed`.
void confirm(TFrTravuno& w, const QString& typed) {
    // On an open station L1Click closes it, so these asserts hold whether or not the previous case
    // opened it.
    w.L1Click();
    ASSERT_FALSE(w.acessoLiberado());
    ASSERT_FALSE(control<QWidget>(w, "gb_senha")->isHidden());
    control<QLineEdit>(w, "EditSenhaEntrada")->setText(typed);
    w.Button14Click();
}

} // namespace

class Login : public StationFixture {};

TEST_F(Login, PasswordsOnDravBackOffice) {
    createDatabases(); // operator password "1234"
    TFrTravuno& w = openStation();
    ASSERT_TRUE(boxes.shown.isEmpty());
    struct {
        const char* typed;
        bool opens;
    } cases[] = {
        {"korb6214", true},
        {"  korb6214  ", true},
        {"1234", true},
        {"  1234  ", false},
        {"", false},
        {"   ", false},
        {"12'34", false},
        {"korb", false},
        {"1234' or '1'='1", false},
        // Longer than the SENHA column, or with characters WIN1252 lacks: no operator's.
        {"123456789012345678901234567890", false},
        {"12345678901234567890123456789012345678901234567890", false},
        {"1234✓", false},
        {"Ωmega", false},
    };
    // The master text is accepted after trimming, but the operator's password must be typed
    // exactly. Quotes, query-like text, over-long text and characters outside WIN1252 all fail
    // with the wrong-password message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.shown.clear();
        confirm(w, QString::fromUtf8(c.typed));
        EXPECT_EQ(w.acessoLiberado(), c.opens);
        EXPECT_EQ(control<QMenu>(w, "Utilitrio1")->menuAction()->isEnabled(), c.opens);
        EXPECT_EQ(control<QWidget>(w, "gb_senha")->isHidden(), c.opens);
        EXPECT_TRUE(control<QLineEdit>(w, "EditSenhaEntrada")->text().isEmpty());
        EXPECT_EQ(boxes.shown,
                  c.opens ? QStringList()
                          : QStringList{QStringLiteral("error: ") + TFrTravuno::kWrongPassword});
    }

    // "Login" while open closes; "Cancelar" leaves it closed.
    confirm(w, QStringLiteral("1234"));
    ASSERT_TRUE(w.acessoLiberado());
    w.L1Click();
    EXPECT_FALSE(w.acessoLiberado());
    EXPECT_FALSE(control<QMenu>(w, "Utilitrio1")->menuAction()->isEnabled());
    control<QLineEdit>(w, "EditSenhaEntrada")->setText(QStringLiteral("abc"));
    // Cancelling hides the box and discards what was typed, without confirming it.
    w.Button15Click();
    EXPECT_TRUE(control<QWidget>(w, "gb_senha")->isHidden());
    EXPECT_TRUE(control<QLineEdit>(w, "EditSenhaEntrada")->text().isEmpty());
    EXPECT_FALSE(w.acessoLiberado());
}

// A master password that no SENHA could hold still opens a DRAV station.
TEST_F(Login, MasterPasswordOpensWhateverTheBackOfficeHolds) {
    createDatabases();
    // This master is longer than the SENHA column and contains Ω, so no operator row could match
    // it. Opening with it shows that the master is compared on its own.
    const QString master = QStringLiteral("mestre com Ω e muito mais longo que a coluna");
    writeConfig({{QStringLiteral("Caminho_Dados"), backOffice},
                 {QStringLiteral("Caminho_Travuno"), countDb},
                 {QStringLiteral("Senha_Mestre"), master}});
    TFrTravuno& w = openStation();
    confirm(w, master);
    EXPECT_TRUE(w.acessoLiberado());
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Login, ZqBackOfficeOpensWithTheMasterPasswordOnly) {
    createDatabases(data::DatabaseKind::Zq);
    struct {
        const char* master; // Senha_Mestre in the profile ("" = not set)
        const char* typed;
        bool opens; // otherwise the failing operator query is reported
    } cases[] = {
        {"", "korb6214", true},
        {"", "1234", false},
        {"outra", "korb6214", false},
        {"outra", " outra ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.master) + "/" + c.typed);
        Keys keys{{QStringLiteral("Caminho_Dados"), backOffice},
                  {QStringLiteral("Caminho_Travuno"), countDb}};
        // An empty master is left out of the profile, rather than being written as empty.
        if (*c.master)
            keys << qMakePair(QStringLiteral("Senha_Mestre"), QString::fromUtf8(c.master));
        writeConfig(keys);
        // Each case writes its profile and reopens the station, and the start-up must report
        // nothing.
        TFrTravuno& w = openStation();
        ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
        confirm(w, QString::fromUtf8(c.typed));
        EXPECT_EQ(w.acessoLiberado(), c.opens);
        if (c.opens) {
            EXPECT_TRUE(boxes.shown.isEmpty());
        } else {
            // On ZQ, a rejected text does not bring the wrong-password message. The operator query
            // fails, shows up as one general error, and the box stays open.
            ASSERT_EQ(boxes.shown.size(), 1);
            EXPECT_TRUE(boxes.shown[0].startsWith(QStringLiteral("general: ")));
            EXPECT_FALSE(control<QWidget>(w, "gb_senha")->isHidden());
        }
    }
}

TEST_F(Login, EnterMovesFromThePasswordToConfirmar) {
    createDatabases();
    TFrTravuno& w = openStation();
    // Focus moves only in a window that is shown and active, which is why the test waits before
    // calling L1Click.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.L1Click();
    ASSERT_EQ(QApplication::focusWidget(), control<QLineEdit>(w, "EditSenhaEntrada"));
    keyboard::type(QStringLiteral("1234"));
    keyboard::press(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), control<QPushButton>(w, "Button14"));
    keyboard::press(Qt::Key_Return);
    EXPECT_TRUE(w.acessoLiberado());
    // The second Return confirms, and the opened station puts focus on the barcode field.
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(w, "EDCodigoBarra"));
}
