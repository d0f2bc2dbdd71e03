/*
 * Builds and drives the processing page. Here the terminals' count databases are registered for
 * two back offices, and are then viewed, searched, previewed, fed into stock or backed up. Every
 * button goes through one wrapper that reports errors, puts a time limit on each database call of
 * that command, and renews both connections unless a run is under way. The long runs hold an
 * Ocupado for their length: this disables every command button and emits busyChanged. Each handler
 * also returns at once while busy_ is set, so a click delivered while a run processes events does
 * nothing. The back office a command works on follows the current terminal tab.
 */
#include "ui/processing/ProcessingPage.h"

#include "consolidation/Backup.h"
#include "consolidation/BarcodeSearch.h"
#include "consolidation/StockFeed.h"
#include "consolidation/StockPreview.h"
#include "consolidation/TerminalRegistry.h"
#include "consolidation/VisualizacaoTerminal.h"
#include "data/TravunoData.h"
#include "station/MessageBoxes.h"
#include "ui/DataSetModel.h"
#include "ui/ErrorGuard.h"
#include "ui/FocusEvents.h"
#include "ui/processing/PreviaDialog.h"
#include "util/cps.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QValidator>

namespace {

// How long one call of a command may wait for a server: the back office, or a terminal's count
// database across the shop's network. A question or a short change...
constexpr int kLimiteConsulta = 15000;
// ...and a call of a long run (the feed, the preview, the search, the backup), which may read
// or change many rows at once.
constexpr int kLimiteLongo = 60000;

// Both connections with one limit for the length of a command.
class Limites {
public:
    // Its only effect comes from the lifetimes of its two CallLimit members, one per connection,
    // so it is made as a local for the length of one command.
    Limites(StationContext& ctx, int ms)
        : dados_(ctx.db.DB_DAT, ms), contagem_(ctx.db.DBTRAVUNO, ms) {}

private:
    data::CallLimit dados_;
    data::CallLimit contagem_;
};

// Whatever is typed or pasted comes out in upper case.
class MaiusculasValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Converts the input to upper case in place and never rejects it, so typed and pasted text
    // both arrive converted.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// Controls are made without a parent: each joins the page, and its tab order, where the layout
// that places it does.
template <typename W> W* named(W* w, const char* name) {
    // Sets the object name by which the control is found, and hands the control back so creation
    // and naming fit in one expression.
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel* label(const char* name, const QString& text) {
    return named(new QLabel(text), name);
}

// Names and references are kept in upper case; paths keep what is typed, since file names on
// this system tell case apart.
QLineEdit* edit(const char* name) {
    // The validator is parented to its field and goes away with it.
    auto* e = named(new QLineEdit, name);
    e->setValidator(new MaiusculasValidator(e));
    return e;
}

QLineEdit* pathEdit(const char* name) {
    return named(new QLineEdit, name);
}

QPushButton* button(const char* name, const QString& text) {
    return named(new QPushButton(text), name);
}

QTableView* grid(const char* name) {
    // Registry lists show no column titles; the last column takes the remaining width.
    auto* g = named(new QTableView, name);
    g->horizontalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// A registry's page: its fields with their labels, then its two buttons, then its list.
void form(QWidget* page, std::initializer_list<std::pair<QLabel*, QLineEdit*>> rows,
          QPushButton* add, QPushButton* remove, QTableView* list) {
    // Label and field pairs go down in the order given, each label made its field's buddy. The
    // buttons take the next row across both columns, and the list takes the last row, which alone
    // stretches. With three pairs, the buttons land on row 3 and the list on row 4.
    auto* g = new QGridLayout(page);
    int r = 0;
    for (auto [l, e] : rows) {
        l->setBuddy(e);
        g->addWidget(l, r, 0);
        g->addWidget(e, r++, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(remove);
    g->addLayout(buttons, r++, 0, 1, 2);
    g->addWidget(list, r, 0, 1, 2);
    g->setRowStretch(r, 1);
}

void bold(QLabel* l) {
    // Copies the label's current font so only the weight changes.
    QFont negrito = l->font();
    negrito.setBold(true);
    l->setFont(negrito);
}

} // namespace

// Marks the page busy for the length of a run, whatever way the run ends.
class ProcessingPage::Ocupado {
public:
    // busy goes on in the constructor and off in the destructor, so a run that ends in an
    // exception still frees the page as the stack unwinds. Copying is removed so a run is ended by
    // one object only.
    explicit Ocupado(ProcessingPage& p) : p_(p) { p_.setBusy(true); }
    ~Ocupado() { p_.setBusy(false); }
    Ocupado(const Ocupado&) = delete;
    Ocupado& operator=(const Ocupado&) = delete;

private:
    ProcessingPage& p_;
};

ProcessingPage::ProcessingPage(StationContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TabSheet2"));
    construirLayout();
    ligarEventos();
    // The chooser is only read when a click runs, so setting it after the events are wired is
    // enough. It can be replaced, for example by whatever drives the window.
    escolherArquivo = [this](const QString& titulo, const QString& sugestao) {
        return EscolherArquivoPlanilha(this, titulo, sugestao);
    };
}

void ProcessingPage::construirLayout() {
    construirAbasTerminais();
    QBoxLayout* comandos = construirComandos();
    Label12 = label("Label12", QStringLiteral("Caminho_Dados"));
    bold(Label12);
    QGroupBox* checklist = construirChecklist();
    Progresso = named(new QProgressBar, "Progresso");
    Progresso->setTextVisible(true);
    // All zeros leaves the bar empty, with no text, before any run.
    progresso(0, 0, 0, 0);
    QBoxLayout* baixo = construirResultados();
    // The models are attached here, after every grid exists, because ligarModelos reaches DBGrid2,
    // DBGrid5 and DBGrid3.
    ligarModelos();

    auto* topo = new QHBoxLayout;
    // The terminal tabs take three parts of the width to the checklist's one. Below, the results
    // get three parts of the height to the tabs' two.
    topo->addWidget(PageControl2, 3);
    topo->addWidget(checklist, 1);

    auto* pagina = new QVBoxLayout(this);
    pagina->addWidget(Label12);
    pagina->addLayout(topo, 2);
    pagina->addLayout(comandos);
    pagina->addWidget(Progresso);
    pagina->addLayout(baixo, 3);
}

void ProcessingPage::construirAbasTerminais() {
    PageControl2 = named(new QTabWidget, "PageControl2");
    TabSheet3 = named(new QWidget, "TabSheet3");
    TabSheet4 = named(new QWidget, "TabSheet4");
    PageControl2->addTab(TabSheet3, QStringLiteral("DRAV"));
    PageControl2->addTab(TabSheet4, QStringLiteral("ZQ"));
    construirPaginaDrav();
    construirPaginaZq();
}

void ProcessingPage::construirPaginaDrav() {
    Label6 = label("Label6", QStringLiteral("Nome Terminal:"));
    Edit1 = edit("Edit1");
    Label7 = label("Label7", QStringLiteral("Caminho do arquivo de travuno:"));
    Edit2 = pathEdit("Edit2");
    Label34 = label("Label34", QStringLiteral("Nome do Note (Referência)"));
    Edit12 = edit("Edit12");
    DBGrid2 = grid("DBGrid2");
    BTAdicionar = button("BTAdicionar", QStringLiteral("Adicionar"));
    Button3 = button("Button3", QStringLiteral("Remover"));
    // The DRAV registry: terminal name, file path and reference, then its Add and Remove buttons
    // and its list.
    form(TabSheet3, {{Label6, Edit1}, {Label7, Edit2}, {Label34, Edit12}}, BTAdicionar, Button3,
         DBGrid2);
}

void ProcessingPage::construirPaginaZq() {
    Label17 = label("Label17", QStringLiteral("Dono Notebook"));
    EDNomeTerminal = edit("EDNomeTerminal");
    Label18 = label("Label18", QStringLiteral("Caminho do arquivo de travuno:"));
    EDCaminho = pathEdit("EDCaminho");
    Label19 = label("Label19", QStringLiteral("Operador"));
    EDOperado = edit("EDOperado");
    DBGrid5 = grid("DBGrid5");
    Button5 = button("Button5", QStringLiteral("Adicionar"));
    Button7 = button("Button7", QStringLiteral("Remover"));
    // The ZQ registry has the same shape with owner, path and operator.
    form(TabSheet4, {{Label17, EDNomeTerminal}, {Label18, EDCaminho}, {Label19, EDOperado}},
         Button5, Button7, DBGrid5);
}

// The row of commands over the results: the runs, then the search across terminals.
QBoxLayout* ProcessingPage::construirComandos() {
    BTVisalizar = button("BTVisalizar", QStringLiteral("Visualizar Travuno "));
    Button4 = button("Button4", QStringLiteral("Alimentar Estoque"));
    BTConferirEstoque = button("BTConferirEstoque", QStringLiteral("Conferir Estoque"));
    BTConferirEstoque->setToolTip(QStringLiteral(
        "Mostra o que \"Alimentar Estoque\" faria, produto por produto, sem gravar"));
    BTExportar = button("BTExportar", QStringLiteral("Exportar"));
    BTExportar->setToolTip(QStringLiteral("Salva as linhas da grade como planilha (Excel ou CSV)"));
    Edit9 = named(new QLineEdit, "Edit9");
    Edit9->setMaximumWidth(220);
    Button10 = button("Button10", QStringLiteral("Buscar"));

    auto* comandos = new QHBoxLayout;
    comandos->addWidget(BTVisalizar);
    comandos->addWidget(Button4);
    comandos->addWidget(BTConferirEstoque);
    comandos->addWidget(BTExportar);
    comandos->addStretch();
    comandos->addWidget(Edit9);
    comandos->addWidget(Button10);
    return comandos;
}

// The steps of a count's close, in their order, with the backup's button beside the first.
QGroupBox* ProcessingPage::construirChecklist() {
    Label22 = label("Label22", QStringLiteral("1 - Fazer BACKUP"));
    Label23 =
        label("Label23", QStringLiteral("2 - Zerar Estoque ( depois fechar o travuno e o drav)"));
    Label24 = label("Label24", QStringLiteral("3 - Configurar Terminal  "));
    Label25 = label("Label25", QStringLiteral("Ex: 127.0.0.1:C:\\Travuno\\dados\\travuno.fdb"));
    Label26 = label("Label26", QStringLiteral("4 - Visualizar Travuno"));
    Label27 = label("Label27", QStringLiteral("5 - Alimentar Estoque"));
    // The example path keeps normal weight; only the numbered steps are bold.
    for (QLabel* l : {Label22, Label23, Label24, Label26, Label27})
        bold(l);
    BTFazerBackup = button("BTFazerBackup", QStringLiteral("Fazer Backup"));
    LabelBackup = label("LabelBackup", QString());
    LabelBackup->setWordWrap(true);

    auto* checklist = new QGroupBox;
    auto* passos = new QVBoxLayout(checklist);
    auto* backup = new QHBoxLayout;
    backup->addWidget(Label22);
    backup->addWidget(BTFazerBackup);
    backup->addStretch();
    passos->addLayout(backup);
    for (QLabel* l : {Label23, Label24, Label25, Label26, Label27})
        passos->addWidget(l);
    // Sets the example path in under step 3.
    Label25->setIndent(16);
    passos->addWidget(LabelBackup);
    passos->addStretch();
    return checklist;
}

// The rows of a run beside the barcodes the back office lacks.
QBoxLayout* ProcessingPage::construirResultados() {
    DBGrid3 = named(new QTableView, "DBGrid3");
    DBGrid3->horizontalHeader()->setDefaultSectionSize(140);
    DBGrid3->horizontalHeader()->setStretchLastSection(true);
    Memo2 = named(new QPlainTextEdit, "Memo2");
    Memo2->setReadOnly(true);
    Label20 = label("Label20", QStringLiteral("Código de barra não encontrado na base do DRAV:"));
    Label21 = label("Label21", QStringLiteral("0"));

    auto* naoEncontrados = new QVBoxLayout;
    auto* titulo = new QHBoxLayout;
    titulo->addWidget(Label20, 1);
    titulo->addWidget(Label21);
    naoEncontrados->addLayout(titulo);
    naoEncontrados->addWidget(Memo2, 1);

    auto* baixo = new QHBoxLayout;
    baixo->addWidget(DBGrid3, 3);
    baixo->addLayout(naoEncontrados, 1);
    return baixo;
}

void ProcessingPage::ligarModelos() {
    // Each registry grid shows the chosen columns of its dataset, with a width where one is given.
    // DSProcessar shows every column the processing query returns.
    DSTer_Travuno = new DataSetModel(ctx_.db.TBTer_Travuno,
                                     {{QStringLiteral("CAMPO2")},
                                      {QStringLiteral("CAMPO7"), 400},
                                      {QStringLiteral("CAMPO10"), 171}},
                                     this);
    DSTerminal = new DataSetModel(ctx_.db.TQTerminal,
                                  {{QStringLiteral("NOME_TERMINAL"), 111},
                                   {QStringLiteral("CAMINHO"), 505},
                                   {QStringLiteral("OPRADOR"), 105}},
                                  this);
    DSProcessar = new DataSetModel(ctx_.db.TQProcessar, {}, this);
    DSTer_Travuno->attach(DBGrid2);
    DSTerminal->attach(DBGrid5);
    DSProcessar->attach(DBGrid3);
}

void ProcessingPage::ligarEventos() {
    // Every command starts on connections the server still knows (never in the middle of a
    // run, which keeps the ones it has), and no call of it waits for a silent server longer
    // than its limit.
    auto ligar = [this](QPushButton* b, void (ProcessingPage::*handler)(), int limiteMs) {
        // The handler and its limit are captured by value, so each button keeps its own.
        connect(b, &QPushButton::clicked, this, [this, handler, limiteMs] {
            Guarded(ctx_.boxes, [&] {
                // The limits cover the whole command, connection renewal included, and end when
                // the lambda returns or throws into Guarded.
                const Limites limites(ctx_, limiteMs);
                if (!busy_)
                    RenovarConexoes(ctx_.db, pagina());
                (this->*handler)();
            });
        });
    };
    ligar(BTAdicionar, &ProcessingPage::BTAdicionarClick, kLimiteConsulta);
    ligar(Button3, &ProcessingPage::Button3Click, kLimiteConsulta);
    ligar(Button5, &ProcessingPage::Button5Click, kLimiteConsulta);
    ligar(Button7, &ProcessingPage::Button7Click, kLimiteConsulta);
    ligar(BTVisalizar, &ProcessingPage::BTVisalizarClick, kLimiteConsulta);
    ligar(Button4, &ProcessingPage::Button4Click, kLimiteLongo);
    ligar(Button10, &ProcessingPage::Button10Click, kLimiteLongo);
    ligar(BTFazerBackup, &ProcessingPage::BTFazerBackupClick, kLimiteLongo);
    ligar(BTExportar, &ProcessingPage::BTExportarClick, kLimiteConsulta);
    ligar(BTConferirEstoque, &ProcessingPage::BTConferirEstoqueClick, kLimiteLongo);
    // Only leaving the search field is handled: its text is rewritten through ChaveTreze, with any
    // error reported like a button's.
    FocusEvents::install(Edit9, {}, [this] { Guarded(ctx_.boxes, [this] { Edit9Exit(); }); });
}

const BackOffice& ProcessingPage::pagina() const {
    // The ZQ tab means ZQ; any other current tab means DRAV. Callers compare the returned
    // reference by address.
    return PageControl2->currentWidget() == TabSheet4 ? BackOffice::Zq() : BackOffice::Drav();
}

void ProcessingPage::setBusy(bool busy) {
    // A call that repeats the current state does nothing, so busyChanged is emitted only on a real
    // change.
    if (busy_ == busy)
        return;
    busy_ = busy;
    for (QPushButton* b : {Button4, Button10, BTVisalizar, BTAdicionar, Button3, Button5, Button7,
                           BTFazerBackup, BTConferirEstoque, BTExportar})
        b->setEnabled(!busy);
    if (!busy)
        progresso(0, 0, 0, 0);
    emit busyChanged(busy);
}

void ProcessingPage::limparLista() {
    Memo2->clear();
}

void ProcessingPage::adicionarLinha(const QString& linha) {
    Memo2->appendPlainText(linha);
}

void ProcessingPage::progresso(int terminal, int terminais, int linha, int linhas) {
    // Three shapes. With no terminals the bar is empty. With terminals but no line count it
    // measures terminals. With lines it measures the lines of the current terminal, so (2, 5, 30,
    // 120) fills a quarter and reads "Terminal 2 de 5 - linha 30 de 120".
    if (terminais == 0) {
        Progresso->setRange(0, 1);
        Progresso->setValue(0);
        Progresso->setFormat(QString());
    } else if (linhas == 0) {
        Progresso->setRange(0, terminais);
        Progresso->setValue(terminal);
        Progresso->setFormat(QStringLiteral("Terminal %1 de %2").arg(terminal).arg(terminais));
    } else {
        Progresso->setRange(0, linhas);
        Progresso->setValue(linha);
        Progresso->setFormat(QStringLiteral("Terminal %1 de %2 - linha %3 de %4")
                                 .arg(terminal)
                                 .arg(terminais)
                                 .arg(linha)
                                 .arg(linhas));
    }
}

void ProcessingPage::TabSheet2Show() {
    // A run in progress keeps its connections: reconnecting now would commit half a terminal.
    if (busy_)
        return;
    // Preparing reads the databases under the shorter limit. When it asks for a terminal to be
    // shown on opening, the DRAV tab is hidden and the page is opened on ZQ.
    const Limites limites(ctx_, kLimiteConsulta);
    if (!PrepararProcessamento(ctx_, pagina()).mostraTerminalAoAbrir)
        return;
    PageControl2->setTabVisible(PageControl2->indexOf(TabSheet3), false);
    PageControl2->setCurrentWidget(TabSheet4);
    AbrirProcessamentoZq(ctx_);
}

void ProcessingPage::adicionar(const BackOffice& tipo, QLineEdit* primeiro, QLineEdit* caminho,
                               QLineEdit* terceiro) {
    // A click counts only for the back office whose tab is current, so one registry's buttons
    // never act while the other tab is shown.
    if (busy_ || &pagina() != &tipo)
        return;
    // The fields are cleared only when the terminal was added, so a refused entry stays in place
    // for correction.
    if (!AdicionarTerminal(ctx_.db, tipo, {primeiro->text(), caminho->text(), terceiro->text()}))
        return;
    for (QLineEdit* e : {primeiro, caminho, terceiro})
        e->clear();
    primeiro->setFocus();
}

void ProcessingPage::remover(const BackOffice& tipo) {
    if (busy_ || &pagina() != &tipo)
        return;
    // Asking for confirmation and removing are both left to ConfirmarERemoverTerminal.
    ConfirmarERemoverTerminal(ctx_.db, ctx_.boxes, tipo);
}

void ProcessingPage::BTAdicionarClick() {
    adicionar(BackOffice::Drav(), Edit1, Edit2, Edit12);
}

void ProcessingPage::Button3Click() {
    remover(BackOffice::Drav());
}

void ProcessingPage::Button5Click() {
    adicionar(BackOffice::Zq(), EDNomeTerminal, EDCaminho, EDOperado);
}

void ProcessingPage::Button7Click() {
    remover(BackOffice::Zq());
}

void ProcessingPage::BTVisalizarClick() {
    if (!busy_)
        VisualizarTerminal(ctx_, pagina());
}

void ProcessingPage::Button4Click() {
    if (busy_)
        return;
    Ocupado ocupado(*this);
    // The feed writes its list and progress through this page; the buttons stay off until it
    // returns.
    AlimentarEstoque(ctx_, *this, pagina());
}

void ProcessingPage::Button10Click() {
    if (busy_)
        return;
    Ocupado ocupado(*this);
    // The search code is passed exactly as the field holds it.
    BuscarCodigo(ctx_, *this, pagina(), Edit9->text());
}

void ProcessingPage::Edit9Exit() {
    // Rewrites the search code through ChaveTreze when focus leaves the field.
    Edit9->setText(ChaveTreze(Edit9->text()));
}

void ProcessingPage::MostrarBancoDados(const QString& nome) {
    Label12->setText(nome);
    // repaint draws the name at once instead of waiting for the event loop.
    Label12->repaint();
}

void ProcessingPage::DesativarPaginaZq() {
    // Besides hiding the tab, its controls are disabled, so they ignore input even if the tab is
    // shown again.
    OcultarAbaZq();
    TabSheet4->setEnabled(false);
}

void ProcessingPage::OcultarAbaZq() {
    PageControl2->setTabVisible(PageControl2->indexOf(TabSheet4), false);
}

void ProcessingPage::BTFazerBackupClick() {
    if (busy_)
        return;
    Ocupado ocupado(*this);
    Progresso->setRange(0, 0); // the size of a backup is known only at its end
    // Each status update sets the label and lets events run so the window keeps painting. The
    // busy_ checks in the handlers stop clicks during this from starting another run.
    FazerBackupDaRetaguarda(ctx_, QDateTime::currentDateTime(), [this](const QString& situacao) {
        LabelBackup->setText(situacao);
        ctx_.processEvents();
    });
}

void ProcessingPage::BTExportarClick() {
    // Exports the processing query's rows, with a file name suggested from the current time.
    if (!busy_)
        ExportarLinhas(ctx_.db.TQProcessar, ctx_.boxes, escolherArquivo,
                       QDateTime::currentDateTime());
}

PreviaDialog* ProcessingPage::previa() const {
    return previa_.data();
}

void ProcessingPage::BTConferirEstoqueClick() {
    if (busy_)
        return;
    Ocupado ocupado(*this);
    std::optional<PreviaAlimentacao> p = ConferirEstoque(
        ctx_, pagina(), [this](int t, int n, int l, int m) { progresso(t, n, l, m); });
    // No result means there is nothing to show, and any window already open stays as it was.
    if (!p)
        return;
    // previa_ is a guarded pointer: a window that was closed has deleted itself and reads as null,
    // so only a window still open is deleted before the new one.
    delete previa_;
    previa_ = new PreviaDialog(std::move(*p), ctx_.boxes, this);
    // The window deletes itself when closed, which sets the guarded pointer to null.
    previa_->setAttribute(Qt::WA_DeleteOnClose);
    // The page's chooser is passed on, so a replaced chooser also serves the window's export.
    previa_->escolherArquivo = escolherArquivo;
    previa_->show();
}
