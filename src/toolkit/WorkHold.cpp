#include "WorkHold.h"

#include "MessageBox.h"
#include "data/Holds.h"

#include <QEvent>
#include <QWidget>

namespace tovarin::ui {

WorkHold::WorkHold(QWidget* screen) : QObject(screen), m_screen(screen) {
    m_timer.setInterval(data::holds::beatSeconds() * 1000);
    connect(&m_timer, &QTimer::timeout, this, &WorkHold::beat);
    screen->installEventFilter(this);
}

bool WorkHold::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_screen && event->type() == QEvent::Hide && !event->spontaneous())
        release();
    return false;
}

WorkHold::~WorkHold() {
    release();
}

bool WorkHold::take(const QString& connectionString, const QString& what) {
    release();
    if (!m_connection)
        m_connection = std::make_unique<data::Connection>();
    if (!m_connection->IsOpen()) {
        m_connection->Open(connectionString);
        m_available = data::holds::available(*m_connection);
    }
    if (!m_available)
        return true; // a database without holds: as before them
    if (const auto other = data::holds::take(*m_connection, what)) {
        MessageBox::ok(m_screen, other->message());
        return false;
    }
    m_what = what;
    m_timer.start();
    return true;
}

bool WorkHold::takeOrClose(const QString& connectionString, const QString& what) {
    if (take(connectionString, what))
        return true;
    QTimer::singleShot(0, m_screen, &QWidget::close);
    return false;
}

void WorkHold::release() {
    m_timer.stop();
    if (m_what.isEmpty() || !m_connection)
        return;
    const QString what = m_what;
    m_what.clear();
    try {
        data::holds::release(*m_connection, what);
    } catch (const data::DbError&) {
        // Left behind, it goes stale with the heartbeat stopped.
    }
}

void WorkHold::beat() {
    try {
        data::holds::beat(*m_connection);
    } catch (const data::DbError&) {
        // The next beat tries again; a hold that misses every beat goes stale.
    }
}

} // namespace tovarin::ui
