// "Conferir Estoque": the preview of the stock feed predicts it, product by product, and writes
// nothing; its window sorts, filters and exports.
#include "ConsolidationFixture.h"

#include "consolidation/StockPreview.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/Controls.h"
#include "ui/processing/PreviaDialog.h"
#include "ui/processing/ProcessingPage.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <map>

namespace {

const QString kPerguntaEstoque =
    QStringLiteral("question: Qual Estoque será alimentado?\rSIM para - Estoque Médio\rNão para - "
                   "Estoque (Fiscal)");

// One case of the preview test. The kind picks the back office, and resposta answers the DRAV
// stock question, so the fed column is EST1 or ESTMEDIO. falhaNoMeio adds a terminal T2 between T1
// and T3, and inacessivel chooses how T2 breaks the feed.
struct Caso {
    data::DatabaseKind kind;
    bool resposta;      // to the DRAV stock question
    const char* coluna; // the column fed
    bool falhaNoMeio;   // a terminal in the middle stops the feed
    bool inacessivel;   // ... by being unreachable (else by a code that is not a number)
};

// Reads the back office through its own attachment rather than through the page, so the test can
// check the page's writes, or the lack of them, independently.
class Previa : public Station, public testing::WithParamInterface<Caso> {
protected:
    // Every product's stock in the column, by "code/description", exactly as stored.
    std::map<QString, std::optional<double>> estoques() {
        // The key is "code/description". On ZQ this keeps the two group rows with code '1' apart,
        // because the second one was inserted as 'P1 B'. A NULL stock maps to nullopt, so an empty
        // stock never compares equal to zero.
        std::map<QString, std::optional<double>> out;
        // On DRAV the column comes from the case (EST1 or ESTMEDIO). On ZQ it is always EST_F.
        const QString sql =
            drav_ ? QStringLiteral("select CODIGO || '/' || DESCRICAO, %1 from PRODUTO")
                        .arg(QLatin1String(GetParam().coluna))
                  : QStringLiteral("select COD_PROD || '/' || DESCR_PROD, EST_F from PRODUTOS");
        // The transaction only reads and is committed at the end, so this snapshot never changes
        // stock.
        fb::Attachment att = fb::Attachment::attach(bo, testdb::credentials());
        fb::Transaction tr = fb::Transaction::start(att);
        fb::Statement st = fb::Statement::prepare(att, tr, sql);
        fb::ResultSet rs = st.openCursor(tr);
        while (rs.fetchNext()) {
            const fb::Cell& v = rs.row()[1];
            // Values are compared exactly with the preview's estoqueApos. The prediction must
            // therefore reproduce the stored double, even for sums such as 0.1 + 0.2 that are not
            // exact in binary.
            out[rs.row()[0].text] =
                v.isNull ? std::nullopt : std::optional<double>(v.native.toDouble());
        }
        rs.close();
        tr.commit();
        return out;
    }
    // Adds a barcode pointing at a product code that has no product row. On ZQ the code is written
    // as text.
    void orphan(const QString& barcode, int code) {
        testdb::exec(bo, drav_ ? QStringLiteral("insert into BARRA (CODBARRA, CODPRO) values "
                                                "('%1', %2)")
                                     .arg(barcode)
                                     .arg(code)
                               : QStringLiteral("insert into COD_BARRA (COD_BARRA, COD_PROD) "
                                                "values ('%1', '%2')")
                                     .arg(barcode)
                                     .arg(code));
    }
};

// Preview, then feed: every product's stock is the preview's "stock after" (or untouched when the
// preview does not list it), with unregistered barcodes, orphan barcodes (their product is
// missing), empty barcodes, repeated products, decimals that do not add up exactly in binary,
// and a terminal that stops the feed.
TEST_P(Previa, PredictsEveryProductsStockAfterTheFeed) {
    const Caso c = GetParam();
    backOffice(c.kind);
    // Product 2 starts from a negative, fractional stock, and product 3 from NULL stocks. The
    // prediction has to handle both, not just round numbers.
    product(1, QStringLiteral("7890000000017"), QStringLiteral("100"), QStringLiteral("40"));
    product(2, QStringLiteral("0000078912345"), QStringLiteral("-3.5"), QStringLiteral("0.3"));
    product(3, QStringLiteral("7890000000024"), QStringLiteral("NULL"), QStringLiteral("NULL"));
    product(4, QStringLiteral("7890000000031"), QStringLiteral("10"), QStringLiteral("10"));
    // Barcode ...055 points at product 999, which does not exist. It is expected back as the
    // single ProdutoNaoEncontrado entry "7890000000055/999".
    orphan(QStringLiteral("7890000000055"), 999);
    if (!drav_) // one code in two product groups: the update changes both
        testdb::exec(bo, QStringLiteral("insert into PRODUTOS (GRUPO_PROD, COD_PROD, COD_EMPRESA, "
                                        "DESCR_PROD, EST_F) values (2, '1', 1, 'P1 B', 7)"));
    // For product 1, T1 nets 2 + 0.1 - 0.2 = 1.9 and T3 adds 0.7. The short code 78912345 and the
    // padded 0000078912345 both reach product 2. The empty barcode and 9999999999994 must not
    // change any product.
    registerTerminal(QStringLiteral("T1"),
                     countDb({"7890000000017|+|2", "7890000000017|+|0.1", "7890000000017|-|0.2",
                              "78912345|+|0.1", "78912345|+|0.2", "9999999999994|+|1.5",
                              "7890000000055|-|2", "|+|7", "7890000000024|+|2.5"}));
    // Both variants end the feed at T2. The test then requires that T3's rows are left out of the
    // prediction just as the feed leaves them unfed.
    if (c.falhaNoMeio)
        registerTerminal(QStringLiteral("T2"), c.inacessivel
                                                   ? testdb::missing()
                                                   : countDb({"7890000000031|+|5", "ABC|+|1"}));
    registerTerminal(QStringLiteral("T3"),
                     countDb({"7890000000017|+|0.7", "0000078912345|-|1", "7890000000031|+|3"}));
    // Snapshot taken before the preview, used both to prove the preview wrote nothing and as the
    // base of the expected result.
    const auto antes = estoques();
    // Only DRAV asks here; a ZQ preview must show no box at all.
    boxes.answers = {c.resposta};
    ProcessingPage page(ctx);
    page.TabSheet2Show();

    control<QPushButton>(page, "BTConferirEstoque")->click();

    // The dialog exists only when the preview ran. If it is missing, the boxes shown are printed
    // to explain why.
    ASSERT_NE(page.previa(), nullptr) << boxes.shown.join(QLatin1Char('\n')).toStdString();
    const PreviaAlimentacao p = page.previa()->previa();
    EXPECT_EQ(boxes.shown, drav_ ? QStringList{kPerguntaEstoque} : QStringList());
    // The case gives the column in any case, and the preview reports it upper-cased.
    EXPECT_EQ(p.coluna, QString::fromLatin1(c.coluna).toUpper());
    // No stock changed, no unregistered-barcode file was created and nothing was listed in the
    // page's memo.
    EXPECT_EQ(estoques(), antes); // nothing written
    EXPECT_FALSE(QFile::exists(unregisteredFilePath()));
    EXPECT_TRUE(control<QPlainTextEdit>(page, "Memo2")->toPlainText().isEmpty());

    boxes.shown.clear();
    // Answers are queued for the feed's own boxes. The first picks the same column as the preview
    // on DRAV and confirms on ZQ.
    boxes.answers = {c.resposta, true};
    control<QPushButton>(page, "Button4")->click();

    const auto depois = estoques();
    // Start from the old stock and overwrite only the products the preview lists. Every listed key
    // must already exist, which catches a wrong code or description.
    auto previsto = antes;
    for (const ProdutoPrevisto& x : p.produtos) {
        const QString chave = x.produto + QLatin1Char('/') + x.descricao;
        ASSERT_TRUE(previsto.count(chave)) << chave.toStdString();
        previsto[chave] = x.estoqueApos;
    }
    // Exact equality: listed products end at their predicted stock, and every unlisted product is
    // left unchanged.
    EXPECT_EQ(depois, previsto);
    // Guards against a passing test in which nothing was fed at all.
    EXPECT_NE(depois, antes);

    // What the feed listed as unregistered and as failed is what the preview set apart.
    QStringList naoCadastrados, produtoAusente;
    // Sorts the preview's set-apart rows by reason, to compare them with what the feed listed.
    for (const LinhaNaoAplicada& n : p.naoAplicadas) {
        if (n.motivo == LinhaNaoAplicada::Motivo::CodigoNaoCadastrado)
            naoCadastrados << n.codigo;
        if (n.motivo == LinhaNaoAplicada::Motivo::ProdutoNaoEncontrado)
            produtoAusente << n.codigo + QLatin1Char('/') + n.produto;
    }
    EXPECT_EQ(produtoAusente, QStringList{QStringLiteral("7890000000055/999")});
    // The feed's memo holds unregistered barcodes as bare lines and failed rows as "ERRO ..."
    // lines. After the ERRO lines are dropped, it must match the preview's unregistered codes, in
    // order.
    QStringList memo = control<QPlainTextEdit>(page, "Memo2")
                           ->toPlainText()
                           .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    memo.erase(std::remove_if(memo.begin(), memo.end(),
                              [](const QString& l) { return l.startsWith(QLatin1String("ERRO")); }),
               memo.end());
    EXPECT_EQ(naoCadastrados, memo);
    EXPECT_TRUE(naoCadastrados.contains(QStringLiteral("9999999999994")));
    // paradaEm names the terminal where the feed stops, and is empty when the run reaches the end.
    EXPECT_EQ(p.paradaEm, c.falhaNoMeio ? QStringLiteral("T2") : QString());
}

// Seven cases. ZQ always feeds EST_F with resposta true, and each failure variant runs on both
// kinds.
INSTANTIATE_TEST_SUITE_P(
    Casos, Previa,
    testing::Values(Caso{data::DatabaseKind::Drav, true, "EST1", false, false},
                    Caso{data::DatabaseKind::Drav, false, "ESTMEDIO", false, false},
                    Caso{data::DatabaseKind::Zq, true, "EST_F", false, false},
                    Caso{data::DatabaseKind::Drav, true, "EST1", true, true},
                    Caso{data::DatabaseKind::Zq, true, "EST_F", true, true},
                    Caso{data::DatabaseKind::Drav, true, "EST1", true, false},
                    Caso{data::DatabaseKind::Zq, true, "EST_F", true, false}),
    [](const testing::TestParamInfo<Caso>& i) {
        // Builds names such as "DravEST1Inacessivel" from the kind, the column and the failure
        // variant.
        return std::string(i.param.kind == data::DatabaseKind::Drav ? "Drav" : "Zq") +
               i.param.coluna +
               (i.param.falhaNoMeio ? (i.param.inacessivel ? "Inacessivel" : "CodigoInvalido")
                                    : "");
    });

} // namespace

