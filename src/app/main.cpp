/*
 * Starts the station: command-line handling may end the run before any Qt object exists; otherwise
 * it builds the main window and runs the event loop until it quits.
 */
#include "app/CommandLine.h"
#include "app/UTRAVUNO.h"
#include "platform/EmbeddedEngine.h"
#include "platform/TerminationSignals.h"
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
    TerminationSignals sinais;
    // A termination signal takes the same path as choosing "Sair" from the menu.
    QObject::connect(&sinais, &TerminationSignals::received, &window, &TFrTravuno::S1Click);
    window.show();
    return app.exec();
}
