#include "app/UTRAVUNO.h"
#include "platform/VersionBlock.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    EmbeddedVersionBlock();
    QApplication::setApplicationDisplayName(QString());
    TFrTravuno window;
    window.show();
    return app.exec();
}