namespace {

// Unparametrised fixture for the preview window itself.
class PreviaJanela : public Station {};

// The window: the total of products changed, columns sorted as numbers, the filter on the size
// of the difference typed key by key, and the export of what it shows.
TEST_F(PreviaJanela, SortsFiltersAndExportsWhatItShows) {
    // Differences come out as 10 for product 1, 1 - 3 = -2 for product 2 (50 to 48), and 2.5 for
    // product 3 from NULL. 9999999999994 becomes the one unapplied row.
    backOffice(data::DatabaseKind::Drav);
    product(1, QStringLiteral("7890000000017"));
    product(2, QStringLiteral("7890000000024"), QStringLiteral("50"));
    product(3, QStringLiteral("7890000000031"), QStringLiteral("NULL"));
    registerTerminal(QStringLiteral("T1"),
                     countDb({"7890000000017|+|10", "7890000000024|+|1", "7890000000024|-|3",
                              "7890000000031|+|2.5", "9999999999994|+|1"}));
    ProcessingPage page(ctx);
    page.TabSheet2Show();
    control<QPushButton>(page, "BTConferirEstoque")->click();
    PreviaDialog* janela = page.previa();
    ASSERT_NE(janela, nullptr);
    EXPECT_TRUE(janela->isVisible());
    QTableView* produtos = control<QTableView>(*janela, "GridProdutos");
    EXPECT_EQ(produtos->model()->rowCount(), 3);
    EXPECT_EQ(control<QTableView>(*janela, "GridNaoAplicadas")->model()->rowCount(), 1);

    // Found in the order 1, 2, 3 (differences 10, -2, 2.5): both directions change it, and as
    // text the order would be yet another. Each click on the title turns the order round.
    QHeaderView* titulos = produtos->horizontalHeader();
    // Grid column 7 is the section sorted by here; column 1 holds the product code read back.
    const int diferenca = 7;
    QList<bool> ordens;
    // Numerically ascending gives -2, 2.5, 10, so the products read 2, 3, 1. As text, "-2", "10",
    // "2.5" would read 2, 1, 3 instead. Two clicks must give opposite orders.
    for (int clique = 0; clique < 2; ++clique) {
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                          QPoint(titulos->sectionViewportPosition(diferenca) +
                                     titulos->sectionSize(diferenca) / 2,
                                 titulos->height() / 2));
        ASSERT_EQ(titulos->sortIndicatorSection(), diferenca);
        const bool crescente = titulos->sortIndicatorOrder() == Qt::AscendingOrder;
        ordens << crescente;
        QStringList vistos;
        for (int r = 0; r < produtos->model()->rowCount(); ++r)
            vistos << produtos->model()->index(r, 1).data().toString();
        EXPECT_EQ(vistos, crescente ? QStringList({"2", "3", "1"}) : QStringList({"1", "3", "2"}))
            << (crescente ? "ascending" : "descending") << " after click " << clique + 1;
    }
    EXPECT_NE(ordens.value(0), ordens.value(1));
    // Fixes a known order before filtering, so the remaining rows can be checked by position.
    produtos->sortByColumn(diferenca, Qt::DescendingOrder);
    janela->activateWindow();
    QLineEdit* diferencaMinima = control<QLineEdit>(*janela, "EDDiferenca");
    diferencaMinima->setFocus();
    QApplication::processEvents();
    // Types "2,4" (comma decimal) key by key, checking focus before each key so every keystroke
    // reaches the filter. It keeps differences 10 and 2.5 and drops -2, whose size 2 is below 2.4.
    for (const QString& tecla : {QStringLiteral("2"), QStringLiteral(","), QStringLiteral("4")}) {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_EQ(foco, diferencaMinima);
        QTest::keyClick(foco, tecla.at(0).toLatin1());
    }

