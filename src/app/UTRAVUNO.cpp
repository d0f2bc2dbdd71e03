#include "app/UTRAVUNO.h"

#include "maintenance/MaintenanceCommands.h"
#include "platform/Settings.h"
#include "platform/VersionBlock.h"
#include "station/AcessoControle.h"
#include "ui/EnterantZq.h"
#include "ui/ErrorGuard.h"
#include "ui/counting/CountingPage.h"
#include "ui/processing/ProcessingPage.h"
#include "util/cps.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

const QString TFrTravuno::kWrongPassword = QStringLiteral("Senha incorreta, verifique!");

namespace {

constexpr int kClientWidth = 1256;
constexpr int kClientHeight = 687;

} // namespace

TFrTravuno::TFrTravuno(MessageBoxes* boxes, QWidget* parent)
    : QMainWindow(parent), ownBoxes_(boxes ? nullptr : std::make_unique<QtMessageBoxes>(this)),
      boxes_(boxes ? boxes : ownBoxes_.get()),
      station_(data_, state_, *boxes_), ctx_{data_,    state_,
                                             *boxes_,  alarm_,
                                             station_, [] { QCoreApplication::processEvents(); }} {
    setObjectName(QStringLiteral("FrTravuno"));
    setWindowTitle(QStringLiteral("DRAV TRAVUNO"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    // Rows are shown, and typed numbers read, in the window's locale: the user's.
    data_.setLocale(locale());

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    setCentralWidget(central);
    buildPages();
    buildPasswordBox(central);
    buildMenu();

    EnterZq1 = new TEnterZq(this);
    EnterZq1->setObjectName(QStringLiteral("EnterZq1"));
    QStringList classes = TEnterZq::kDefaultClassList;
    classes.removeAll(QStringLiteral("TcxDBDateEdit"));
    EnterZq1->ClassList = classes;

    maintenance_ = std::make_unique<MaintenanceCommands>(
        ctx_, [this](const QString& text) { TabSheet1->MostrarStatus(text); });

    wireEvents();
    // The focus enters the pages as soon as the window opens; until then the ZQ page already
    // shows no tab.
    PageControl1Enter();

    resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    setWindowState(Qt::WindowMaximized);
}

TFrTravuno::~TFrTravuno() {
    // Nothing may reach the handlers any more, and the pages, which look at the data objects,
    // go before them.
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    delete takeCentralWidget();
}

void TFrTravuno::buildPages() {
    TabSheet1 = new CountingPage(ctx_);
    TabSheet2 = new ProcessingPage(ctx_);
    PageControl1->addTab(TabSheet1, QStringLiteral("Travuno"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Processar Arquivos"));
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), false);
}

void TFrTravuno::buildPasswordBox(QWidget* central) {
    gb_senha = new QGroupBox(central);
    gb_senha->setObjectName(QStringLiteral("gb_senha"));
    QPalette white = gb_senha->palette();
    white.setColor(QPalette::Window, Qt::white);
    gb_senha->setPalette(white);
    gb_senha->setAutoFillBackground(true);
    gb_senha->resize(329, 121);

    Label33 = new QLabel(QStringLiteral("Senha de acesso:"), gb_senha);
    Label33->setObjectName(QStringLiteral("Label33"));
    Label33->setGeometry(16, 16, 297, 16);
    EditSenhaEntrada = new QLineEdit(gb_senha);
    EditSenhaEntrada->setObjectName(QStringLiteral("EditSenhaEntrada"));
    EditSenhaEntrada->setEchoMode(QLineEdit::Password);
    EditSenhaEntrada->setStyleSheet(
        QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    EditSenhaEntrada->setGeometry(16, 36, 297, 28);
    Button14 = new QPushButton(QStringLiteral("Confirmar"), gb_senha);
    Button14->setObjectName(QStringLiteral("Button14"));
    Button14->setGeometry(16, 78, 140, 28);
    Button15 = new QPushButton(QStringLiteral("Cancelar"), gb_senha);
    Button15->setObjectName(QStringLiteral("Button15"));
    Button15->setGeometry(173, 78, 140, 28);
    // Enter on a focused button presses it, as Enter in the field moves on to "Confirmar".
    Button14->setAutoDefault(true);
    Button15->setAutoDefault(true);
    gb_senha->hide();
}

void TFrTravuno::buildMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    auto named = [](QAction* a, const char* name) {
        a->setObjectName(QLatin1String(name));
        return a;
    };
    L1 = named(MainMenu1->addAction(QStringLiteral("Login")), "L1");
    Utilitrio1 = MainMenu1->addMenu(QStringLiteral("Utilitário"));
    Utilitrio1->setObjectName(QStringLiteral("Utilitrio1"));
    Zerarestoquemdio1 = named(Utilitrio1->addAction(QStringLiteral("DRAV - Zerar estoque médio")),
                              "Zerarestoquemdio1");
    Utilitrio1->addSeparator();
    Zerarestoque1 =
        named(Utilitrio1->addAction(QStringLiteral("DRAV - Zerar estoque")), "Zerarestoque1");
    Utilitrio1->addSeparator();
    DRAVZerarestoque1 =
        named(Utilitrio1->addAction(QStringLiteral("Zerar Travuno")), "DRAVZerarestoque1");
    Utilitrio1->addSeparator();
    Restrutura1 = named(Utilitrio1->addAction(QStringLiteral("Restrutura")), "Restrutura1");
    S1 = named(MainMenu1->addAction(QStringLiteral("Sair")), "S1");
    Utilitrio1->menuAction()->setEnabled(false);
}

void TFrTravuno::wireEvents() {
    connect(L1, &QAction::triggered, this, &TFrTravuno::L1Click);
    connect(S1, &QAction::triggered, this, &TFrTravuno::S1Click);
    auto command = [this](QAction* action, void (MaintenanceCommands::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { Guarded(*boxes_, [&] { ((*maintenance_).*handler)(); }); });
    };
    command(Zerarestoquemdio1, &MaintenanceCommands::Zerarestoquemdio1Click);
    command(Zerarestoque1, &MaintenanceCommands::Zerarestoque1Click);
    command(DRAVZerarestoque1, &MaintenanceCommands::DRAVZerarestoque1Click);
    command(Restrutura1, &MaintenanceCommands::Restrutura1Click);
    connect(&station_, &station::Station::backOfficeNamed, TabSheet2,
            &ProcessingPage::MostrarBancoDados);
    connect(&station_, &station::Station::dravConfigured, TabSheet2,
            &ProcessingPage::DesativarPaginaZq);
    connect(&station_, &station::Station::acessoChanged, this, &TFrTravuno::MostrarAcesso);
    connect(Button14, &QPushButton::clicked, this, &TFrTravuno::Button14Click);
    connect(Button15, &QPushButton::clicked, this, &TFrTravuno::Button15Click);

    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget* page = PageControl1->widget(index);
        if (page == TabSheet1) {
            TabSheet1Show();
            TabSheet1->FocarEntrada(); // back to the front: ready for the next scan
        } else if (page == TabSheet2)
            Guarded(*boxes_, [this] { TabSheet2->TabSheet2Show(); });
    });
    // The page control is entered when the focus comes to it from outside (the password box,
    // another window, nowhere).
    auto inPages = [this](const QWidget* w) {
        return w && (w == PageControl1 || PageControl1->isAncestorOf(w));
    };
    connect(qApp, &QApplication::focusChanged, this, [this, inPages](QWidget* old, QWidget* now) {
        if (inPages(now) && !inPages(old))
            PageControl1Enter();
    });
    // A close asked for while a feed or search runs happens once it has ended.
    connect(TabSheet2, &ProcessingPage::busyChanged, this, [this](bool busy) {
        // While a feed or search runs nothing else may reconnect the back office (a product
        // lookup would commit half a terminal) or start another run.
        TabSheet1->setEnabled(!busy);
        PageControl1->tabBar()->setEnabled(!busy);
        L1->setEnabled(!busy);
        Utilitrio1->menuAction()->setEnabled(!busy && acessoLiberado());
        if (!busy && closePending_) {
            closePending_ = false;
            QMetaObject::invokeMethod(
                this, [this] { close(); }, Qt::QueuedConnection);
        }
    });
    qApp->installEventFilter(this);
}

