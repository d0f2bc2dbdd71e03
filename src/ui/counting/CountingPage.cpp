#include "ui/counting/CountingPage.h"

#include "counting/Contagem.h"
#include "counting/ContagemSemRetaguarda.h"
#include "counting/Entrada.h"
#include "counting/FluxoEntrada.h"
#include "counting/Produto.h"
#include "counting/RetornoRetaguarda.h"
#include "data/ConnectionLost.h"
#include "data/TravunoData.h"
#include "platform/Alarm.h"
#include "platform/Settings.h"
#include "station/SemConexao.h"
#include "station/Station.h"
#include "ui/DataSetModel.h"
#include "ui/ErrorGuard.h"
#include "ui/FocusEvents.h"
#include "util/Conversao.h"
#include "util/cps.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

#include <stdexcept>

namespace {

const QString kNaoEncontrado = QStringLiteral("CÓDIGO DE BARRA NÃO ENCONTRADO");
const QString kErroGravar = QStringLiteral("Erro ao lançar produto, VERIFIQUE!");
const QString kGravadaSemDescricao =
    QStringLiteral("Gravado sem descrição: retaguarda sem conexão");
// Tries of the back office while it is away, never closer than this.
constexpr std::chrono::seconds kIntervaloRetaguarda(3);
const QColor kNavy(0, 0, 128);

// The barcode field. The entry handler runs while the field is losing the focus and gives the
// focus back before the loss is complete; the field then sees a focus-out that no longer holds
// and must keep behaving as the focused field (cursor shown and blinking).
class CampoCodigo : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusOutEvent(QFocusEvent* event) override {
        if (QApplication::focusWidget() == this) {
            event->accept();
            return;
        }
        QLineEdit::focusOutEvent(event);
    }
};

QFont Fonte(int pixels, bool negrito) {
    QFont f;
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

void Pintar(QWidget* w, const QColor& cor) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, cor);
    w->setPalette(p);
}

// The captions beside the entry's fields.
QFont FonteRotulo() {
    return Fonte(15, true);
}

QLabel* Rotulo(const char* nome, const QString& texto, QWidget* pai, const QRect& onde,
               const QFont& fonte) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    l->setGeometry(onde);
    l->setFont(fonte);
    return l;
}

QLineEdit* Campo(QLineEdit* e, const char* nome, const QRect& onde) {
    e->setObjectName(QLatin1String(nome));
    e->setGeometry(onde);
    e->setFont(Fonte(32, true));
    return e;
}

// Typed letters become capitals at once; the cursor stays where it was.
void ForcarMaiusculas(QLineEdit* e) {
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& texto) {
        const QString maiusculas = texto.toUpper();
        if (maiusculas == texto)
            return;
        const int cursor = e->cursorPosition();
        e->setText(maiusculas);
        e->setCursorPosition(qMin(cursor, int(maiusculas.size())));
    });
}

// The grids' key events as the handlers know them: the character typed, the key released.
QChar Caractere(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Tab:
        return QChar(9);
    default:
        return e->text().isEmpty() ? QChar() : e->text().at(0);
    }
}

int Tecla(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ? 13 : e->key();
}

// Grid cells drawn plainly: background (selection, band), then the text clipped to its cell. The
// list is repainted after every scan, and the style's full item drawing (a text layout per cell,
// for wrapping and eliding) makes that repaint take over half as long again.
class CelulaSimples : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        if (selected) {
            painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        } else {
            const QVariant fundo = index.data(Qt::BackgroundRole);
            if (fundo.isValid())
                painter->fillRect(option.rect, fundo.value<QBrush>());
        }
        painter->save();
        const QVariant fonte = index.data(Qt::FontRole);
        painter->setFont(fonte.isValid() ? fonte.value<QFont>() : option.font);
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QVariant alinhamento = index.data(Qt::TextAlignmentRole);
        const int flags =
            alinhamento.isValid() ? alinhamento.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
        painter->drawText(option.rect.adjusted(3, 0, -3, 0), flags, index.data().toString());
        painter->restore();
    }
};

} // namespace

