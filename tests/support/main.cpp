#include <QApplication>

#include <gtest/gtest.h>
#include <ibase.h>

int main(int argc, char** argv) {
    int status = 0;
    {
        QApplication app(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    // The client library's own threads are ended here, before the process exits: ended by its
    // exit handlers instead, they race the leak checker, whose scan of the threads then crashes.
    fb_shutdown(0, fb_shutrsn_app_stopped);
    return status;
}
