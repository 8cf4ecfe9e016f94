/*
 * Lends out a fixed set of database connections and gives turns on named work, both by waiting on
 * a condition variable. m_all owns the connections; one that no request has stands in either
 * m_free or m_unopened.
 */
#include "ConnectionPool.h"

#include "data/AppFolder.h"

namespace tovarin::web {

ConnectionPool::ConnectionPool(QString folder, int size) : m_folder(std::move(folder)) {
    for (int i = 0; i < size; ++i) {
        m_all.push_back(std::make_unique<data::Connection>());
        m_unopened.push_back(m_all.back().get());
    }
}

ConnectionPool::Lease ConnectionPool::lease() {
    data::Connection* c = nullptr;
    bool opened = true;
    {
        std::unique_lock lock(m_mutex);
        m_freed.wait(lock, [this] { return !m_free.empty() || !m_unopened.empty(); });
        // An open one first: a new session costs the server a process.
        std::vector<data::Connection*>& from = m_free.empty() ? m_unopened : m_free;
        opened = &from == &m_free;
        c = from.back();
        from.pop_back();
    }
    // Opened outside the lock, so a slow opening does not hold up lease() or giveBack() for
    // others. After a failure it returns to m_unopened, as m_free holds open ones only.
    if (!opened) {
        try {
            c->Open(data::connectionStringFor(m_folder));
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_unopened.push_back(c);
            m_freed.notify_one();
            throw;
        }
    }
    return Lease(*this, *c);
}

void ConnectionPool::giveBack(data::Connection& c) {
    std::lock_guard lock(m_mutex);
    m_free.push_back(&c);
    m_freed.notify_one();
}

std::unique_ptr<OneAtATime::Turn> OneAtATime::wait(const QString& what) {
    // Upper case makes "mi1a" and "MI1A" one key; the Turn hands this same key to done().
    const QString key = what.toUpper();
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return !m_busy.contains(key); });
    m_busy.insert(key);
    return std::make_unique<Turn>(*this, key);
}

void OneAtATime::done(const QString& what) {
    std::lock_guard lock(m_mutex);
    m_busy.remove(what);
    // Waiters may want different keys, so all must look again.
    m_done.notify_all();
}

} // namespace tovarin::web