// The controls are made in their tab order.
CountingPage::CountingPage(StationContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TabSheet1"));
    construirEntrada();
    construirPainelQuantidade();
    construirPainelErro();
    construirListaContados();
    construirPesquisaContado();
    construirPesquisaNome();
    construirRetaguarda();
    ligarEventos();
}

// The product line, and the barcode field with its check digit.
void CountingPage::construirEntrada() {
    Label11 = Rotulo("Label11", QStringLiteral("_"), this, {16, 8, 606, 32}, Fonte(18, true));
    Pintar(Label11, kNavy);
    Label1 = Rotulo("Label1", QStringLiteral("Cód. Barra:"), this, {8, 48, 112, 45}, FonteRotulo());
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EDCodigoBarra = Campo(new CampoCodigo(this), "EDCodigoBarra", {125, 48, 420, 45});
    ForcarMaiusculas(EDCodigoBarra);
    Label4 = Rotulo("Label4", QStringLiteral("-"), this, {551, 48, 16, 45}, Fonte(32, true));
    Label61 = Rotulo("Label61", QStringLiteral("0"), this, {569, 48, 44, 45}, Fonte(32, true));
    Pintar(Label61, kNavy);
}

// Sign and quantity of the entry: shown, never focused.
void CountingPage::construirPainelQuantidade() {
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setGeometry(125, 101, 420, 59);
    Label3 = Rotulo("Label3", QStringLiteral("OP:"), Panel2, {8, 7, 40, 45}, FonteRotulo());
    EDOp = Campo(new QLineEdit(Panel2), "EDOp", {48, 7, 64, 45});
    Label2 = Rotulo("Label2", QStringLiteral("Qtde:"), Panel2, {128, 7, 56, 45}, FonteRotulo());
    EDQtde = Campo(new QLineEdit(Panel2), "EDQtde", {186, 7, 226, 45});
    Panel2->setEnabled(false);
}

