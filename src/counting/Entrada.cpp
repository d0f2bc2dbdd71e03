/*
 * Reads the barcode field. The first character classifies the entry, VarrerEntrada splits it into
 * sign, quantity and code, and the last two functions pad short codes and pick the check that an
 * unknown code needs.
 */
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

EntradaLida VarrerEntrada(const QString& texto, const QLocale& locale) {
    EntradaLida lida;
    lida.sinal = SinalDaEntrada(texto);
    bool menos = false; // a minus met anywhere: the code was cut there
    QString resto = texto;
    const qsizetype n = resto.size();
    // Trace "3*789": at i=2 the star sets quantity 3 and code "789", and resto becomes "789"; i=3
    // reads its '9', and i=4 and i=5 lie past its end and are skipped.
    for (qsizetype i = 1; i <= n; ++i) {
        if (i > resto.size())
            continue;
        const QChar c = resto.at(i - 1);
        if (c != QLatin1Char('*') && c != QLatin1Char('-'))
            continue;
        if (c == QLatin1Char('*'))
            lida.quantidade = ParaQuantidade(resto.left(i - 1), locale);
        else
            menos = true;
        lida.codigo = resto.mid(i, 20);
        resto = lida.codigo;
    }
    // With no star, or a quantity of 0, the quantity becomes 1 (10000). For "789" the code is the
    // whole text; after a minus the cut text stays, so "-789" gives "789".
    if (lida.quantidade.decimilesimos == 0) {
        lida.quantidade.decimilesimos = 10000;
        if (!menos)
            lida.codigo = resto;
    }
    return lida;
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
