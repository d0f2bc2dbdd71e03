// Placeholder layout; replaced by the processing page's real layout and behaviour.
#include "consolidation/ProcessingPage.h"

#include "data/TravunoData.h"
#include "ui/DataSetModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

// ctx_ is held by reference, so the context, and the datasets of ctx_.db that the models below
// wrap, must outlive the page.
ProcessingPage::ProcessingPage(StationContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TabSheet2"));
    // Sets the object name and returns the same pointer as QWidget*. PageControl2 is named in a
    // separate call, since that return type would not fit its tab-widget pointer.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    PageControl2 = new QTabWidget(this);
    named(PageControl2, "PageControl2");
    // Both tab pages start without a parent; addTab below reparents them into PageControl2, which
    // then owns and deletes them.
    TabSheet3 = named(new QWidget, "TabSheet3");
    TabSheet4 = named(new QWidget, "TabSheet4");
    PageControl2->addTab(TabSheet3, QStringLiteral("DRAV"));
    PageControl2->addTab(TabSheet4, QStringLiteral("ZQ"));
    // The labels, fields, grid and buttons up to Button3 belong to the DRAV tab.
    Label6 = new QLabel(QStringLiteral("Nome Terminal:"), TabSheet3);
    Edit1 = new QLineEdit(TabSheet3);
    Label7 = new QLabel(QStringLiteral("Caminho do arquivo de travuno:"), TabSheet3);
    Edit2 = new QLineEdit(TabSheet3);
    Label34 = new QLabel(QStringLiteral("Nome do Note (Referência)"), TabSheet3);
    Edit12 = new QLineEdit(TabSheet3);
    DBGrid2 = new QTableView(TabSheet3);
    BTAdicionar = new QPushButton(QStringLiteral("Adicionar"), TabSheet3);
    Button3 = new QPushButton(QStringLiteral("Remover"), TabSheet3);
    // These, up to Button7, belong to the ZQ tab.
    Label17 = new QLabel(QStringLiteral("Dono Notebook"), TabSheet4);
    EDNomeTerminal = new QLineEdit(TabSheet4);
    Label18 = new QLabel(QStringLiteral("Caminho do arquivo de travuno:"), TabSheet4);
    EDCaminho = new QLineEdit(TabSheet4);
    Label19 = new QLabel(QStringLiteral("Operador"), TabSheet4);
    EDOperado = new QLineEdit(TabSheet4);
    DBGrid5 = new QTableView(TabSheet4);
    Button5 = new QPushButton(QStringLiteral("Adicionar"), TabSheet4);
    Button7 = new QPushButton(QStringLiteral("Remover"), TabSheet4);
    // Everything from here is parented to the page itself, outside the tabs, and is deleted with
    // it.
    BTVisalizar = new QPushButton(QStringLiteral("Visualizar Travuno "), this);
    Button4 = new QPushButton(QStringLiteral("Alimentar Estoque"), this);
    DBGrid3 = new QTableView(this);
    Memo2 = new QPlainTextEdit(this);
    Edit9 = new QLineEdit(this);
    Button10 = new QPushButton(QStringLiteral("Buscar"), this);
    Label12 = new QLabel(QStringLiteral("Caminho_Dados"), this);
    Label20 = new QLabel(QStringLiteral("Código de barra não encontrado na base do DRAV:"), this);
    // Starts at "0", next to Label20's text about barcodes the back office lacks.
    Label21 = new QLabel(QStringLiteral("0"), this);
    Label22 = new QLabel(QStringLiteral("1 - Fazer BACKUP"), this);
    Label23 =
        new QLabel(QStringLiteral("2 - Zerar Estoque ( depois fechar o travuno e o drav)"), this);
    Label24 = new QLabel(QStringLiteral("3 - Configurar Terminal  "), this);
    Label25 = new QLabel(QStringLiteral("Ex: 127.0.0.1:C:\\Travuno\\dados\\travuno.fdb"), this);
    Label26 = new QLabel(QStringLiteral("4 - Visualizar Travuno"), this);
    Label27 = new QLabel(QStringLiteral("5 - Alimentar Estoque"), this);
    // The bar ConsolidationOutput::progresso reports to, by terminal and by row, while the feed or
    // the search runs.
    Progresso = new QProgressBar(this);
    DSTer_Travuno = new DataSetModel(ctx_.db.TBTer_Travuno, {}, this);
    DSTerminal = new DataSetModel(ctx_.db.TQTerminal, {}, this);
    // Wraps TQProcessar, the dataset LerLinhas reads the count through for the feed and the view,
    // so this model's grid shows the last rows read.
    DSProcessar = new DataSetModel(ctx_.db.TQProcessar, {}, this);
}

void ProcessingPage::TabSheet2Show() {}
void ProcessingPage::BTAdicionarClick() {}
void ProcessingPage::Button3Click() {}
void ProcessingPage::Button5Click() {}
void ProcessingPage::Button7Click() {}
void ProcessingPage::BTVisalizarClick() {}
void ProcessingPage::Button4Click() {}
void ProcessingPage::CanectarTerminal_DRAV() {}
void ProcessingPage::CanectarTerminal_ZQ() {}
void ProcessingPage::Button10Click() {}
void ProcessingPage::Edit9Exit() {}
