/*
 * Builds the preview window of the stock feed. Two read-only table models show the products the
 * feed would change and the rows it would not apply. Each model sits behind a sort proxy that
 * compares by the kOrdem role, and the products' proxy also hides rows whose difference does not
 * pass the typed minimum. Typing in the filter field resets that minimum and rewrites the summary,
 * whose shown count comes from the proxy. Exporting walks both proxies in their current order, so
 * the file holds what the grids show. Both models and the filter keep references into previa_, the
 * dialog's own copy of the preview.
 */
#include "ui/processing/PreviaDialog.h"

#include "consolidation/Planilha.h"
#include "station/MessageBoxes.h"

#include <QAbstractTableModel>
#include <QBoxLayout>
#include <QDateTime>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <limits>

namespace {

// Values compared when a column is sorted: numbers as numbers, an empty stock below any.
constexpr int kOrdem = Qt::UserRole;

// A number cell answers three roles: the raw double for sorting, the locale's text of the quantity
// for display, and right alignment. Every other role is empty.
QVariant numero(double v, int role, const QLocale& locale) {
    if (role == kOrdem)
        return v;
    if (role == Qt::DisplayRole)
        return TextoQuantidade(v, locale);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// Text cells sort by the same string they show; alignment and other roles fall back to the view's
// defaults.
QVariant texto(const QString& t, int role) {
    if (role == Qt::DisplayRole || role == kOrdem)
        return t;
    return {};
}

// A sortable grid that selects whole rows and never edits. The vertical header is hidden, and each
// row's height is the font's line height plus 6 pixels.
QTableView* grade(const char* nome, QAbstractItemModel* m) {
    auto* g = new QTableView;
    g->setObjectName(QLatin1String(nome));
    g->setModel(m);
    g->setSortingEnabled(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The group box's layout takes the content in, so the box becomes its parent.
QGroupBox* secao(const QString& titulo, QWidget* conteudo) {
    auto* s = new QGroupBox(titulo);
    (new QVBoxLayout(s))->addWidget(conteudo);
    return s;
}

} // namespace

// Eight columns over the preview's products, one row per element of the vector. The model holds a
// reference, so the vector it was given must stay alive and unchanged while the model is used.
class PreviaDialog::ModeloProdutos : public QAbstractTableModel {
public:
    ModeloProdutos(const PreviaAlimentacao& previa, QObject* parent)
        : QAbstractTableModel(parent), p_(previa.produtos), locale_(previa.locale) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: only the invisible root has rows or columns.
        return parent.isValid() ? 0 : int(p_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 8;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        static const QStringList titulos = {
            QStringLiteral("Código de barras"), QStringLiteral("Produto"),
            QStringLiteral("Descrição"),        QStringLiteral("Estoque atual"),
            QStringLiteral("Contado (+)"),      QStringLiteral("Contado (-)"),
            QStringLiteral("Estoque após"),     QStringLiteral("Diferença")};
        // QStringList::value gives an empty string for a section past the eight titles instead of
        // failing.
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return titulos.value(section);
        return QAbstractTableModel::headerData(section, o, role);
    }
    QVariant data(const QModelIndex& i, int role) const override {
        // The row indexes the vector unchecked; views only ask for rows below rowCount.
        const ProdutoPrevisto& x = p_[size_t(i.row())];
        switch (i.column()) {
        case 0:
            // A product with several barcodes shows them all in one comma-separated cell.
            return texto(x.codigos.join(QStringLiteral(", ")), role);
        case 1:
            // The code is parsed once to test it and again to take the value, so "00123" sorts as
            // the number 123. A code that is not a whole number sorts by its text.
            if (role == kOrdem) // numeric codes sort as numbers
                if (bool ok; x.produto.toLongLong(&ok), ok)
                    return x.produto.toLongLong();
            return texto(x.produto, role);
        case 2:
            return texto(x.descricao, role);
        case 3:
            // A product with no known current stock shows an empty cell and sorts as minus
            // infinity, so it comes before every real stock in ascending order.
            if (!x.estoqueAtual)
                return role == kOrdem ? QVariant(-std::numeric_limits<double>::infinity())
                                      : QVariant();
            return numero(*x.estoqueAtual, role, locale_);
        case 4:
            return numero(x.mais, role, locale_);
        case 5:
            return numero(x.menos, role, locale_);
        case 6:
            return numero(x.estoqueApos, role, locale_);
        case 7:
            // The difference is worked out by the product on each call, not stored in the row.
            return numero(x.diferenca(), role, locale_);
        }
        return {};
    }

private:
    const std::vector<ProdutoPrevisto>& p_;
    const QLocale locale_;
};

// Seven columns over the rows the feed would skip, reason first, one row per element. Like the
// products model, it keeps a reference into the preview.
class PreviaDialog::ModeloNaoAplicadas : public QAbstractTableModel {
public:
    ModeloNaoAplicadas(const PreviaAlimentacao& previa, QObject* parent)
        : QAbstractTableModel(parent), n_(previa.naoAplicadas), locale_(previa.locale) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(n_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 7;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        static const QStringList titulos = {
            QStringLiteral("Motivo"),           QStringLiteral("Terminal"),
            QStringLiteral("Código de barras"), QStringLiteral("Op"),
            QStringLiteral("Quantidade"),       QStringLiteral("Produto"),
            QStringLiteral("Detalhe")};
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return titulos.value(section);
        return QAbstractTableModel::headerData(section, o, role);
    }
    QVariant data(const QModelIndex& i, int role) const override {
        const LinhaNaoAplicada& x = n_[size_t(i.row())];
        switch (i.column()) {
        case 0:
            // The reason is held as a code and turned into words by TextoMotivo for both display
            // and sorting.
            return texto(TextoMotivo(x.motivo), role);
        case 1:
            return texto(x.terminal, role);
        case 2:
            return texto(x.codigo, role);
        case 3:
            return texto(x.op, role);
        case 4:
            // The quantity is shown exactly as the terminal wrote it, but sorts by its value
            // parsed with the preview's locale. Text that does not parse sorts as 0.
            if (role == kOrdem)
                return QuantidadeDoTexto(x.qtde, locale_).value_or(0); // none sorts as 0
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return texto(x.qtde, role);
        case 5:
            return texto(x.produto, role);
        case 6:
            return texto(x.detalhe, role);
        }
        return {};
    }

private:
    const std::vector<LinhaNaoAplicada>& n_;
    const QLocale locale_;
};

// Keeps the products whose difference is larger than the minimum typed.
class PreviaDialog::FiltroDiferenca : public QSortFilterProxyModel {
public:
    // Sorting goes by kOrdem so quantities compare as numbers. The filter reads the same vector
    // the source model shows, matching source row i to element i.
    FiltroDiferenca(const std::vector<ProdutoPrevisto>& p, QObject* parent)
        : QSortFilterProxyModel(parent), p_(p) {
        setSortRole(kOrdem);
    }
    void setMinimo(std::optional<double> m) {
        // invalidateFilter runs filterAcceptsRow again over every row. Without it the grid would
        // keep the rows chosen by the old minimum.
        minimo_ = m;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override {
        // Whether a row passes, including when no minimum is set, is decided by DiferencaMaior
        // alone.
        return DiferencaMaior(p_[size_t(row)], minimo_);
    }

private:
    const std::vector<ProdutoPrevisto>& p_;
    std::optional<double> minimo_;
};

// The preview is moved into previa_ in the initializer list, so it is in place before
// construirSecoes builds the models that reference it.
PreviaDialog::PreviaDialog(PreviaAlimentacao previa, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), previa_(std::move(previa)), boxes_(boxes) {
    setObjectName(QStringLiteral("PreviaDialog"));
    setWindowTitle(QStringLiteral("Conferir Estoque - nada foi gravado"));
    // The chooser is a member that can be replaced; by default it opens the spreadsheet save
    // dialog over this window.
    escolherArquivo = [this](const QString& titulo, const QString& sugestao) {
        return EscolherArquivoPlanilha(this, titulo, sugestao);
    };

    LabelResumo = new QLabel;
    LabelResumo->setObjectName(QStringLiteral("LabelResumo"));
    LabelResumo->setWordWrap(true);
    // The three parts are built first and adopted by the window's layout below.
    QBoxLayout* filtroLinha = construirFiltro();
    QWidget* secoes = construirSecoes();
    QBoxLayout* botoes = construirBotoes();

    // The controls join the window, and its tab order, in the order they are laid out here.
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(LabelResumo);
    tudo->addLayout(filtroLinha);
    tudo->addWidget(secoes, 1);
    tudo->addLayout(botoes);
    resize(1000, 640);

    ligarEventos();
    // atualizarResumo reads filtro_, which construirSecoes creates, so this order is needed. It
    // runs once here so the summary is filled before anything is typed.
    atualizarResumo();
}

// "Only differences larger than", with its field.
QBoxLayout* PreviaDialog::construirFiltro() {
    auto* rotuloFiltro = new QLabel(QStringLiteral("Somente diferenças maiores que"));
    EDDiferenca = new QLineEdit;
    EDDiferenca->setObjectName(QStringLiteral("EDDiferenca"));
    EDDiferenca->setMaximumWidth(120);
    // Takes non-negative numbers up to 1e12 with at most 4 decimals, in plain notation. An empty
    // field is still allowed, which minimo reads as no filter.
    auto* validador = new QDoubleValidator(0, 1e12, 4, EDDiferenca);
    validador->setNotation(QDoubleValidator::StandardNotation);
    EDDiferenca->setValidator(validador);
    rotuloFiltro->setBuddy(EDDiferenca);

    auto* filtroLinha = new QHBoxLayout;
    filtroLinha->addWidget(rotuloFiltro);
    filtroLinha->addWidget(EDDiferenca);
    filtroLinha->addStretch();
    return filtroLinha;
}

// The products over the rows not applied, each grid in its own titled section.
QWidget* PreviaDialog::construirSecoes() {
    produtos_ = new ModeloProdutos(previa_, this);
    filtro_ = new FiltroDiferenca(previa_.produtos, this);
    filtro_->setSourceModel(produtos_);
    GridProdutos = grade("GridProdutos", filtro_);
    GridProdutos->sortByColumn(-1, Qt::AscendingOrder); // the feed's order until a title is clicked
    GridProdutos->setColumnWidth(0, 130);
    GridProdutos->setColumnWidth(2, 260);
    naoAplicadas_ = new ModeloNaoAplicadas(previa_, this);
    // The skipped rows are not filtered; the proxy exists only to sort them by kOrdem.
    ordemNaoAplicadas_ = new QSortFilterProxyModel(this);
    ordemNaoAplicadas_->setSortRole(kOrdem);
    ordemNaoAplicadas_->setSourceModel(naoAplicadas_);
    GridNaoAplicadas = grade("GridNaoAplicadas", ordemNaoAplicadas_);
    GridNaoAplicadas->sortByColumn(-1, Qt::AscendingOrder);
    GridNaoAplicadas->setColumnWidth(0, 230);
    GridNaoAplicadas->setColumnWidth(2, 130);

    auto* secoes = new QSplitter(Qt::Vertical);
    secoes->addWidget(secao(QStringLiteral("Produtos que seriam alterados"), GridProdutos));
    secoes->addWidget(secao(QStringLiteral("Linhas que não seriam aplicadas"), GridNaoAplicadas));
    // The products get three parts of the height for every one part given to the skipped rows.
    secoes->setStretchFactor(0, 3);
    secoes->setStretchFactor(1, 1);
    return secoes;
}

QBoxLayout* PreviaDialog::construirBotoes() {
    BTExportar = new QPushButton(QStringLiteral("Exportar"));
    BTExportar->setObjectName(QStringLiteral("BTExportar"));
    BTFechar = new QPushButton(QStringLiteral("Fechar"));
    BTFechar->setObjectName(QStringLiteral("BTFechar"));

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BTExportar);
    botoes->addWidget(BTFechar);
    return botoes;
}

void PreviaDialog::ligarEventos() {
    // Each keystroke parses the field again. Text that is not a number in the preview's locale
    // clears the filter, and the summary is rewritten because the shown count may change.
    connect(EDDiferenca, &QLineEdit::textChanged, this, [this] {
        filtro_->setMinimo(minimo());
        atualizarResumo();
    });
    connect(BTExportar, &QPushButton::clicked, this, &PreviaDialog::BTExportarClick);
    connect(BTFechar, &QPushButton::clicked, this, &QDialog::close);
}

PreviaDialog::~PreviaDialog() = default;

std::optional<double> PreviaDialog::minimo() const {
    bool ok = false;
    // Parsed with the preview's locale, so "2,5" means 2.5 where the comma is the decimal mark.
    // Empty or unparsable text gives nullopt.
    const double v = previa_.locale.toDouble(EDDiferenca->text().trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

void PreviaDialog::atualizarResumo() {
    const int total = int(previa_.produtos.size());
    // Rows left after filtering. For example, 120 products with 15 passing the minimum reads
    // "Produtos que seriam alterados: 120 (mostrando 15)".
    const int mostrados = filtro_->rowCount();
    // The station's own name for the column, as the stock question gives it.
    const QString nome =
        previa_.nomeColuna.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(previa_.nomeColuna);
    // The two-argument arg fills %1 and %2 in one pass, so a column name containing "%3" is not
    // taken for a placeholder. The following arg then fills %3 with the total.
    QString r = QStringLiteral("Coluna de estoque: %1%2.  Produtos que seriam alterados: %3")
                    .arg(previa_.coluna, nome)
                    .arg(total);
    if (mostrados != total)
        r += QStringLiteral(" (mostrando %1)").arg(mostrados);
    r += QStringLiteral(".  Linhas que não seriam aplicadas: %1.  Terminais lidos: %2 de %3.")
             .arg(previa_.naoAplicadas.size())
             .arg(previa_.terminaisLidos)
             .arg(previa_.terminais);
    // Any non-empty terminal name adds a warning line naming where the feed would stop.
    if (!previa_.paradaEm.isEmpty())
        // an unreachable terminal or one the feed would undo: the reason is in the list below
        r += QStringLiteral("\nAtenção: a alimentação pararia no terminal %1 e não alcançaria os "
                            "seguintes.")
                 .arg(previa_.paradaEm);
    if (!previa_.situacoes.isEmpty())
        // the same terminals the feed's question names; the preview takes its default answer
        r += QStringLiteral("\nJá alimentados nesta coluna (a alimentação pergunta antes; aqui, "
                            "a resposta indicada):\n") +
             previa_.situacoes.join(QLatin1Char('\n'));
    LabelResumo->setText(r);
}

void PreviaDialog::BTExportarClick() {
    // The suggested file name is built from "Conferencia" and the current time; an empty result
    // means the chooser was cancelled.
    const QString arquivo = escolherArquivo(
        QStringLiteral("Exportar a conferência"),
        SugestaoPlanilha(QStringLiteral("Conferencia"), QDateTime::currentDateTime()));
    if (arquivo.isEmpty())
        return;
    // What the window shows, in the order it shows it.
    PreviaAlimentacao mostrada;
    // Only the column, the products and the skipped rows are copied; every other field of the
    // exported preview keeps its default.
    mostrada.coluna = previa_.coluna;
    // Each proxy row is mapped back to its source row, so the file keeps both the filter and the
    // sort the user is looking at.
    for (int r = 0; r < filtro_->rowCount(); ++r)
        mostrada.produtos.push_back(
            previa_.produtos[size_t(filtro_->mapToSource(filtro_->index(r, 0)).row())]);
    for (int r = 0; r < ordemNaoAplicadas_->rowCount(); ++r)
        mostrada.naoAplicadas.push_back(previa_.naoAplicadas[size_t(
            ordemNaoAplicadas_->mapToSource(ordemNaoAplicadas_->index(r, 0)).row())]);
    // The message counts what was exported, which may be fewer products than the preview holds.
    SalvarPlanilha(boxes_, arquivo, TabelaDaPrevia(mostrada),
                   QStringLiteral("%1 produto(s), %2 linha(s) não aplicadas")
                       .arg(mostrada.produtos.size())
                       .arg(mostrada.naoAplicadas.size()));
}
