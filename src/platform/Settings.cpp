/*
 * Answers the station's settings by reading the DADOS section of the drive-mapped configuration
 * file anew on each call, with fixed defaults where a value is blank or out of range.
 */
#include "Settings.h"

#include "DriveMap.h"
#include "Profile.h"
#include "util/Conversao.h"

#include <QFileInfo>

namespace {

// A missing key and a blank value both give `fallback`.
QString valueOr(const char* key, const char* fallback) {
    const QString value = ConfigValue(QLatin1String(key));
    return value.isEmpty() ? QLatin1String(fallback) : value;
}

} // namespace

QString ConfigFilePath() {
    // Without TRAVUNO_DRIVE_C this is Travuno/Conf.ini under ~/.local/share/travuno/drive_c,
    // existing folders matched ignoring case.
    return mapWindowsPath(QLatin1String(ConfigFileName));
}

QString ConfigValue(const QString& key) {
    return ReadProfileString(ConfigFilePath(), QLatin1String(ConfigSection), key, QString());
}

QString MissingConfigNotice() {
    const QString path = ConfigFilePath();
    if (QFileInfo::exists(path))
        return QString();
    return QStringLiteral("\r\rArquivo de configuração não encontrado: %1\r(neste computador: %2)\r"
                          "Crie-o com a seção [DADOS] e a chave Caminho_Dados apontando para o "
                          "banco da retaguarda, ou execute \"travuno-mkdb demo\" para preparar a "
                          "demonstração.")
        .arg(QLatin1String(ConfigFileName), path);
}

QString BackupFolder() {
    return ConfigValue(QStringLiteral("Pasta_Backup"));
}

int BackOfficeCallLimitMs() {
    double seconds = 0;
    try {
        // A ConversionError leaves seconds at 0, which the check below turns into 2000; more than
        // an hour also gives 2000.
        seconds = ParaDecimalEscrito(ConfigValue(QStringLiteral("Tempo_Limite_Retaguarda")));
    } catch (const ConversionError&) {
    }
    // A value that is not a positive number of seconds keeps the default rather than taking
    // the limit away.
    if (seconds <= 0 || seconds > 3600)
        return 2000;
    // 0.5 gives 500; 0.05 gives 50, raised to the 100 ms floor.
    return qMax(100, int(seconds * 1000));
}

bool OfflineCounting() {
    // Only "0" after trimming turns it off; "00" keeps it on.
    return ConfigValue(QStringLiteral("Contagem_Offline")).trimmed() != QLatin1String("0");
}

QString DatabaseUser() {
    return valueOr("Usuario_Banco", "SYSDBA");
}

QString DatabasePassword() {
    return valueOr("Senha_Banco", "bovinetra");
}

QString MasterPassword() {
    return valueOr("Senha_Mestre", "korb6214");
}
