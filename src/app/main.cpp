#include "app/CommandLine.h"
#include "app/UTRAVUNO.h"
#include "platform/EmbeddedEngine.h"
#include "platform/VersionBlock.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (const std::optional<int> exitCode = HandleCommandLine(argc, argv))
        return *exitCode;
    UseOwnEngineLockFolder();
    QApplication app(argc, argv);
    EmbeddedVersionBlock();
    QApplication::setApplicationDisplayName(QString());
    TFrTravuno window;
    window.show();
    return app.exec();
}
