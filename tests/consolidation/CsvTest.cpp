// The CSV a Brazilian spreadsheet opens: exact bytes of small known tables. Codes made of digits
// go as ="...", which Calc and Excel evaluate to the exact text on import (checked by hand:
// LibreOffice's CSV import with its defaults gives the text "0000000000123").
#include "ConsolidationFixture.h"

#include "consolidation/Csv.h"
#include "consolidation/StockPreview.h"
#include "support/Controls.h"
#include "ui/processing/ProcessingPage.h"

#include <QDir>
#include <QPushButton>

#include <csignal>
#include <sys/resource.h>

namespace {

// While it lives, writes that would make a file larger than `bytes` fail (EFBIG) instead of
// raising SIGXFSZ.
class LimiteDeArquivo {
public:
    // Only the soft limit is lowered. Ignoring SIGXFSZ makes an oversized write return EFBIG
    // instead of terminating the test process.
    explicit LimiteDeArquivo(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &antes_);
        sinal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = antes_;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    // Undoes the constructor in reverse order: the limit comes back first, and the old handler
    // after it.
    ~LimiteDeArquivo() {
        setrlimit(RLIMIT_FSIZE, &antes_);
        std::signal(SIGXFSZ, sinal_);
    }
    // Copying is deleted because each copy would restore the saved limit and handler again.
    LimiteDeArquivo(const LimiteDeArquivo&) = delete;
    LimiteDeArquivo& operator=(const LimiteDeArquivo&) = delete;

private:
    rlimit antes_{};
    void (*sinal_)(int) = SIG_DFL;
};

// Each rule shows in the expected bytes. A code made only of digits, even twenty of them, becomes
// "=""…""" in quotes. A field with a semicolon, quote or CRLF is quoted, with inner quotes doubled
// and the CRLF kept. 1.5 becomes 1,5. A text starting with =, @ or "-A1" gains a leading
// apostrophe, while "+", "-", "+1" and "-5 UN" stay as they are.
TEST(Csv, WritesBomSemicolonsDecimalCommasAndQuotes) {
    const std::vector<LinhaTabela> linhas = {
        {Celula::deTexto("0000078912345"), Celula::deTexto("AÇÚCAR; 1 kg"), Celula::deNumero("1.5"),
         Celula::deTexto("+")},
        {Celula::deTexto("7890000000017"), Celula::deTexto("CAIXA \"G\"\r\nNOVA"),
         Celula::deNumero("-12"), Celula::deTexto("-")},
        {Celula::deTexto(""), Celula::deTexto("=HIPERLINK(\"x\")"), Celula::deNumero(""),
         Celula::deTexto("-A1")},
        {Celula::deTexto("@SOMA"), Celula::deTexto("-5 UN"), Celula::deNumero("0.0625"),
         Celula::deTexto("+1")},
        {Celula::deTexto("12345678901234567890"), Celula::deTexto("0 1"), Celula::deNumero("0"),
         Celula::deTexto("7890000000017, 0000078912345")},
    };
    const QByteArray want =
        "\xEF\xBB\xBF"
        "C\xC3\xB3"
        "digo;Descri\xC3\xA7\xC3\xA3o;Qtde;Op\r\n"
        "\"=\"\"0000078912345\"\"\";\"A\xC3\x87\xC3\x9A"
        "CAR; 1 kg\";1,5;+\r\n"
        "\"=\"\"7890000000017\"\"\";\"CAIXA \"\"G\"\"\r\nNOVA\";-12;-\r\n"
        ";\"'=HIPERLINK(\"\"x\"\")\";;'-A1\r\n"
        "'@SOMA;-5 UN;0,0625;+1\r\n"
        "\"=\"\"12345678901234567890\"\"\";0 1;0;7890000000017, 0000078912345\r\n";
    // Compared as std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(GerarCsv({{"Código", "Descrição", "Qtde", "Op"}, linhas}).toStdString(),
              want.toStdString());
}

// Even with no rows, the BOM, the header and its CRLF are written.
TEST(Csv, EmptyTableIsTheHeaderAlone) {
    EXPECT_EQ(GerarCsv({{"A", "B"}, {}}), QByteArray("\xEF\xBB\xBF"
                                                     "A;B\r\n"));
}