void TFrTravuno::MostrarAcesso(bool open) {
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), open);
    Utilitrio1->menuAction()->setEnabled(open);
}

// ---- start-up and connections ----

void TFrTravuno::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!started_)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!started_)
                    FormShow();
            },
            Qt::QueuedConnection);
}

void TFrTravuno::FormShow() {
    started_ = true;
    Guarded(*boxes_, [this] {
        setWindowTitle(QStringLiteral("DRAV Travuno  v") +
                       VersaoPontuada(VersaoArquivo(ProgramFilePath())));
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), false);
        TabSheet1->LimparDigito();
        if (const std::optional<QString> erro = station_.Abrir()) {
            boxes_->error(*erro);
            Terminate();
            return;
        }
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + state_.vNomeEmpresa);
        PageControl1->setCurrentWidget(TabSheet1);
        station_.PrepararContagem();
        TabSheet1->VerificarSemDescricao();
    });
    // A scanner starts typing as soon as the window is there: its first code must land in the
    // barcode field, not on the page tabs. (The page control is entered on the way.) The window
    // asks for the keyboard itself, since a session without a window manager gives it to none.
    if (!terminated_ && PageControl1->currentWidget() == TabSheet1) {
        activateWindow();
        TabSheet1->FocarEntrada();
    }
}

