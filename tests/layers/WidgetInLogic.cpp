// Compiled with what a logic layer sees: it must not find a widget header.
#include <QWidget>

int probe() {
    return sizeof(QWidget);
}