class CsvDataSet : public Station {};

// A terminal's rows as the grid shows them: names from the statement, quantities as numbers
// whatever the station's decimal separator.
TEST_F(CsvDataSet, DataSetRowsKeepTheirColumnsAndNumbers) {
    // The same bytes are expected under pt_BR and under C, so the decimal comma does not depend on
    // the database locale.
    for (const QLocale& l : {QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale::c()}) {
        db.setLocale(l);
        const QString t = countDb({"78912345|+|1.5", "7890000000017|-|2"});
        // The test requires ApontarContagem to return false before it queries the rows.
        ASSERT_FALSE(db.ApontarContagem(t));
        db.TQProcessar.close();
        // The header takes the dataset's column names in upper case, so the alias appears as
        // VQTDE. The short code 78912345 still gets the ="" form.
        db.TQProcessar.setSql(QStringLiteral(
            "select codigobarra,op, (qtde) as vqtde, descricao from contagem order by nreg"));
        db.TQProcessar.open();
        EXPECT_EQ(GerarCsv(TabelaDe(db.TQProcessar)),
                  QByteArray("\xEF\xBB\xBF"
                             "CODIGOBARRA;OP;VQTDE;DESCRICAO\r\n"
                             "\"=\"\"78912345\"\"\";+;1,5;PRODUTO 78912345\r\n"
                             "\"=\"\"7890000000017\"\"\";-;2;PRODUTO 7890000000017\r\n"))
            << l.name().toStdString();
    }
}

// A second save replaces the first one whole. A path in a directory that does not exist throws
// std::runtime_error.
TEST(Csv, SavesTheWholeFileOrLeavesTheOldOne) {
    QTemporaryDir dir;
    const QString caminho = dir.path() + QStringLiteral("/a.csv");
    GravarArquivo(caminho, "um");
    GravarArquivo(caminho, "dois");
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("dois"));
    EXPECT_THROW(GravarArquivo(dir.path() + QStringLiteral("/nao/existe.csv"), "x"),
                 std::runtime_error);

    // A disk that fills up in mid-write (a file size limit, which holds for root too).
    {
        // A 4096-byte limit against a 64 KiB payload makes the write fail partway. The scope ends
        // before the checks, so the limit is lifted again first.
        LimiteDeArquivo limite(4096);
        EXPECT_THROW(GravarArquivo(caminho, QByteArray(64 * 1024, 't')), std::runtime_error);
    }
    // The file is reopened to read from the start after the failed save.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "dois");
    // Hidden files are listed too, so any leftover from the failed save would make this list
    // longer than "a.csv".
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.csv"});
}

} // namespace

namespace {

// "Exportar" saves the rows of the viewed terminal, as the grid shows them, where the user says.
TEST_F(CsvDataSet, ExportarSavesTheGridsRows) {
    // BTVisalizar fills the grid first, because export takes the rows the grid shows.
    backOffice(data::DatabaseKind::Drav);
    registerTerminal(QStringLiteral("T1"), countDb({"7890000000017|+|2.25"}));
    ProcessingPage page(ctx);
    page.TabSheet2Show();
    control<QPushButton>(page, "BTVisalizar")->click();
    QTemporaryDir dir;
    const QString arquivo = dir.path() + QStringLiteral("/grade.csv");
    QStringList perguntas;
    QString resposta;
    // Replaces the file dialog. An empty resposta acts as a cancel, and every click is recorded,
    // so two clicks give two questions.
    page.escolherArquivo = [&](const QString& titulo, const QString&) {
        perguntas << titulo;
        return resposta;
    };

    control<QPushButton>(page, "BTExportar")->click(); // cancelled
    EXPECT_FALSE(QFileInfo::exists(arquivo));
    resposta = arquivo;
    control<QPushButton>(page, "BTExportar")->click();

    EXPECT_EQ(perguntas.size(), 2);
    // The cancelled click shows no box. The saved one shows only the path and the row count,
    // separated by \r.
    EXPECT_EQ(
        boxes.shown,
        QStringList{QStringLiteral("message: Planilha gravada:\r%1\r1 linha(s)").arg(arquivo)});
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              QByteArray("\xEF\xBB\xBF"
                         "CODIGOBARRA;OP;VQTDE;DESCRICAO\r\n"
                         "\"=\"\"7890000000017\"\"\";+;2,25;PRODUTO 7890000000017\r\n"));
}

} // namespace

