/*
 * Writes one clerk's event lines and measures from a second thread how long the GUI thread stays
 * away from its event loop. A timer on the GUI thread stamps m_beat; watch() holds the stamp
 * against the clock about every 50 ms and logs a stall once the stamps resume. Both threads write
 * through ClerkLog::write(), hence its mutex, and the log has to outlive the watchdog.
 */
#include "Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTimer>

#include <chrono>

ClerkLog::ClerkLog(const QString& path, const QString& clerk) : m_file(path), m_clerk(clerk) {
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        qFatal("clerk: cannot write %s", qPrintable(path));
}

void ClerkLog::write(const QString& event, QJsonObject fields) {
    fields.insert(QStringLiteral("t"), QDateTime::currentMSecsSinceEpoch());
    fields.insert(QStringLiteral("clerk"), m_clerk);
    fields.insert(QStringLiteral("event"), event);
    const QByteArray line = QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n';
    std::lock_guard lock(m_mutex);
    m_file.write(line);
    m_file.flush();
}

Watchdog::Watchdog(ClerkLog& log) : m_log(log), m_beat(QDateTime::currentMSecsSinceEpoch()) {
    // Hangs on the application object, which therefore has to exist before a Watchdog is made.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout,
                     [this] { m_beat = QDateTime::currentMSecsSinceEpoch(); });
    timer->start();
    m_thread = std::thread([this] { watch(); });
}

Watchdog::~Watchdog() {
    // Has to come before join(), or watch() would never return.
    m_stop = true;
    m_thread.join();
}

void Watchdog::setStep(const QString& step) {
    std::lock_guard lock(m_stepMutex);
    m_step = step;
}

void Watchdog::watch() {
    qint64 longest = 0;
    bool busyCursor = false;
    QString step;
    while (!m_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const qint64 gap = QDateTime::currentMSecsSinceEpoch() - m_beat;
        if (gap > 1000) {
            // The step is noted at the first look past a second and then kept. Looks at 1040, 1090
            // and 1140 ms give one line with 1140.
            if (longest == 0) {
                std::lock_guard lock(m_stepMutex);
                step = m_step;
            }
            longest = gap;
            // Read while the GUI thread is held, so the cursor stack does not
            // change under the read: only that thread sets it.
            busyCursor = busyCursor || QGuiApplication::overrideCursor() != nullptr;
        } else if (longest > 0) {
            m_log.write(QStringLiteral("stall"), {{QStringLiteral("ms"), longest},
                                                  {QStringLiteral("busy_cursor"), busyCursor},
                                                  {QStringLiteral("step"), step}});
            longest = 0;
            busyCursor = false;
        }
    }
}
