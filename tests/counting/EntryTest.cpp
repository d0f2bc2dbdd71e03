// One entry typed (or scanned) into the barcode field and what the station makes of it.
#include "PageFixture.h"

#include "data/TravunoData.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <string_view>

namespace {

enum class Outcome {
    Recorded, // one row stored, page ready for the next entry
    Rejected, // alarm and error panel, field disabled holding the text
    Search,   // the name-search grid opened
    Ignored,  // nothing stored, nothing shown
    Error,    // the general error report, nothing stored
};

constexpr const char* kNotFound = "CÓDIGO DE BARRA NÃO ENCONTRADO";
constexpr const char* kWrong = "Código de Barra errado, verifique!";
constexpr const char* kInvalid = "Código de Barra inválido, verifique!";

struct Case {
    const char* office; // "DRAV" or "ZQ"
    const char* text;
    Outcome outcome;
    const char* row = "";   // Recorded: the stored row
    const char* shown = ""; // Recorded: status line; Rejected: panel message
    const char* digit = ""; // Rejected: check digit on view
    const char* op = "";    // Rejected: sign and quantity on view
    const char* qty = "";
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.office << " \"" << c.text << "\"";
}

// Back office: the DRAV demo's BARRA holds 7891000100103 (product 1001), its wrong-digit twin
// 7891000100107, 0000000000456 (1002) and 0000078912342 (1016); it does not hold 7890123456784.
// The ZQ demo has no BARRA table at all. Quantities use the "," of the Brazilian locale.
const Case kCases[] = {
    {"DRAV", "7891000100103", Outcome::Recorded, "7891000100103|+|1.0000|AÇÚCAR CRISTAL 1KG",
     "1001 - AÇÚCAR CRISTAL 1KG"},
    {"DRAV", "7890123456784", Outcome::Recorded, "7890123456784|+|1.0000|", kNotFound},
    {"DRAV", "7890123456785", Outcome::Rejected, "", kWrong, "4", "+", "1"},
    {"DRAV", "7891000100107", Outcome::Recorded, "7891000100107|+|1.0000|AÇÚCAR CRISTAL 1KG",
     "1001 - AÇÚCAR CRISTAL 1KG"},
    {"DRAV", "-3*7890123456784", Outcome::Recorded, "7890123456784|-|3.0000|", kNotFound},
    {"DRAV", "2,5*7891000100103", Outcome::Recorded, "7891000100103|+|2.5000|AÇÚCAR CRISTAL 1KG",
     "1001 - AÇÚCAR CRISTAL 1KG"},
    {"DRAV", "2,5*7890123456785", Outcome::Rejected, "", kWrong, "4", "+", "2,5"},
    {"DRAV", "-1,23456*7890123456785", Outcome::Rejected, "", kWrong, "4", "-", "1,2346"},
    {"DRAV", "0*7891000100103", Outcome::Recorded, "7891000100103|+|1.0000|AÇÚCAR CRISTAL 1KG",
     "1001 - AÇÚCAR CRISTAL 1KG"},
    {"DRAV", "123", Outcome::Recorded, "0000000000123|+|1.0000|", kNotFound},
    {"DRAV", "456", Outcome::Recorded, "0000000000456|+|1.0000|FEIJÃO CARIOCA 1KG",
     "1002 - FEIJÃO CARIOCA 1KG"},
    {"DRAV", "78912342", Outcome::Recorded, "0000078912342|+|1.0000|CHOCOLATE AO LEITE 90G",
     "1016 - CHOCOLATE AO LEITE 90G"},
    {"DRAV", "0012345678", Outcome::Recorded, "0012345678|+|1.0000|", kNotFound},
    {"DRAV", "123456789012345", Outcome::Rejected, "", kWrong, "", "", ""},
    {"DRAV", "127891000100103", Outcome::Recorded, "127891000100103|+|1.0000|AÇÚCAR CRISTAL 1KG",
     "1001 - AÇÚCAR CRISTAL 1KG"},
    {"DRAV", "17890123456784", Outcome::Recorded, "17890123456784|+|1.0000|", kNotFound},
    {"DRAV", "789-123", Outcome::Recorded, "0000000000123|+|1.0000|", kNotFound},
    {"DRAV", "5*-123456789012", Outcome::Rejected, "", kInvalid, "", "+", "5"},
    {"DRAV", "5*-789", Outcome::Error},
    {"DRAV", "-*789", Outcome::Error},
    {"DRAV", "1A*789", Outcome::Error},
    {"DRAV", "2.5*7891000100103", Outcome::Error},
    // The quantity is fixed-point with four decimals, as the count keeps it: what it cannot
    // hold is a conversion error, like any quantity that is no number.
    {"DRAV", "1E305*7891000100103", Outcome::Error},
    {"DRAV", "9999999999999999999999999*7891000100103", Outcome::Error},
    {"DRAV", "922337203685477,5808*7891000100103", Outcome::Error},
    {"DRAV", "922337203685477,5807*7891000100103", Outcome::Recorded,
     "7891000100103|+|922337203685477.5807|AÇÚCAR CRISTAL 1KG", "1001 - AÇÚCAR CRISTAL 1KG"},
    {"DRAV", "1E3*7891000100103", Outcome::Recorded, "7891000100103|+|1000.0000|AÇÚCAR CRISTAL 1KG",
     "1001 - AÇÚCAR CRISTAL 1KG"},
    {"DRAV", "ARROZ", Outcome::Search},
    {"DRAV", "+7890123456784", Outcome::Search},
    {"DRAV", "   ", Outcome::Ignored},
    // The count keeps the first 55 characters of a description.
    {"DRAV", "7890000000017", Outcome::Recorded,
     "7890000000017|+|1.0000|ZZ PRODUTO COM A DESCRICAO MAIS LONGA QUE A RETAGUARDA ",
     "1099 - ZZ PRODUTO COM A DESCRICAO MAIS LONGA QUE A RETAGUARDA ACEITA "},
    {"ZQ", "7891000100103", Outcome::Recorded, "7891000100103|+|1.0000|AÇÚCAR CRISTAL 1KG",
     "1001 - AÇÚCAR CRISTAL 1KG"},
    {"ZQ", "7891000100107", Outcome::Rejected, "", kWrong, "3", "+", "1"},
    {"ZQ", "7890123456784", Outcome::Recorded, "7890123456784|+|1.0000|", kNotFound},
    {"ZQ", "ARROZ", Outcome::Ignored},
    // Texts longer than the columns they are compared with find nothing.
    {"ZQ", "ARROZ AGULHINHA TIPO 1 5KG", Outcome::Ignored},
    {"DRAV", "ARROZ AGULHINHA TIPO 1 5KG ARROZ AGULHINHA TIPO 1 5KG ARROZ AGULHINHA",
     Outcome::Search},
};

class EntryTest : public PageTest, public testing::WithParamInterface<Case> {};

TEST_P(EntryTest, Entry) {
    const Case& c = GetParam();
    if (std::string_view(c.office) == "ZQ")
        useBackOffice(backOffices().zq);
    const QString text = QString::fromUtf8(c.text);
    scan(text);

    const bool recorded = c.outcome == Outcome::Recorded;
    EXPECT_EQ(counted(), recorded ? QStringList{QString::fromUtf8(c.row)} : QStringList{});
    EXPECT_EQ(widget("Panel1")->isVisible(), c.outcome == Outcome::Rejected);
    EXPECT_EQ(grid("DBGrid6")->isVisible(), c.outcome == Outcome::Search);
    const bool alarm = c.outcome == Outcome::Rejected || std::string_view(c.shown) == kNotFound;
    EXPECT_EQ(this->alarm.playCount(), alarm ? 1 : 0);

    switch (c.outcome) {
    case Outcome::Recorded:
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(label("Label11")->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(label("Label11")->palette().color(QPalette::WindowText),
                  std::string_view(c.shown) == kNotFound ? QColor(Qt::red) : QColor(Qt::blue));
        // Ready for the next entry, the new row on top of the list.
        EXPECT_EQ(QApplication::focusWidget(), field("EDCodigoBarra"));
        EXPECT_TRUE(field("EDCodigoBarra")->hasFocus());
        for (const QString& t : {field("EDCodigoBarra")->text(), field("EDOp")->text(),
                                 field("EDQtde")->text(), label("Label61")->text()})
            EXPECT_EQ(t, QString());
        EXPECT_EQ(grid("DBGrid1")->model()->index(0, 0).data().toString(),
                  QString::fromUtf8(c.row).section(QLatin1Char('|'), 0, 0));
        break;
    case Outcome::Rejected:
        EXPECT_TRUE(boxes.shown.isEmpty());
        EXPECT_EQ(label("Label5")->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(label("Label61")->text(), QLatin1String(c.digit));
        EXPECT_EQ(field("EDOp")->text(), QLatin1String(c.op));
        EXPECT_EQ(field("EDQtde")->text(), QLatin1String(c.qty));
        EXPECT_FALSE(field("EDCodigoBarra")->isEnabled());
        EXPECT_EQ(field("EDCodigoBarra")->text(), text);
        // "Ok" gives the field back with the rejected text, ready to be corrected.
        button("Button2")->click();
        EXPECT_FALSE(widget("Panel1")->isVisible());
        EXPECT_TRUE(field("EDCodigoBarra")->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), field("EDCodigoBarra"));
        EXPECT_EQ(field("EDCodigoBarra")->text(), text);
        break;
    case Outcome::Search:
        EXPECT_TRUE(boxes.shown.isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), grid("DBGrid6"));
        EXPECT_EQ(grid("DBGrid6")->geometry(), QRect(125, 97, 625, 355));
        EXPECT_EQ(field("EDOp")->text(), QString());
        break;
    case Outcome::Ignored:
        EXPECT_TRUE(boxes.shown.isEmpty());
        EXPECT_EQ(field("EDCodigoBarra")->text(), text.trimmed());
        break;
    case Outcome::Error:
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown.first().startsWith(QLatin1String("general: ")));
        EXPECT_TRUE(field("EDCodigoBarra")->isEnabled());
        EXPECT_EQ(field("EDCodigoBarra")->text(), text);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryTest, testing::ValuesIn(kCases));

} // namespace
