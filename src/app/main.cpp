#include "platform/VersionBlock.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    EmbeddedVersionBlock();
    return 0;
}