// Error panel of a rejected entry.
void CountingPage::construirPainelErro() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(125, 172, 488, 140);
    Pintar(Panel1, Qt::red);
    Label5 = Rotulo("Label5", QStringLiteral("Código de Barra errado, verifique"), Panel1,
                    {10, 8, 468, 80}, Fonte(24, true));
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setWordWrap(true);
    Pintar(Label5, Qt::red);
    Button2 = new QPushButton(QStringLiteral("Ok"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(194, 94, 100, 34);
    Button2->setFont(FonteRotulo());
    Panel1->hide();
}

// The counted rows, placed by resizeEvent.
void CountingPage::construirListaContados() {
    Label16 = Rotulo("Label16", QStringLiteral("F5 - Pesquisa produto já contado"), this,
                     {125, 322, 420, 22}, Fonte(14, true));

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DSPesq = new DataSetModel(ctx_.db.TQPesq,
                              {{QStringLiteral("CODIGOBARRA"), 119, true},
                               {QStringLiteral("OP"), 28, true},
                               {QStringLiteral("QTDE"), 58, true},
                               {QStringLiteral("DESCRICAO"), 365, false}},
                              this);
    DSPesq->attach(DBGrid1);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setItemDelegate(new CelulaSimples(DBGrid1));
}

// The search of an already counted code (F5), hidden until asked for.
void CountingPage::construirPesquisaContado() {
    GroupBox5 = new QGroupBox(QStringLiteral("Pesquisar Produto"), this);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    GroupBox5->setGeometry(125, 350, 488, 110);
    Label15 = Rotulo("Label15", QStringLiteral("Pesquisar o código já contado:"), GroupBox5,
                     {12, 24, 460, 22}, Fonte(14, false));
    EdPesqBarra = Campo(new QLineEdit(GroupBox5), "EdPesqBarra", {12, 50, 300, 45});
    GroupBox5->hide();
}

// Results of a search by name, over the page just below the barcode field.
void CountingPage::construirPesquisaNome() {
    DBGrid6 = new QTableView(this);
    DBGrid6->setObjectName(QStringLiteral("DBGrid6"));
    DBGrid6->setGeometry(125, 97, 625, 355);
    DSPesquisa = new DataSetModel(ctx_.db.TQPesquisa,
                                  {{QStringLiteral("DESCRICAO"), 340, false},
                                   {QStringLiteral("CODIGOBARRA"), 140, false},
                                   {QStringLiteral("PVENDA"), 100, false}},
                                  this);
    DSPesquisa->attach(DBGrid6);
    DBGrid6->horizontalHeader()->setStretchLastSection(true);
    DBGrid6->setItemDelegate(new CelulaSimples(DBGrid6));
    DBGrid6->installEventFilter(this);
    DBGrid6->hide();
}

// The back office's state line, and the tries that bring it back.
void CountingPage::construirRetaguarda() {
    LabelRetaguarda =
        Rotulo("LabelRetaguarda", QString(), this, {16, 468, 606, 28}, Fonte(16, true));
    LabelRetaguarda->hide();
    retorno_ = new RetornoRetaguarda(kIntervaloRetaguarda, this);
    connect(retorno_, &RetornoRetaguarda::respondeu, this, &CountingPage::RetaguardaRespondeu,
            Qt::QueuedConnection);
    connect(&ctx_.station, &station::Station::semRetaguardaChanged, this, [this](bool sem) {
        if (sem)
            ProcurarRetaguarda();
        MostrarRetaguarda();
    });
}

void CountingPage::ligarEventos() {
    FocusEvents::install(
        EDCodigoBarra, [this] { EDCodigoBarraEnter(); }, [this] { EDCodigoBarraExit(); });
    FocusEvents::install(EdPesqBarra, nullptr, [this] { EdPesqBarraExit(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void CountingPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The counted rows fill the right side and grow with the window.
    DBGrid1->setGeometry(630, 8, qMax(240, width() - 638), qMax(120, height() - 16));
}

bool CountingPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched != DBGrid6)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        teclasNaGrade_.clear();
        break;
    case QEvent::KeyPress: {
        auto* tecla = static_cast<QKeyEvent*>(event);
        teclasNaGrade_.insert(Tecla(tecla));
        const QChar c = Caractere(tecla);
        if (c == QChar(13) || c == QChar(9)) {
            DBGrid6KeyPress(c);
            return true; // the grid must not move on to the next row or control
        }
        if (tecla->key() == Qt::Key_Escape) {
            // Leaves the search without a pick.
            EDCodigoBarra->setFocus(Qt::OtherFocusReason);
            DBGrid6->hide();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* tecla = static_cast<QKeyEvent*>(event);
        // The release of a key pressed elsewhere (the Enter that opened the search) is no pick.
        if (!tecla->isAutoRepeat() && teclasNaGrade_.remove(Tecla(tecla)))
            DBGrid6KeyUp(Tecla(tecla));
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CountingPage::EDCodigoBarraEnter() {
    Guarded(ctx_.boxes, [this] { DBGrid6->hide(); });
}

void CountingPage::EDCodigoBarraExit() {
    // Giving the focus back from inside the handler must not start a second entry.
    if (saindo_)
        return;
    saindo_ = true;
    Guarded(ctx_.boxes, [this] { Mostrar(ProcessarEntrada(ctx_, EDCodigoBarra->text())); });
    saindo_ = false;
}

void CountingPage::FocarEntrada() {
    if (Panel1->isVisible())
        Button2->setFocus(Qt::OtherFocusReason);
    else
        EDCodigoBarra->setFocus(Qt::OtherFocusReason);
}

// Shows what the entry came to and puts the focus where the next scan goes.
void CountingPage::Mostrar(const ResultadoEntrada& r) {
    Pintar(Label11, Qt::blue);
    MostrarLeitura(r);
    MostrarGravacao(r);
    MostrarDesfecho(r);
}

// The entry's parts as they were read: code, sign, quantity, check digit; the grid of a search.
void CountingPage::MostrarLeitura(const ResultadoEntrada& r) {
    if (EDCodigoBarra->text() != r.texto)
        EDCodigoBarra->setText(r.texto);
    if (r.op)
        EDOp->setText(*r.op);
    if (r.qtde)
        EDQtde->setText(*r.qtde);
    if (r.digito)
        Label61->setText(*r.digito);
    if (r.grade)
        MostrarGrade();
}

// The product of a stored row, or why it has none; the error of one not stored.
void CountingPage::MostrarGravacao(const ResultadoEntrada& r) {
    if (r.gravacao && r.semRetaguarda) {
        // Not a code the back office lacks: it was not asked.
        Label11->setText(kGravadaSemDescricao);
        if (r.gravada) {
            ++semDescricao_;
            ProcurarRetaguarda();
            MostrarRetaguarda();
        }
        if (!r.gravada)
            ErroAoGravar();
    } else if (r.gravacao) {
        Label11->setText(r.produto);
        if (r.produto.isEmpty()) {
            Pintar(Label11, Qt::red);
            Label11->setText(kNaoEncontrado);
            ctx_.alarm.play();
        }
        if (!r.gravada)
            ErroAoGravar();
    }
}

// The message the entry ends with, and where the focus goes.
void CountingPage::MostrarDesfecho(const ResultadoEntrada& r) {
    using Tipo = ResultadoEntrada::Tipo;
    switch (r.tipo) {
    case Tipo::Vazia:
        return;
    case Tipo::Nome:
        MostrarBuscaNome(r);
        return;
    case Tipo::Rejeitada:
        Rejeitar(r.mensagem);
        return;
    case Tipo::Erro:
        ctx_.boxes.generalError(r.mensagem);
        return;
    case Tipo::SemConexao:
        // Nothing was stored: the field keeps the entry, so that Enter tries it again.
        ctx_.boxes.error(r.mensagem);
        FocarEntrada();
        return;
    case Tipo::NaoConfirmada:
        LimparEntrada();
        ctx_.boxes.error(r.mensagem);
        FocarEntrada();
        return;
    case Tipo::Registrada:
        break;
    }
    MostrarRegistrada(r.mensagem);
}

// A word typed for a search by name: the first product found, or why there was no search.
void CountingPage::MostrarBuscaNome(const ResultadoEntrada& r) {
    if (r.semRetaguarda) {
        // No search: the word stays in the field for when the back office is back.
        Pintar(Label11, Qt::red);
        Label11->setText(r.mensagem);
        ctx_.alarm.play();
        EDCodigoBarra->setFocus(Qt::OtherFocusReason);
        return;
    }
    Label11->setText(r.produto);
}

// A stored entry: the field is emptied for the next scan, and any warning shown.
void CountingPage::MostrarRegistrada(const QString& mensagem) {
    LimparEntrada();
    if (!mensagem.isEmpty()) {
        // stored all the same: the field is emptied first, so no second Enter stores it again
        ctx_.boxes.error(mensagem);
        FocarEntrada();
        return;
    }
    EDCodigoBarra->setFocus(Qt::OtherFocusReason);
}

// Ready for the next entry.
void CountingPage::LimparEntrada() {
    EDOp->clear();
    EDQtde->clear();
    Label61->clear();
    EDCodigoBarra->clear();
}

void CountingPage::MostrarGrade() {
    DBGrid6->setGeometry(125, 97, 625, 355);
    DBGrid6->show();
    DBGrid6->raise();
    // The rows were read while the grid was hidden: a screenful now, the rest as it scrolls.
    if (DSPesquisa->canFetchMore({}))
        DSPesquisa->fetchMore({});
    DBGrid6->setFocus(Qt::OtherFocusReason);
}

void CountingPage::Rejeitar(const QString& mensagem) {
    ctx_.alarm.play();
    Label5->setText(mensagem);
    Panel1->show();
    Panel1->raise();
    EDCodigoBarra->setEnabled(false);
}

void CountingPage::Button2Click() {
    Guarded(ctx_.boxes, [this] {
        // Focus first: hiding the panel that holds it would hand it to just any control.
        EDCodigoBarra->setEnabled(true);
        EDCodigoBarra->setFocus(Qt::OtherFocusReason);
        Panel1->hide();
    });
}

void CountingPage::DBGrid6KeyPress(QChar key) {
    if (key != QChar(13) && key != QChar(9))
        return;
    Guarded(ctx_.boxes, [this] { Escolher(); });
}

void CountingPage::DBGrid6KeyUp(int key) {
    if (key != 13)
        return;
    Guarded(ctx_.boxes, [this] { Escolher(); });
}

// The current row of the search goes into the field and the product label; the grid closes.
void CountingPage::Escolher() {
    EDCodigoBarra->setText(
        ctx_.db.TQPesquisa.fieldByName(QStringLiteral("CODIGOBARRA")).asString());
    Label11->setText(ctx_.db.TQPesquisa.fieldByName(QStringLiteral("DESCRICAO")).asString());
    // Focus first: hiding the focused grid would hand the focus to just any control.
    if (DBGrid6->hasFocus() || QApplication::focusWidget() == nullptr)
        EDCodigoBarra->setFocus(Qt::OtherFocusReason);
    DBGrid6->hide();
}

// The row was not stored: the operator is told, and the entry starts over.
void CountingPage::ErroAoGravar() {
    ctx_.boxes.error(kErroGravar);
    LimparEntrada();
    EDCodigoBarra->setFocus(Qt::OtherFocusReason);
}

void CountingPage::EdPesqBarraExit() {
    Guarded(ctx_.boxes, [this] {
        if (EdPesqBarra->text().isEmpty())
            return;
        const QString chave = ChaveTreze(EdPesqBarra->text());
        EdPesqBarra->setText(chave);
        ListarCodigo(ctx_.db, chave.trimmed());
        ctx_.boxes.message(QStringLiteral("Ok"));
        GroupBox5->hide();
        ListarTudo(ctx_.db);
        EdPesqBarra->clear();
        EDCodigoBarra->setFocus(Qt::OtherFocusReason);
    });
}

void CountingPage::MostrarPesquisa() {
    GroupBox5->show();
    GroupBox5->raise();
    // As on any hidden page: the field cannot take the focus, and the caller reports it.
    if (!isVisible())
        throw std::runtime_error("Cannot focus a disabled or invisible window");
    EdPesqBarra->setFocus(Qt::ShortcutFocusReason);
    // Leaving the barcode field records a typed entry and hands the focus back to that field;
    // the search still wins.
    if (QApplication::focusWidget() != EdPesqBarra)
        EdPesqBarra->setFocus(Qt::ShortcutFocusReason);
}

void CountingPage::MostrarStatus(const QString& texto) {
    Label11->setText(texto);
    Label11->repaint();
}

void CountingPage::LimparDigito() {
    Label61->clear();
}

void CountingPage::VerificarSemDescricao() {
    semDescricao_ = ContarSemDescricao(ctx_.db);
    if (semDescricao_ > 0 || ctx_.station.semRetaguarda())
        ProcurarRetaguarda();
    MostrarRetaguarda();
}

void CountingPage::ProcurarRetaguarda() {
    retorno_->solicitar(
        {ctx_.db.DB_DAT.databaseName(), ctx_.db.DBTRAVUNO.databaseName(), BackOfficeCallLimitMs()});
}

void CountingPage::RetaguardaRespondeu(bool alcancada, int semDescricao) {
    if (!alcancada)
        return; // tried again by itself
    ctx_.station.setSemRetaguarda(false);
    if (semDescricao >= 0 && semDescricao != semDescricao_) {
        // The list shows the descriptions just written.
        if (ctx_.db.TQPesq.active()) {
            Guarded(ctx_.boxes, [this] {
                ctx_.db.TQPesq.close();
                ctx_.db.TQPesq.open();
            });
        }
        semDescricao_ = semDescricao;
    }
    // Rows stored while this try was on their way wait for the next one.
    if (semDescricao_ > 0)
        ProcurarRetaguarda();
    MostrarRetaguarda();
}

// Nothing while all is well; red while the back office is away.
void CountingPage::MostrarRetaguarda() {
    const bool sem = ctx_.station.semRetaguarda();
    if (!sem && semDescricao_ <= 0) {
        LabelRetaguarda->hide();
        return;
    }
    QString texto = sem ? QStringLiteral("Retaguarda: sem conexão")
                        : QStringLiteral("Retaguarda: completando descrições");
    if (semDescricao_ > 0)
        texto += semDescricao_ == 1
                     ? QStringLiteral(" — 1 leitura sem descrição")
                     : QStringLiteral(" — %1 leituras sem descrição").arg(semDescricao_);
    Pintar(LabelRetaguarda, sem ? Qt::red : kNavy);
    LabelRetaguarda->setText(texto);
    LabelRetaguarda->show();
}
