/*
 * Turns a Tabela into CSV bytes and writes bytes to disk. GerarCsv puts the header first, as text
 * cells, then every row. Each cell goes through campo, which picks a form by kind: a number, text
 * of digits alone, or other text guarded by semFormula. The fields are joined by ";", each line
 * ends in CR LF, and the UTF-8 byte-order mark goes in front of the whole text. GravarArquivo
 * writes through QSaveFile, so the target is replaced only by a complete write.
 */
#include "consolidation/Csv.h"

#include <QSaveFile>
#include <algorithm>
#include <stdexcept>

namespace {

const QString kSeparador = QStringLiteral(";");
const QString kFimDeLinha = QStringLiteral("\r\n");

// Text a spreadsheet would take for a formula ("=...", "@...", "+A1", "-B2") keeps a leading
// apostrophe, so a description from another system cannot run anything when the file opens. A
// lone "+" or "-" (the count's operation) and signed numbers stay as they are.
QString semFormula(const QString& t) {
    if (t.isEmpty())
        return t;
    const QChar c = t.front();
    // Examples: "=SOMA(A1)" and "-x" become "'=SOMA(A1)" and "'-x"; "-5" stays, because its second
    // character is a digit; "+" alone stays, because its size is 1.
    const bool formula =
        c == QLatin1Char('=') || c == QLatin1Char('@') ||
        ((c == QLatin1Char('+') || c == QLatin1Char('-')) && t.size() > 1 && !t.at(1).isDigit());
    return formula ? QLatin1Char('\'') + t : t;
}

// Only ASCII 0-9 count, and empty text is false, so an empty cell falls through to semFormula and
// comes back empty.
bool soDigitos(const QString& t) {
    return !t.isEmpty() &&
           std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString campo(const Celula& c) {
    // Example: the number "12.5" becomes "12,5". The digits "00123" become ="00123"; that holds
    // quotes, so the step below doubles them and wraps the field, writing "=""00123""", which the
    // spreadsheet reads back as the formula.
    QString t = c.numero             ? QString(c.texto).replace(QLatin1Char('.'), QLatin1Char(','))
                : soDigitos(c.texto) ? QStringLiteral("=\"%1\"").arg(c.texto)
                                     : semFormula(c.texto);
    // A field gets its quotes only when it holds a separator, a quote or a line break. The
    // apostrophe from semFormula does not, on its own, make a field quoted.
    if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) ||
        t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r'))) {
        t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        t = QLatin1Char('"') + t + QLatin1Char('"');
    }
    return t;
}

} // namespace

QByteArray GerarCsv(const Tabela& tabela) {
    QString texto;
    // The header names go through the same campo as the data, as text cells: a name of digits
    // alone is written as a formula too.
    LinhaTabela titulos;
    for (const QString& t : tabela.cabecalho)
        titulos.push_back(Celula::deTexto(t));
    auto escrever = [&](const LinhaTabela& linha) {
        // Each row writes as many fields as it holds; a short row is not padded to the header's
        // width.
        for (size_t i = 0; i < linha.size(); ++i) {
            if (i > 0)
                texto += kSeparador;
            texto += campo(linha[i]);
        }
        texto += kFimDeLinha;
    };
    escrever(titulos);
    for (const LinhaTabela& l : tabela.linhas)
        escrever(l);
    return QByteArray("\xEF\xBB\xBF") + texto.toUtf8();
}

void GravarArquivo(const QString& caminho, const QByteArray& bytes) {
    QSaveFile f(caminho);
    // A short write counts as a failure. Without commit, QSaveFile discards its temporary file, so
    // the existing file stays. The message breaks its lines with "\r".
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo\r%1\r\r%2")
                                     .arg(caminho, f.errorString())
                                     .toStdString());
}
