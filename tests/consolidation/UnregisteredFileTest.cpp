// The unregistered-barcode file: 8-bit lines ended by CR LF, appended, created when missing.
#include "consolidation/UnregisteredFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Points TRAVUNO_DRIVE_C at a temporary folder for each test and puts the saved value back
// afterwards.
class UnregisteredFile : public testing::Test {
protected:
    void SetUp() override {
        saved_ = qgetenv("TRAVUNO_DRIVE_C");
        qputenv("TRAVUNO_DRIVE_C", dir_.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("TRAVUNO_DRIVE_C", saved_); }
    QByteArray contents() {
        QFile f(dir_.path() + QStringLiteral("/Travuno/Verif_cod.TXT"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    QTemporaryDir dir_;
    QByteArray saved_;
};

TEST_F(UnregisteredFile, AppendsLinesAndDeletes) {
    EXPECT_NO_THROW(ApagarArquivoTXT());                                    // nothing to delete
    // Writing throws while the Travuno folder does not exist, and deleting a file that is not
    // there does not throw.
    EXPECT_THROW(GerarArquivoTXT(QStringLiteral("x")), std::runtime_error); // no C:\Travuno
    QDir().mkpath(dir_.path() + QStringLiteral("/Travuno"));
    GerarArquivoTXT(QStringLiteral("7890000000017  +  12"));
    GerarArquivoTXT(QStringLiteral("0000078912345  -  1,5"));
    // Each line is appended with CR LF after it.
    EXPECT_EQ(contents(), QByteArray("7890000000017  +  12\r\n0000078912345  -  1,5\r\n"));
    ApagarArquivoTXT();
    EXPECT_EQ(contents(), QByteArray("<none>"));
}

} // namespace
