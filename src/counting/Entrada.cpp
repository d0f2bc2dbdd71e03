#include "counting/Entrada.h"

#include "util/Conversao.h"
#include "util/cps.h"

TipoEntrada ClassificarEntrada(const QString& texto) {
    if (texto.isEmpty())
        return TipoEntrada::Vazia;
    const QChar c = texto.at(0);
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
        return TipoEntrada::Codigo;
    return TipoEntrada::Nome;
}

QString SinalDaEntrada(const QString& texto) {
    return texto.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QStringLiteral("+");
}

Quantidade VarrerEntrada(const QString& texto, QString& vSinal, QString& vCodigoBarra,
                         const QLocale& locale) {
    QString resto = texto;
    Quantidade quantidade;
    const qsizetype n = resto.size();
    for (qsizetype i = 1; i <= n; ++i) {
        if (i > resto.size())
            continue;
        const QChar c = resto.at(i - 1);
        if (c != QLatin1Char('*') && c != QLatin1Char('-'))
            continue;
        if (c == QLatin1Char('*'))
            quantidade = ParaQuantidade(resto.left(i - 1), locale);
        else
            vSinal = QStringLiteral("-");
        vCodigoBarra = resto.mid(i, 20);
        resto = vCodigoBarra;
    }
    if (quantidade.decimilesimos == 0) {
        quantidade.decimilesimos = 10000;
        if (vSinal != QLatin1String("-"))
            vCodigoBarra = resto;
    }
    return quantidade;
}

QString NormalizarCodigo(const QString& codigo) {
    if (codigo.size() > 8)
        return codigo;
    return ChaveTreze(codigo);
}

Verificacao VerificacaoExigida(const QString& codigo) {
    if (codigo.size() > 14)
        return Verificacao::Errado;
    if (codigo.size() >= 8 && !codigo.startsWith(QLatin1String("00")))
        return Verificacao::Digito;
    return Verificacao::Nenhuma;
}
