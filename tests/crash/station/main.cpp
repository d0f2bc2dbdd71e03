// A station process for the crash tests to kill: the window's start-up and the counting page's
// entry flow, without showing the window. Conf.ini comes from TRAVUNO_DRIVE_C as for the station.
//
// Protocol on stdin/stdout: prints "ready" once started; then for each line "scan CODE" runs the
// entry and prints "done TYPE MESSAGE", and for "feed" runs "Alimentar Estoque" of the processing
// page (every question answered Yes) and prints "done BOXES"; leaves at "quit" or at the end of
// its input.
#include "app/UTRAVUNO.h"
#include "counting/FluxoEntrada.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/processing/ProcessingPage.h"

#include <QApplication>
#include <QPushButton>

#include <cstdio>
#include <iostream>
#include <string>

#include <ibase.h>

namespace {

int run(int argc, char** argv) {
    QApplication app(argc, argv);
    ScriptedMessageBoxes boxes;
    TFrTravuno window(&boxes);
    window.FormShow();
    if (!boxes.shown.isEmpty() || window.terminated()) {
        std::printf("failed %s\n", qPrintable(boxes.shown.join(QLatin1Char(' ')).simplified()));
        return 1;
    }
    auto* processing = window.findChild<ProcessingPage*>(QStringLiteral("TabSheet2"));
    auto* feed = window.findChild<QPushButton*>(QStringLiteral("Button4"));
    if (!processing || !feed) {
        std::printf("failed no processing page or \"Alimentar Estoque\"\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string word;
    while (std::cin >> word && word != "quit") {
        boxes.shown.clear();
        if (word == "feed") {
            processing->TabSheet2Show();
            feed->click();
            std::printf("done %s\n", qPrintable(boxes.shown.join(QLatin1Char(' ')).simplified()));
            std::fflush(stdout);
            continue;
        }
        std::string code;
        std::cin >> code;
        const ResultadoEntrada r = ProcessarEntrada(window.context(), QString::fromStdString(code));
        std::printf(
            "done %d %s\n", int(r.tipo),
            qPrintable(
                (r.mensagem + QLatin1Char(' ') + boxes.shown.join(QLatin1Char(' '))).simplified()));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const int status = run(argc, argv);
    fb_shutdown(0, fb_shutrsn_app_stopped);
    return status;
}