namespace {

// A small known preview as the spreadsheet gets it: the products the filter keeps, then every
// row that would not be applied with its reason.
TEST(CsvPrevia, ProductsThenRowsNotAppliedWithTheirReasons) {
    PreviaAlimentacao p;
    p.locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
    p.coluna = QStringLiteral("EST1");
    // The two barcodes share one field as "a, b", and since that is not all digits it takes no =""
    // form. The difference column is 110.5 − 100 = 10,5.
    p.produtos.push_back({{"7890000000017", "0000078912345"},
                          "1001",
                          "AÇÚCAR 1 KG",
                          100,
                          12.5,
                          2,
                          110.5,
                          {"T1", "T2"}});
    // With no current stock, the Estoque atual field is empty and the difference shown is 0,1.
    p.produtos.push_back(
        {{"7890000000024"}, "1002", "SAL; GROSSO", std::nullopt, 0.1, 0, 0.1, {"T1"}});
    // The quantity lands in Contado (+) or Contado (-) according to the op. For the unreachable
    // terminal, the path goes into the reason text.
    p.naoAplicadas.push_back(
        {LinhaNaoAplicada::Motivo::CodigoNaoCadastrado, "T1", "9999999999994", "+", "1,5", "", ""});
    p.naoAplicadas.push_back({LinhaNaoAplicada::Motivo::ProdutoNaoEncontrado, "T2", "7890000000055",
                              "-", "2", "999", ""});
    p.naoAplicadas.push_back(
        {LinhaNaoAplicada::Motivo::TerminalInacessivel, "T3", "", "", "", "", "C:\\T3.FDB"});
    const QByteArray cabecalho = "\xEF\xBB\xBF"
                                 "Situa\xC3\xA7\xC3\xA3o;C\xC3\xB3"
                                 "digo de barras;Produto;Descri\xC3\xA7\xC3\xA3o;Estoque atual;"
                                 "Contado (+);Contado (-);Estoque ap\xC3\xB3s;Diferen\xC3\xA7"
                                 "a;Terminal;Motivo\r\n";
    const QByteArray produto1 =
        "Alterar;7890000000017, 0000078912345;\"=\"\"1001\"\"\";A\xC3\x87\xC3\x9A"
        "CAR 1 KG;100;12,5;2;110,5;10,5;T1, T2;\r\n";
    const QByteArray produto2 = "Alterar;\"=\"\"7890000000024\"\"\";\"=\"\"1002\"\"\";\"SAL; "
                                "GROSSO\";;0,1;0;0,1;0,1;T1;\r\n";
    const QByteArray naoAplicadas =
        "N\xC3\xA3o aplicar;\"=\"\"9999999999994\"\"\";;;;1,5;;;;T1;C\xC3\xB3"
        "digo de barras n\xC3\xA3o cadastrado\r\n"
        "N\xC3\xA3o aplicar;\"=\"\"7890000000055\"\"\";\"=\"\"999\"\"\";;;;2;;;T2;Produto "
        "n\xC3\xA3o encontrado\r\n"
        "N\xC3\xA3o aplicar;;;;;;;;;T3;Terminal inacess\xC3\xADvel: a alimenta\xC3\xA7\xC3\xA3o "
        "para aqui: C:\\T3.FDB\r\n";

    EXPECT_EQ(GerarCsv(TabelaDaPrevia(p)).toStdString(),
              (cabecalho + produto1 + produto2 + naoAplicadas).toStdString());
    // The 1.0 argument drops the second product, whose figures are all 0.1, and keeps the first.
    // The rows not applied stay either way.
    EXPECT_EQ(GerarCsv(TabelaDaPrevia(p, 1.0)).toStdString(),
              (cabecalho + produto1 + naoAplicadas).toStdString());
}

} // namespace
