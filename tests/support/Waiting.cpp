/*
 * Plays a second PC by doing database work on a thread with a connection of its own, so that a
 * test can see one side wait for the other. It also posts a delayed call into the window's event
 * loop. Each helper joins its thread before it is gone.
 */
#include "Waiting.h"

#include "data/DbError.h"
#include "data/ForwardQuery.h"

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <optional>

#include <atomic>
#include <thread>

namespace tovarin::test {

OtherPc whileHeld(data::Transaction& held, const std::function<void()>& work) {
    OtherPc result;
    std::atomic<bool> done = false;
    std::thread other([&] {
        try {
            work();
        } catch (const data::DbError& e) {
            result.failure = e.what();
        }
        done = true;
    });
    // Handles this thread's events meanwhile. Work not finished after these 300 ms counts as
    // having waited.
    QTest::qWait(300);
    result.waited = !done;
    // Before the join: the work may be waiting for this very transaction to end.
    held.commit();
    // The failure text is written by the other thread, so the result is complete only after this.
    other.join();
    return result;
}

HeldElsewhere::HeldElsewhere(const TestFolder& folder, const QString& table, How how,
                             int releaseAfterMs) {
    std::mutex started;
    std::condition_variable taken;
    bool ready = false;
    const QString connectionString = folder.connectionString();
    m_thread = std::thread([&, connectionString, table, how, releaseAfterMs] {
        // Declared first, so destroyed last: the transaction and the query both work on this
        // connection.
        data::Connection other;
        std::optional<data::Transaction> writing;
        std::optional<data::ForwardQuery> reading;
        try {
            other.Open(connectionString);
            if (how == How::Writing) {
                writing.emplace(other);
                other.LockForWriting(table);
            } else {
                reading.emplace(other, QStringLiteral("select * from ") + table);
            }
        } catch (const data::DbError& e) {
            // Only a warning: ready is still set below, so the constructor returns even when the
            // table was not taken.
            qWarning("the other PC could not take %s: %s", qPrintable(table), e.what());
        }
        {
            const std::lock_guard lock(started);
            ready = true;
        }
        taken.notify_all();
        std::unique_lock lock(m_mutex);
        // The condition also covers a release() that came before the wait began.
        if (releaseAfterMs < 0)
            m_wake.wait(lock, [this] { return m_release; });
        else
            m_wake.wait_for(lock, std::chrono::milliseconds(releaseAfterMs),
                            [this] { return m_release; });
        if (writing)
            writing->commit();
    });
    std::unique_lock lock(started);
    taken.wait(lock, [&] { return ready; });
}

HeldElsewhere::~HeldElsewhere() {
    release();
}

void HeldElsewhere::release() {
    {
        const std::lock_guard lock(m_mutex);
        m_release = true;
    }
    m_wake.notify_all();
    // A test may call release() itself; the destructor's second call then finds nothing to join.
    if (m_thread.joinable())
        m_thread.join();
}

LookLater::LookLater(int afterMs, std::function<void()> look)
    : m_thread([afterMs, look = std::move(look)] {
          std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
          QMetaObject::invokeMethod(qApp, look, Qt::QueuedConnection);
      }) {}

LookLater::~LookLater() {
    // Lasts until the delay is over when the object goes early.
    m_thread.join();
}

} // namespace tovarin::test
