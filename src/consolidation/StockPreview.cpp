#include "consolidation/StockPreview.h"

#include "consolidation/Csv.h"

#include <QLocale>

QString TextoMotivo(LinhaNaoAplicada::Motivo m) {
    switch (m) {
    case LinhaNaoAplicada::Motivo::CodigoNaoCadastrado:
        return QStringLiteral("Código de barras não cadastrado");
    case LinhaNaoAplicada::Motivo::ProdutoNaoEncontrado:
        return QStringLiteral("Produto não encontrado");
    case LinhaNaoAplicada::Motivo::TerminalInacessivel:
        return QStringLiteral("Terminal inacessível: a alimentação para aqui");
    case LinhaNaoAplicada::Motivo::TerminalNaoAlcancado:
        return QStringLiteral("Terminal não alcançado (depois de um inacessível)");
    case LinhaNaoAplicada::Motivo::Falha:
        return QStringLiteral("Erro na linha");
    }
    return QString();
}

// Fifteen significant digits, as the station shows every floating-point value it reads: a sum
// such as 100 + 0.1 + 0.2 reads 100,3 here as it does in the grids.
QString TextoQuantidade(double v) {
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', 15);
}

QString TextoQuantidadeCsv(double v) {
    return QString::number(v, 'g', 15);
}

QByteArray CsvDaPrevia(const PreviaAlimentacao& p, std::optional<double> minimo) {
    const QStringList cabecalho = {
        QStringLiteral("Situação"),      QStringLiteral("Código de barras"),
        QStringLiteral("Produto"),       QStringLiteral("Descrição"),
        QStringLiteral("Estoque atual"), QStringLiteral("Contado (+)"),
        QStringLiteral("Contado (-)"),   QStringLiteral("Estoque após"),
        QStringLiteral("Diferença"),     QStringLiteral("Terminal"),
        QStringLiteral("Motivo"),
    };
    const auto texto = &CelulaCsv::deTexto;
    const auto numero = [](double v) { return CelulaCsv::deNumero(TextoQuantidadeCsv(v)); };
    std::vector<LinhaCsv> linhas;
    auto produto = [&](const ProdutoPrevisto& x) {
        if (!DiferencaMaior(x, minimo))
            return;
        linhas.push_back(
            {texto(QStringLiteral("Alterar")), texto(x.codigos.join(QStringLiteral(", "))),
             texto(x.produto), texto(x.descricao),
             x.estoqueAtual ? numero(*x.estoqueAtual) : texto(QString()), numero(x.mais),
             numero(x.menos), numero(x.estoqueApos), numero(x.diferenca()),
             texto(x.terminais.join(QStringLiteral(", "))), texto(QString())});
    };
    for (const ProdutoPrevisto& x : p.produtos)
        produto(x);
    for (const LinhaNaoAplicada& n : p.naoAplicadas) {
        const bool mais = n.op.trimmed() == QLatin1String("+");
        const bool menos = n.op.trimmed() == QLatin1String("-");
        const CelulaCsv qtde =
            CelulaCsv::deNumero(QString(n.qtde).replace(QLatin1Char(','), QLatin1Char('.')));
        QString motivo = TextoMotivo(n.motivo);
        if (!n.detalhe.isEmpty())
            motivo += QStringLiteral(": ") + n.detalhe;
        linhas.push_back({texto(QStringLiteral("Não aplicar")), texto(n.codigo), texto(n.produto),
                          texto(QString()), texto(QString()), mais ? qtde : texto(QString()),
                          menos ? qtde : texto(QString()), texto(QString()), texto(QString()),
                          texto(n.terminal), texto(motivo)});
    }
    return GerarCsv(cabecalho, linhas);
}
