// The reading of the barcode field alone: kind of entry, sign, quantity and code, no database.
#include "counting/Entrada.h"
#include "util/Conversao.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// One table row: the fields after kind default to empty, so entries that are not codes only give
// text and kind.
struct ScanCase {
    const char* text;
    TipoEntrada kind;
    const char* sign = "";     // EDOp
    const char* quantity = ""; // EDQtde, in a comma locale; "!" when the scan must fail
    const char* code = "";     // the code after normalisation; "!" when that must fail
};

// Traced from the expectations: "0*..." reads quantity 0 as "1". "123" is padded with zeros to 13
// characters. "789-123" keeps only "123", while "5*-789" keeps the '-' inside the code.
const ScanCase kCases[] = {
    {"", TipoEntrada::Vazia},
    {"ARROZ", TipoEntrada::Nome},
    {"+7890123456784", TipoEntrada::Nome},
    {"7890123456784", TipoEntrada::Codigo, "+", "1", "7890123456784"},
    {"-3*7890123456784", TipoEntrada::Codigo, "-", "3", "7890123456784"},
    {"2,5*7890123456784", TipoEntrada::Codigo, "+", "2,5", "7890123456784"},
    {"0*7890123456784", TipoEntrada::Codigo, "+", "1", "7890123456784"},
    {"123", TipoEntrada::Codigo, "+", "1", "0000000000123"},
    {"12345670", TipoEntrada::Codigo, "+", "1", "0000012345670"},
    {"-78912342", TipoEntrada::Codigo, "-", "1", "0000078912342"},
    {"789-123", TipoEntrada::Codigo, "+", "1", "0000000000123"},
    {"5*-789", TipoEntrada::Codigo, "+", "5", "000000000-789"},
    {"-*789", TipoEntrada::Codigo, "-", "1", "!"},
    {"1A*789", TipoEntrada::Codigo, "+", "!"},
    {"1e305*7891000100103", TipoEntrada::Codigo, "+", "!"},
};

} // namespace

TEST(EntryScan, Table) {
    const QLocale comma(QLocale::Portuguese, QLocale::Brazil);
    for (const ScanCase& c : kCases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        // ASSERT here returns from the whole test, so a wrong kind stops every later case.
        ASSERT_EQ(ClassificarEntrada(text), c.kind);
        // Only Codigo entries have a sign, a quantity and a code, so other kinds stop after
        // classification.
        if (c.kind != TipoEntrada::Codigo)
            continue;
        EXPECT_EQ(SinalDaEntrada(text), QLatin1String(c.sign));
        // A "!" quantity means VarrerEntrada itself must throw, as with "1A*789" or "1e305*...",
        // so nothing else about that case is checked.
        if (QLatin1String(c.quantity) == QLatin1String("!")) {
            EXPECT_THROW(VarrerEntrada(text, comma), ConversionError);
            continue;
        }
        const EntradaLida lida = VarrerEntrada(text, comma);
        EXPECT_EQ(lida.sinal, QLatin1String(c.sign));
        // The quantity is compared as text in the comma locale, so 2.5 must read back as "2,5".
        EXPECT_EQ(TextoQuantidade(lida.quantidade, comma), QLatin1String(c.quantity));
        // A "!" code means the scan succeeds but normalising the code throws, as with "-*789".
        if (QLatin1String(c.code) == QLatin1String("!"))
            EXPECT_THROW(NormalizarCodigo(lida.codigo), ConversionError);
        else
            EXPECT_EQ(NormalizarCodigo(lida.codigo), QLatin1String(c.code));
    }
}
