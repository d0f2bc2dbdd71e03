#include "consolidation/Csv.h"

#include "data/DataSet.h"

#include <QLocale>
#include <QSaveFile>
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
    const bool formula =
        c == QLatin1Char('=') || c == QLatin1Char('@') ||
        ((c == QLatin1Char('+') || c == QLatin1Char('-')) && t.size() > 1 && !t.at(1).isDigit());
    return formula ? QLatin1Char('\'') + t : t;
}

QString campo(const CelulaCsv& c) {
    QString t = c.numero ? QString(c.texto).replace(QLatin1Char('.'), QLatin1Char(','))
                         : semFormula(c.texto);
    if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) ||
        t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r'))) {
        t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        t = QLatin1Char('"') + t + QLatin1Char('"');
    }
    return t;
}

} // namespace

QByteArray GerarCsv(const QStringList& cabecalho, const std::vector<LinhaCsv>& linhas) {
    QString texto;
    LinhaCsv titulos;
    for (const QString& t : cabecalho)
        titulos.push_back(CelulaCsv::deTexto(t));
    auto escrever = [&](const LinhaCsv& linha) {
        for (size_t i = 0; i < linha.size(); ++i) {
            if (i > 0)
                texto += kSeparador;
            texto += campo(linha[i]);
        }
        texto += kFimDeLinha;
    };
    escrever(titulos);
    for (const LinhaCsv& l : linhas)
        escrever(l);
    return QByteArray("\xEF\xBB\xBF") + texto.toUtf8();
}

QByteArray GerarCsv(data::DataSet& ds) {
    ds.fetchAll();
    const QStringList nomes = ds.fieldNames();
    // Numbers come rendered with the station's decimal separator and no grouping.
    const QString ponto = QLocale().decimalPoint();
    std::vector<LinhaCsv> linhas;
    linhas.reserve(size_t(ds.fetchedCount()));
    for (int r = 0; r < ds.fetchedCount(); ++r) {
        LinhaCsv linha;
        for (int c = 0; c < nomes.size(); ++c) {
            const fb::Cell& cel = ds.cell(r, c);
            const int tipo = cel.native.typeId();
            if (!cel.isNull && (tipo == QMetaType::LongLong || tipo == QMetaType::Double))
                linha.push_back(
                    CelulaCsv::deNumero(QString(cel.text).replace(ponto, QStringLiteral("."))));
            else
                linha.push_back(CelulaCsv::deTexto(cel.isNull ? QString() : cel.text));
        }
        linhas.push_back(std::move(linha));
    }
    return GerarCsv(nomes, linhas);
}

void GravarArquivo(const QString& caminho, const QByteArray& bytes) {
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo\r%1\r\r%2")
                                     .arg(caminho, f.errorString())
                                     .toStdString());
}