// ---- closing ----

void TFrTravuno::closeEvent(QCloseEvent* event) {
    if (TabSheet2->busy()) {
        closePending_ = true;
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    // Only a running event loop can be left; without one (tests) the flag tells.
    if (terminated_ && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void TFrTravuno::FormClose() {
    Guarded(*boxes_, [this] {
        data_.DBTRAVUNO.disconnect();
        data_.Transaction.deactivate();
    });
}

void TFrTravuno::Terminate() {
    terminated_ = true;
    emit terminateRequested();
    close();
}

void TFrTravuno::S1Click() {
    Guarded(*boxes_, [this] { Terminate(); });
}

// ---- pages and keys ----

void TFrTravuno::TabSheet1Show() {
    Guarded(*boxes_, [this] { data_.TQPesq.open(); });
}

void TFrTravuno::PageControl1Enter() {
    Guarded(*boxes_, [this] { TabSheet2->OcultarAbaZq(); });
}

void TFrTravuno::FormKeyDown(int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_F5 && key != Qt::Key_F3)
        return;
    if (TabSheet2->busy())
        return; // the counting page is closed while a run goes on
    Guarded(*boxes_, [this] { TabSheet1->MostrarPesquisa(); });
}

bool TFrTravuno::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        QWidget* focused = QApplication::focusWidget();
        // Once per key: the delivery to the focused control (or to the window when nothing has
        // the focus), not the copies an ignored key sends on to the parents.
        if (w && w->window() == this && (w == focused || (!focused && w == this))) {
            auto* key = static_cast<QKeyEvent*>(event);
            FormKeyDown(key->key(), key->modifiers());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFrTravuno::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The password box floats in the middle of the pages.
    if (QWidget* c = centralWidget())
        gb_senha->move((c->width() - gb_senha->width()) / 2,
                       (c->height() - gb_senha->height()) / 3);
}

// ---- access control ----

void TFrTravuno::L1Click() {
    Guarded(*boxes_, [this] {
        if (acessoLiberado())
            station_.setAcesso(false);
        gb_senha->show();
        gb_senha->raise();
        EditSenhaEntrada->setFocus();
    });
}

void TFrTravuno::Button14Click() {
    Guarded(*boxes_, [this] {
        if (ConferirSenha(data_.TQBusca, EditSenhaEntrada->text()) == Senha::Aceita) {
            station_.setAcesso(true);
            EditSenhaEntrada->clear();
            // Focus first: hiding the box that holds it would hand it to just any control.
            TabSheet1->FocarEntrada();
            gb_senha->hide();
        } else {
            boxes_->error(kWrongPassword);
            EditSenhaEntrada->clear();
            EditSenhaEntrada->setFocus();
        }
    });
}

void TFrTravuno::Button15Click() {
    Guarded(*boxes_, [this] {
        EditSenhaEntrada->clear();
        TabSheet1->FocarEntrada();
        gb_senha->hide();
    });
}
