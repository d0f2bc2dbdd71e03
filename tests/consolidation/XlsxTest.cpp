// The .xlsx export as a reader that shares no code with the writer (openpyxl) sees it: each
// cell's type and value, the number formats, the bold frozen header with its filter, the widths.
#include "ConsolidationFixture.h"

#include "consolidation/Csv.h"
#include "consolidation/Xlsx.h"
#include "support/Controls.h"
#include "ui/EscolherPlanilha.h"
#include "ui/processing/ProcessingPage.h"

#include <QFileDialog>
#include <QProcess>
#include <QPushButton>

namespace {

// What openpyxl reads from `arquivo` (tests/consolidation/read_xlsx.py prints it).
QString lerXlsx(const QString& arquivo) {
    QProcess p;
    // The reader runs as a separate python3 process with a 60 s limit; a failure comes back as
    // text, so the comparison shows why.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(TRAVUNO_SOURCE_DIR "/tests/consolidation/read_xlsx.py"), arquivo});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("reader failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString gravarELer(const Tabela& t) {
    // The temporary folder, and the workbook in it, are removed when this returns, after they have
    // been read.
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("t.xlsx"));
    GravarArquivo(arquivo, GerarXlsx(t));
    return lerXlsx(arquivo);
}

TEST(Xlsx, CodesStayTextAndQuantitiesNumbers) {
    const auto texto = &Celula::deTexto;
    const auto numero = &Celula::deNumero;
    // Codes are stored as text, so leading zeros and twenty digits survive, and "=SOMA(A1)" stays
    // a string instead of a formula.
    const Tabela t{{"Código de barras", "Produto", "Descrição", "Qtde", "Estoque", "Terminal"},
                   {
                       {texto("0000000000123"), texto("1001"), texto("AÇÚCAR; 1 kg"), numero("2.5"),
                        numero("1234567"), texto("T1")},
                       {texto("7891000100103"), texto("0042"), texto("=SOMA(A1)"), numero("-1"),
                        numero("-0.0625"), texto("1")},
                       {texto("12345678901234567890"), texto(""), texto(""), numero(""),
                        numero("x"), texto("")},
                   }};
    // Each number column has its own format (Qtde one decimal, Estoque four), "*" marks a bold
    // header cell, an empty number leaves the cell empty, and "x" becomes a string; the filter
    // covers the header plus the 3 rows.
    EXPECT_EQ(gravarELer(t).toStdString(),
              "s:'Código de barras'* | s:'Produto'* | s:'Descrição'* | s:'Qtde'* | "
              "s:'Estoque'* | s:'Terminal'*\n"
              "s:'0000000000123' | s:'1001' | s:'AÇÚCAR; 1 kg' | n:2.5[#,##0.0] | "
              "n:1234567[#,##0.0000] | s:'T1'\n"
              "s:'7891000100103' | s:'0042' | s:'=SOMA(A1)' | n:-1[#,##0.0] | "
              "n:-0.0625[#,##0.0000] | s:'1'\n"
              "s:'12345678901234567890' | - | - | - | s:'x' | -\n"
              "freeze=A2 filter=A1:F4\n"
              "widths=A:23 B:10 C:15 D:7 E:12 F:11\n");
}

TEST(Xlsx, EmptyTableIsTheHeaderAlone) {
    // With no rows the filter covers only the header and each column still gets a width of 4.
    EXPECT_EQ(gravarELer({{"A", "B"}, {}}).toStdString(),
              "s:'A'* | s:'B'*\nfreeze=A2 filter=A1:B1\nwidths=A:4 B:4\n");
}

class XlsxExport : public Station {};

// Both "Exportar" buttons write what the chosen name says: a workbook, or CSV for ".csv".
TEST_F(XlsxExport, GridRowsGoToTheChosenKindOfFile) {
    backOffice(data::DatabaseKind::Drav);
    registerTerminal(QStringLiteral("T1"), countDb({"0000000000123|+|2.25", "7891000100103|-|3"}));
    ProcessingPage page(ctx);
    page.TabSheet2Show();
    control<QPushButton>(page, "BTVisalizar")->click();
    QTemporaryDir dir;
    QString resposta;
    // The file dialog is replaced by a lambda that returns resposta, so each click writes to the
    // name chosen by the loop.
    page.escolherArquivo = [&](const QString&, const QString&) { return resposta; };
    // "GRADE.CSV" must still give CSV, so the suffix is matched in upper case too.
    for (const QString& nome : {QStringLiteral("grade.xlsx"), QStringLiteral("GRADE.CSV")}) {
        resposta = dir.filePath(nome);
        control<QPushButton>(page, "BTExportar")->click();
    }
    EXPECT_EQ(lerXlsx(dir.filePath(QStringLiteral("grade.xlsx"))).toStdString(),
              "s:'CODIGOBARRA'* | s:'OP'* | s:'VQTDE'* | s:'DESCRICAO'*\n"
              "s:'0000000000123' | s:'+' | n:2.25[#,##0.00] | s:'PRODUTO 0000000000123'\n"
              "s:'7891000100103' | s:'-' | n:3[#,##0.00] | s:'PRODUTO 7891000100103'\n"
              "freeze=A2 filter=A1:D3\n"
              "widths=A:16 B:5 C:8 D:24\n");
    QFile csv(dir.filePath(QStringLiteral("GRADE.CSV")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The CSV starts with a UTF-8 byte-order mark and uses ';' and CR LF; the code is written as
    // ="..." and 2.25 as "2,25".
    EXPECT_TRUE(csv.readAll().startsWith("\xEF\xBB\xBF"
                                         "CODIGOBARRA;OP;VQTDE;DESCRICAO\r\n"
                                         "\"=\"\"0000000000123\"\"\";+;2,25;"));
}

// The save dialog offers the workbook first; the suffix added to a bare name follows the type.
TEST(DialogoPlanilha, OffersXlsxFirstThenCsv) {
    std::unique_ptr<QFileDialog> d(DialogoPlanilha(nullptr, QStringLiteral("Exportar"),
                                                   QStringLiteral("/tmp/Travuno_x.xlsx")));
    EXPECT_EQ(d->nameFilters(), (QStringList{QStringLiteral("Pasta de trabalho do Excel (*.xlsx)"),
                                             QStringLiteral("Planilha CSV (*.csv)")}));
    EXPECT_EQ(d->selectedNameFilter(), d->nameFilters().at(0));
    EXPECT_EQ(d->defaultSuffix(), QStringLiteral("xlsx"));
    d->selectNameFilter(d->nameFilters().at(1));
    // The test emits filterSelected itself, since the dialog changes its default suffix on that
    // signal and selectNameFilter alone does not emit it.
    emit d->filterSelected(d->nameFilters().at(1));
    EXPECT_EQ(d->defaultSuffix(), QStringLiteral("csv"));
}

} // namespace
