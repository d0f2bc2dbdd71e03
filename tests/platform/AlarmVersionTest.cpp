/*
 * Checks, with drive C pointed at a temporary folder, that playing the alarm with no sound file
 * never throws and is still counted. It also checks that the written beep is a 16-bit mono PCM
 * wave lasting 0.4 s, and that the program file's version equals the four build numbers joined.
 */
#include "DriveFixture.h"

#include "VersionNumbers.h"
#include "platform/Alarm.h"
#include "platform/VersionBlock.h"
#include "util/cps.h"

class AlarmOnDrive : public DriveC {};

TEST_F(AlarmOnDrive, MissingFileIsSilentAndCounted) {
    Alarm alarm;
    EXPECT_NO_THROW(alarm.play());
    EXPECT_NO_THROW(alarm.play());
    EXPECT_EQ(alarm.playCount(), 2);
}

TEST_F(AlarmOnDrive, BeepIsAPcmWave) {
    const QString path = root() + "/Travuno/ALARM.wav";
    ASSERT_TRUE(WriteBeepWav(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray wav = f.readAll();
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(wav.mid(20, 4), QByteArray::fromHex("01000100")); // PCM, mono
    EXPECT_EQ(wav.mid(34, 2), QByteArray::fromHex("1000"));     // 16 bits
    const QByteArray rate = wav.mid(24, 4);
    // The sample rate is read from its little-endian bytes. The data size after the 44-byte header
    // must be rate × 0.4 s × 2 bytes per sample.
    const quint32 sampleRate = quint8(rate[0]) | quint8(rate[1]) << 8 | quint8(rate[2]) << 16;
    EXPECT_EQ(quint32(wav.size() - 44), sampleRate * 4 / 10 * 2); // 0.4 s
}

TEST(VersionBlock, ProgramFileCarriesTheBuildVersion) {
    ASSERT_NE(EmbeddedVersionBlock(), nullptr);
    // The numbers are joined with no separator: 1, 2, 3, 4 gives "1234".
    const QString want =
        QString::number(TRAVUNO_VERSION_MAJOR) + QString::number(TRAVUNO_VERSION_MINOR) +
        QString::number(TRAVUNO_VERSION_RELEASE) + QString::number(TRAVUNO_VERSION_BUILD);
    EXPECT_EQ(VersaoArquivo(ProgramFilePath()), want);
}
