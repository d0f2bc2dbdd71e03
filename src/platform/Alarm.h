#pragma once

#include <QString>

#include <memory>

class QSoundEffect;

inline constexpr const char* AlarmFileName = "C:\\Travuno\\ALARM.wav";

// The alarm sound of a rejected entry. Plays asynchronously and never reports a problem: a missing
// file or a machine without sound stays silent.
class Alarm {
public:
    explicit Alarm(QString windowsPath = QLatin1String(AlarmFileName));
    virtual ~Alarm();
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;

    virtual void play();
    int playCount() const { return m_playCount; }

private:
    QString m_windowsPath;
    std::unique_ptr<QSoundEffect> m_effect;
    int m_playCount = 0;
};

// A short beep as 16-bit mono PCM WAV at `localPath`, creating its folder; false on failure.
bool WriteBeepWav(const QString& localPath);
