// The CSV a Brazilian spreadsheet opens: exact bytes of small known tables.
#include "ConsolidationFixture.h"

#include "consolidation/Csv.h"

namespace {

TEST(Csv, WritesBomSemicolonsDecimalCommasAndQuotes) {
    const std::vector<LinhaCsv> linhas = {
        {CelulaCsv::deTexto("0000078912345"), CelulaCsv::deTexto("AÇÚCAR; 1 kg"),
         CelulaCsv::deNumero("1.5"), CelulaCsv::deTexto("+")},
        {CelulaCsv::deTexto("7890000000017"), CelulaCsv::deTexto("CAIXA \"G\"\r\nNOVA"),
         CelulaCsv::deNumero("-12"), CelulaCsv::deTexto("-")},
        {CelulaCsv::deTexto(""), CelulaCsv::deTexto("=HIPERLINK(\"x\")"), CelulaCsv::deNumero(""),
         CelulaCsv::deTexto("-A1")},
        {CelulaCsv::deTexto("@SOMA"), CelulaCsv::deTexto("-5 UN"), CelulaCsv::deNumero("0.0625"),
         CelulaCsv::deTexto("+1")},
    };
    const QByteArray want = "\xEF\xBB\xBF"
                            "C\xC3\xB3"
                            "digo;Descri\xC3\xA7\xC3\xA3o;Qtde;Op\r\n"
                            "0000078912345;\"A\xC3\x87\xC3\x9A"
                            "CAR; 1 kg\";1,5;+\r\n"
                            "7890000000017;\"CAIXA \"\"G\"\"\r\nNOVA\";-12;-\r\n"
                            ";\"'=HIPERLINK(\"\"x\"\")\";;'-A1\r\n"
                            "'@SOMA;-5 UN;0,0625;+1\r\n";
    EXPECT_EQ(GerarCsv({"Código", "Descrição", "Qtde", "Op"}, linhas).toStdString(),
              want.toStdString());
}

TEST(Csv, EmptyTableIsTheHeaderAlone) {
    EXPECT_EQ(GerarCsv({"A", "B"}, {}), QByteArray("\xEF\xBB\xBF"
                                                   "A;B\r\n"));
}

class CsvDataSet : public Station {};

// A terminal's rows as the grid shows them: names from the statement, quantities as numbers
// whatever the station's decimal separator.
TEST_F(CsvDataSet, DataSetRowsKeepTheirColumnsAndNumbers) {
    for (const QLocale& l : {QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale::c()}) {
        QLocale::setDefault(l);
        const QString t = countDb({"78912345|+|1.5", "7890000000017|-|2"});
        ASSERT_FALSE(db.ApontarContagem(t));
        db.TQProcessar.close();
        db.TQProcessar.setSql(QStringLiteral(
            "select codigobarra,op, (qtde) as vqtde, descricao from contagem order by nreg"));
        db.TQProcessar.open();
        EXPECT_EQ(GerarCsv(db.TQProcessar),
                  QByteArray("\xEF\xBB\xBF"
                             "CODIGOBARRA;OP;VQTDE;DESCRICAO\r\n"
                             "78912345;+;1,5;PRODUTO 78912345\r\n"
                             "7890000000017;-;2;PRODUTO 7890000000017\r\n"))
            << l.name().toStdString();
    }
}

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
}

} // namespace
