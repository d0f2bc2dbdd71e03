// Placeholder layout; replaced by the counting page's real layout and behaviour.
#include "counting/CountingPage.h"

#include "data/TravunoData.h"
#include "ui/DataSetModel.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

// Builds the counting page's widgets, giving each an object name equal to the field it is stored
// in, so lookups by object name find them. The page keeps a reference to the context, so the
// context must outlive the page. The two DataSetModel objects wrap TQPesq and TQPesquisa of the
// context's database.
CountingPage::CountingPage(StationContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TabSheet1"));
    // Creates a QLabel with the given text under `parent`, which owns and deletes it, and sets its
    // object name.
    auto label = [this](const char* name, const QString& text, QWidget* parent) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // The same pattern for line edits.
    auto edit = [](const char* name, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    Label11 = label("Label11", QStringLiteral("_"), this);
    Label1 = label("Label1", QStringLiteral("Cód. Barra:"), this);
    EDCodigoBarra = edit("EDCodigoBarra", this);
    Label4 = label("Label4", QStringLiteral("-"), this);
    Label61 = label("Label61", QStringLiteral("0"), this);
    // Panel2 is the parent of the OP and quantity labels and edits, so disabling it disables all
    // of them.
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Label3 = label("Label3", QStringLiteral("OP:"), Panel2);
    EDOp = edit("EDOp", Panel2);
    Label2 = label("Label2", QStringLiteral("Qtde:"), Panel2);
    EDQtde = edit("EDQtde", Panel2);
    // Panel1 holds the wrong-barcode message and its Ok button, so hiding the panel hides both.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label5 = label("Label5", QStringLiteral("Código de Barra errado, verifique"), Panel1);
    Button2 = new QPushButton(QStringLiteral("Ok"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Label16 = label("Label16", QStringLiteral("F5 - Pesquisa produto já contado"), this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // GroupBox5 is the parent of the search label and its field, which are shown and hidden with
    // it.
    GroupBox5 = new QGroupBox(QStringLiteral("Pesquisar Produto"), this);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    Label15 = label("Label15", QStringLiteral("Pesquisar o código já contado:"), GroupBox5);
    EdPesqBarra = edit("EdPesqBarra", GroupBox5);
    DBGrid6 = new QTableView(this);
    DBGrid6->setObjectName(QStringLiteral("DBGrid6"));
    DSPesq = new DataSetModel(ctx_.db.TQPesq, {}, this);
    DSPesquisa = new DataSetModel(ctx_.db.TQPesquisa, {}, this);
    // Start state: the OP and quantity panel is disabled, and the error panel, the search group
    // and the search grid stay hidden until shown.
    Panel2->setEnabled(false);
    Panel1->hide();
    GroupBox5->hide();
    DBGrid6->hide();
}

void CountingPage::EDCodigoBarraEnter() {}
void CountingPage::EDCodigoBarraExit() {}
void CountingPage::Button2Click() {}
void CountingPage::EdPesqBarraExit() {}
void CountingPage::DBGrid6KeyPress(QChar) {}
void CountingPage::DBGrid6KeyUp(int) {}
void CountingPage::CalculoDV() {}
QString CountingPage::BuscaProduto(const QString&) {
    return {};
}
QString CountingPage::Gravar(const QString&, const QString&, const QString&, const QString&) {
    return {};
}
// Shows the search group and puts the cursor in its code field; DBGrid6 keeps whatever visibility
// it had.
void CountingPage::MostrarPesquisa() {
    GroupBox5->show();
    EdPesqBarra->setFocus();
}