    const QAbstractItemModel* m = produtos->model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(m->index(1, 1).data().toString(), QStringLiteral("3"));
    // Product 3's current stock is NULL and must show as an empty cell, not 0.
    EXPECT_EQ(m->index(1, 3).data().toString(), QString()); // an empty stock stays empty
    // The summary counts all 3 changed products and also how many are shown after filtering.
    EXPECT_EQ(
        control<QLabel>(*janela, "LabelResumo")->text(),
        QStringLiteral("Coluna de estoque: EST1 (Estoque Médio).  Produtos que seriam alterados: 3 "
                       "(mostrando 2).  Linhas que não seriam aplicadas: 1.  Terminais "
                       "lidos: 1 de 1."));

    QTemporaryDir dir;
    const QString arquivo = dir.path() + QStringLiteral("/conferencia.csv");
    // Replaces the file chooser, so the export writes into the temporary directory without any
    // dialog.
    janela->escolherArquivo = [&](const QString&, const QString&) { return arquivo; };
    boxes.shown.clear();
    control<QPushButton>(*janela, "BTExportar")->click();
    EXPECT_EQ(boxes.shown,
              QStringList{QStringLiteral("message: Planilha gravada:\r%1\r2 produto(s), 1 "
                                         "linha(s) não aplicadas")
                              .arg(arquivo)});
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the rows the window shows are exported, so filtered-out product 2 is absent, and the
    // unapplied row follows. Fields are separated by semicolons, decimals use a comma, and codes
    // are written as quoted ="..." cells with doubled inner quotes.
    EXPECT_EQ(f.readAll(),
              "\xEF\xBB\xBF" +
                  QStringLiteral(
                      "Situação;Código de barras;Produto;Descrição;Estoque atual;Contado "
                      "(+);Contado (-);Estoque após;Diferença;Terminal;Motivo\r\n"
                      "Alterar;\"=\"\"7890000000017\"\"\";\"=\"\"1\"\"\";P1;100;10;0;110;10;T1;\r\n"
                      "Alterar;\"=\"\"7890000000031\"\"\";\"=\"\"3\"\"\";P3;;2,5;0;2,5;2,5;T1;\r\n"
                      "Não aplicar;\"=\"\"9999999999994\"\"\";;;;1;;;;T1;Código de barras não "
                      "cadastrado\r\n")
                      .toUtf8());
}

} // namespace
