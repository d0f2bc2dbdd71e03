/*
 * Plays the alarm file through a QSoundEffect created on first use, and writes a short beep as a
 * WAV file. play counts every call, even one that finds no file, and sets the source only when the
 * mapped path has changed.
 */
#include "Alarm.h"

#include "DriveMap.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSoundEffect>
#include <QUrl>

#include <cmath>
#include <numbers>

Alarm::Alarm(QString windowsPath) : m_windowsPath(std::move(windowsPath)) {}

Alarm::~Alarm() = default;

void Alarm::play() {
    ++m_playCount;
    // Mapped on every call: the file may appear or move while the program runs.
    const QString local = mapWindowsPath(m_windowsPath);
    if (!QFileInfo(local).isFile())
        return;
    if (!m_effect)
        m_effect = std::make_unique<QSoundEffect>();
    const QUrl source = QUrl::fromLocalFile(local);
    if (m_effect->source() != source)
        m_effect->setSource(source);
    m_effect->play();
}

bool WriteBeepWav(const QString& localPath) {
    constexpr quint32 sampleRate = 22050;
    // Four tenths of a second: 8820 samples.
    constexpr quint32 sampleCount = sampleRate * 4 / 10;
    constexpr double frequency = 880.0;
    constexpr quint32 dataBytes = sampleCount * 2;

    QDir().mkpath(QFileInfo(localPath).absolutePath());
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts the 36 header bytes after this field plus the sample data.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // Format chunk: 16 bytes, PCM, one channel, the rate, two bytes per sample, 16 bits.
    out << quint32(16) << quint16(1) << quint16(1) << sampleRate << quint32(sampleRate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    constexpr quint32 fade = sampleRate / 100; // avoids clicks at both ends
    for (quint32 i = 0; i < sampleCount; ++i) {
        // Fades in and out over 220 samples each.
        const double envelope = std::min({1.0, double(i) / fade, double(sampleCount - i) / fade});
        const double sample =
            std::sin(2.0 * std::numbers::pi * frequency * i / sampleRate) * envelope * 0.6;
        out << qint16(std::lround(sample * 32767.0));
    }
    // The file is replaced only when every write succeeded.
    return out.status() == QDataStream::Ok && file.commit();
}
