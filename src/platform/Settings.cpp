#include "Settings.h"

#include "DriveMap.h"
#include "Profile.h"

namespace {

QString valueOr(const char* key, const char* fallback) {
    const QString value = ConfigValue(QLatin1String(key));
    return value.isEmpty() ? QLatin1String(fallback) : value;
}

} // namespace

QString ConfigValue(const QString& key) {
    return ReadProfileString(mapWindowsPath(QLatin1String(ConfigFileName)),
                             QLatin1String(ConfigSection), key, QString());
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
