#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Points drive C at a fresh temporary folder for the duration of a test.
class DriveC : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = qgetenv("TRAVUNO_DRIVE_C");
        m_wasSet = qEnvironmentVariableIsSet("TRAVUNO_DRIVE_C");
        qputenv("TRAVUNO_DRIVE_C", m_dir.path().toLocal8Bit());
    }
    void TearDown() override {
        if (m_wasSet)
            qputenv("TRAVUNO_DRIVE_C", m_saved);
        else
            qunsetenv("TRAVUNO_DRIVE_C");
    }

    QString root() const { return m_dir.path(); }

    // Creates `relative` (with its folders) under the drive root holding `bytes`.
    QString makeFile(const QString& relative, const QByteArray& bytes = {}) {
        const QString path = root() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
    bool m_wasSet = false;
};
