#pragma once

#include <QFile>
#include <QJsonObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

// What one clerk did, a JSON object a line: every line has the time ("t", ms
// since the epoch, UTC), the clerk and the event. Written by the driver and by
// the watchdog's thread, flushed at every line so that a clerk killed with
// SIGKILL leaves everything it did before.
class ClerkLog {
public:
    ClerkLog(const QString& path, const QString& clerk);
    void write(const QString& event, QJsonObject fields = {});

private:
    std::mutex m_mutex;
    QFile m_file;
    QString m_clerk;
};

// Watches the GUI thread: a timer on it renews a heartbeat every 20 ms; a
// thread of its own notes every gap past a second, whether a busy cursor was
// up while it lasted, and what the clerk was doing (the step set last).
class Watchdog {
public:
    explicit Watchdog(ClerkLog& log);
    ~Watchdog();
    void setStep(const QString& step);

private:
    void watch();

    ClerkLog& m_log;
    std::atomic<qint64> m_beat;
    std::atomic<bool> m_stop{false};
    std::mutex m_stepMutex;
    QString m_step;
    std::thread m_thread;
};
