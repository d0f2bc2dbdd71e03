/*
 * Builds the operator's text for an unreachable database, naming it by the connection's object
 * name and ending with a blank line and the server's message.
 */
#include "station/SemConexao.h"

#include "data/ConnectionLost.h"

QString TextoSemConexao(const data::ConnectionLost& e, const QString& conselho) {
    const QString qual =
        e.objectName() == QLatin1String("DB_DAT")
            ? QStringLiteral("Não foi possível acessar o banco da retaguarda!")
            : QStringLiteral("Não foi possível acessar o banco de contagem do terminal!");
    // Lines are separated by carriage returns.
    QString texto = qual + QLatin1Char('\r') + e.databaseName() + QLatin1Char('\r');
    if (!conselho.isEmpty())
        texto += conselho + QLatin1Char('\r');
    return texto + QLatin1Char('\r') + e.message();
}
