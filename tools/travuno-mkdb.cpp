// Creates the station's databases: a terminal's count database, or a DRAV- or ZQ-kind back
// office (optionally with demo data); also writes the alarm sound, or prepares the whole demo.
#include "data/DatabaseCreator.h"
#include "data/DemoSetup.h"
#include "platform/Alarm.h"
#include "platform/EmbeddedEngine.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

namespace {

// Prints the help text to stderr and returns exit code 2, which keeps bad arguments apart from
// failed work (1) and success (0).
int usage() {
    std::fprintf(stderr, "usage: travuno-mkdb count|drav|zq <database name> [--demo]\n"
                         "       travuno-mkdb alarm <wav file>\n"
                         "       travuno-mkdb demo\n"
                         "Database names are Firebird names: host[/port]:path or a bare path.\n"
                         "User and password come from Conf.ini (Usuario_Banco, Senha_Banco) or\n"
                         "the environment variables TRAVUNO_DB_USER / TRAVUNO_DB_PASSWORD.\n"
                         "\"demo\" makes what is missing of the demo under drive C\n"
                         "(TRAVUNO_DRIVE_C): Travuno\\Conf.ini, a DRAV back office with a demo\n"
                         "store, a count database and the alarm sound; existing files stay.\n");
    return 2;
}

// Each environment variable, when set, overrides the matching Conf.ini value; when it is unset,
// the Conf.ini value is used.
fb::ConnectParams loginParams() {
    fb::ConnectParams params;
    params.user = qEnvironmentVariable("TRAVUNO_DB_USER", DatabaseUser());
    params.password = qEnvironmentVariable("TRAVUNO_DB_PASSWORD", DatabasePassword());
    return params;
}

} // namespace

int main(int argc, char** argv) {
    UseOwnEngineLockFolder();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The demo branch runs only when "demo" is the sole argument; "demo --demo" reaches the size
    // check and then usage.
    if (args == QStringList{QStringLiteral("demo")}) {
        try {
            // Prints one "created" line for each name that prepareDemo returns.
            for (const QString& made : data::prepareDemo(loginParams()))
                std::printf("created %s\n", qPrintable(made));
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "travuno-mkdb: %s\n", e.what());
            return 1;
        }
    }
    if (args.size() < 2)
        return usage();
    const QString what = args[0];
    const QString target = args[1];
    // The flag is looked for among all arguments, so any other extra arguments are ignored.
    const bool demo = args.contains(QStringLiteral("--demo"));
    try {
        // The alarm branch ignores --demo and exits 1 when WriteBeepWav reports failure.
        if (what == QLatin1String("alarm"))
            return WriteBeepWav(target) ? 0 : 1;
        // Left unassigned only on the path that returns through usage.
        data::DatabaseKind kind;
        if (what == QLatin1String("count"))
            kind = data::DatabaseKind::Count;
        else if (what == QLatin1String("drav"))
            kind = data::DatabaseKind::Drav;
        else if (what == QLatin1String("zq"))
            kind = data::DatabaseKind::Zq;
        else
            return usage();
        // Any failure is reported as a std::exception, caught below as exit code 1.
        data::createDatabase(target, kind, demo, loginParams());
        std::printf("created %s\n", qPrintable(target));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "travuno-mkdb: %s\n", e.what());
        return 1;
    }
}
