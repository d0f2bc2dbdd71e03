/*
 * Writes and deletes the list of unregistered barcodes at its Windows path, mapped for the running
 * platform. Every failure to open, write, flush or remove the file ends in falha, which throws
 * with the action, the file name and Qt's error text.
 */
#include "consolidation/UnregisteredFile.h"

#include "platform/DriveMap.h"

#include <QFile>
#include <stdexcept>

namespace {

[[noreturn]] void falha(const QString& acao, const QFile& f) {
    throw std::runtime_error(QStringLiteral("Não foi possível %1 %2: %3")
                                 .arg(acao, QLatin1String(ArquivoVerifCod), f.errorString())
                                 .toStdString());
}

} // namespace

void GerarArquivoTXT(const QString& linha) {
    QFile f(mapWindowsPath(QLatin1String(ArquivoVerifCod)));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        falha(QStringLiteral("gravar"), f);
    // Characters outside Latin-1 are written as '?'.
    const QByteArray bytes = linha.toLatin1() + "\r\n";
    if (f.write(bytes) != bytes.size() || !f.flush())
        falha(QStringLiteral("gravar"), f);
}

void ApagarArquivoTXT() {
    QFile f(mapWindowsPath(QLatin1String(ArquivoVerifCod)));
    if (f.exists() && !f.remove())
        falha(QStringLiteral("apagar"), f);
}
