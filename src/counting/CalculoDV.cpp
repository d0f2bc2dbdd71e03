/*
 * Weights and sums the twelve leading characters of the 13-wide frame, rejecting any character
 * that is not a digit.
 */
#include "counting/CalculoDV.h"

#include "util/Conversao.h"
#include "util/cps.h"

QString DigitoVerificador(const QString& codigo) {
    const QString frame = ChaveTreze(codigo);
    int soma = 0;
    for (int pos = 1; pos <= 12; ++pos) {
        const QChar c = frame.at(pos - 1);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw ConversionError(
                QStringLiteral("'%1' is not a valid integer value").arg(c).toStdString());
        soma += (c.unicode() - '0') * (pos % 2 == 0 ? 3 : 1);
    }
    // A sum of 57 gives (10 - 7) % 10 = 3; the outer % 10 turns a result of 10 into 0.
    return QString::number((10 - soma % 10) % 10);
}
