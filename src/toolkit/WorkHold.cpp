#include "WorkHold.h"

#include "MessageBox.h"
#include "data/Holds.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tovarin::ui {

// Renews this program's holds every beatSeconds() on a thread and a
// connection of its own. A beat that fails (another program held the
// database past the wait's limit, the server could not be reached) is tried
// again after retrySeconds: a hold goes stale only after staleAfterSeconds()
// without one beat, so a lock would have to stand most of a minute before
// another PC could take the work over.
class WorkHold::Heartbeat {
public:
    // The first beat comes at once, so that this connection holds the
    // program's mark too.
    explicit Heartbeat(QString connectionString)
        : m_connectionString(std::move(connectionString)), m_thread([this] { run(); }) {
        now();
    }

    ~Heartbeat() {
        stop();
        m_thread.join();
    }

    // Ends the thread once a beat under way has finished; returns at once.
    void stop() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
    }
    bool finished() const { return m_finished; }

    void now() {
        {
            const std::lock_guard lock(m_mutex);
            m_now = true;
        }
        m_wake.notify_all();
    }

private:
    static constexpr int retrySeconds = 5;

    void run() {
        data::Connection connection;
        std::unique_lock lock(m_mutex);
        bool failed = false;
        for (;;) {
            const auto pause =
                std::chrono::seconds(failed ? retrySeconds : data::holds::beatSeconds());
            m_wake.wait_for(lock, pause, [this] { return m_stop || m_now; });
            if (m_stop)
                break;
            m_now = false;
            lock.unlock();
            try {
                if (!connection.IsOpen())
                    connection.Open(m_connectionString);
                data::holds::beat(connection);
                failed = false;
            } catch (const std::exception&) {
                // Opened again for the next try: the link may be what failed.
                connection.Close();
                failed = true;
            }
            lock.lock();
        }
        lock.unlock();
        connection.Close();
        m_finished = true;
    }

    const QString m_connectionString;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_now = false;
    std::atomic<bool> m_finished = false;
    std::thread m_thread; // last: it starts once the rest is there
};

// Heartbeats let go of: a screen that closes never waits for a beat under
// way (one that meets a lock may take the whole wait). Each ends on its own
// thread; the ended ones are joined at the next letting go, the rest when
// the program ends.
void WorkHold::retire(std::unique_ptr<Heartbeat> beat) {
    static std::mutex mutex;
    static std::vector<std::unique_ptr<Heartbeat>> retired;
    beat->stop();
    const std::lock_guard lock(mutex);
    std::erase_if(retired, [](const auto& b) { return b->finished(); });
    retired.push_back(std::move(beat));
}

WorkHold::WorkHold(QWidget* screen) : QObject(screen), m_screen(screen) {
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
    if (const auto other = tryTake(connectionString, {what})) {
        MessageBox::ok(m_screen, other->refusal());
        return false;
    }
    return true;
}

bool WorkHold::openLink(const QString& connectionString) {
    if (!m_connection)
        m_connection = std::make_unique<data::Connection>();
    if (!m_connection->IsOpen()) {
        m_connection->Open(connectionString);
        m_connectionString = connectionString;
        m_available = data::holds::available(*m_connection);
    }
    return m_available;
}

std::optional<data::holds::Hold> WorkHold::tryTake(const QString& connectionString,
                                                   const QStringList& whats) {
    release();
    if (!openLink(connectionString))
        return std::nullopt; // a database without holds: as before them
    if (auto other = data::holds::take(*m_connection, whats))
        return other;
    m_whats = whats;
    m_heartbeat = std::make_unique<Heartbeat>(m_connectionString);
    return std::nullopt;
}

bool WorkHold::takeAlso(const QString& connectionString, const QString& what) {
    if (m_whats.contains(what, Qt::CaseInsensitive))
        return true;
    if (m_whats.isEmpty())
        return take(connectionString, what);
    if (!openLink(connectionString))
        return true;
    if (const auto other = data::holds::take(*m_connection, {what})) {
        MessageBox::ok(m_screen, other->refusal());
        return false;
    }
    m_whats << what;
    return true;
}

void WorkHold::keepAlive(const QString& connectionString) {
    openLink(connectionString);
    m_connection->HoldMark(data::holds::markOf(data::holds::instanceId()));
}

bool WorkHold::takeOrClose(const QString& connectionString, const QString& what) {
    if (take(connectionString, what))
        return true;
    QTimer::singleShot(0, m_screen, &QWidget::close);
    return false;
}

std::optional<data::holds::Hold> WorkHold::lost() {
    if (m_whats.isEmpty() || !m_connection)
        return std::nullopt;
    std::optional<data::holds::Hold> other;
    try {
        other = data::holds::lost(*m_connection, m_whats);
    } catch (const data::DbError&) {
        // The link may be what failed (a PC off the network for a while):
        // asked once more on a new one, which holds the mark again.
        m_connection->Close();
        m_connection->Open(m_connectionString);
        other = data::holds::lost(*m_connection, m_whats);
        if (!other)
            m_connection->HoldMark(data::holds::markOf(data::holds::instanceId()));
    }
    if (other)
        release();
    return other;
}

void WorkHold::release() {
    if (m_heartbeat)
        retire(std::move(m_heartbeat));
    if (m_whats.isEmpty() || !m_connection)
        return;
    const QStringList whats = m_whats;
    m_whats.clear();
    try {
        for (const QString& what : whats)
            data::holds::release(*m_connection, what);
    } catch (const data::DbError&) {
        // Left behind, it goes stale with the heartbeat stopped.
    }
}

void WorkHold::beat() {
    if (m_heartbeat)
        m_heartbeat->now();
}

} // namespace tovarin::ui
