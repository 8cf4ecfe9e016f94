#include "PgEngine.h"

#include "PgSession.h"
#include "SchemaSteps.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

extern char** environ;

namespace tovarin::data::engine {

namespace {

using pg::PgSession;

// The sessions of closed connections, kept a while for the next connection
// of the same kind: a new server connection costs milliseconds, and the first
// text compare in it as many again (the server loads its collation once per
// connection), while the screens open and close their connections all the
// time. At most perKey idle sessions of one kind and total of all kinds are
// kept, each for idleSeconds at most, so that the server's connections stay
// few. A session is handed to one connection at a time, on whatever thread.
class IdleSessions {
public:
    static constexpr size_t perKey = 2;
    static constexpr size_t total = 6;
    static constexpr auto idleSeconds = std::chrono::seconds(60);

    static IdleSessions& instance() {
        static IdleSessions sessions;
        return sessions;
    }
    // Once the process's sessions are closed at its end, a connection closed
    // later closes its own.
    static bool gone() { return s_gone; }

    ~IdleSessions() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            s_gone = true;
        }
        m_wake.notify_all();
        if (m_sweeper.joinable())
            m_sweeper.join();
        closeAll();
    }

    std::unique_ptr<PgSession> take(const QByteArray& key) {
        std::lock_guard lock(m_mutex);
        for (auto it = m_idle.rbegin(); it != m_idle.rend(); ++it)
            if (it->key == key) {
                std::unique_ptr<PgSession> session = std::move(it->session);
                m_idle.erase(std::next(it).base());
                return session;
            }
        return nullptr;
    }

    void put(const QByteArray& key, std::unique_ptr<PgSession> session) {
        std::vector<std::unique_ptr<PgSession>> closed; // closed once the lock is let go
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) {
                closed.push_back(std::move(session));
            } else {
                m_idle.push_back({key, std::move(session), std::chrono::steady_clock::now()});
                size_t same = 0;
                for (const Idle& idle : m_idle)
                    same += idle.key == key ? 1 : 0;
                for (auto it = m_idle.begin(); it != m_idle.end() && same > perKey;)
                    if (it->key == key) {
                        closed.push_back(std::move(it->session));
                        it = m_idle.erase(it);
                        --same;
                    } else {
                        ++it;
                    }
                while (m_idle.size() > total) {
                    closed.push_back(std::move(m_idle.front().session));
                    m_idle.pop_front();
                }
                if (!m_sweeper.joinable())
                    m_sweeper = std::thread([this] { sweep(); });
            }
        }
        m_wake.notify_all();
    }

    void closeAll() {
        std::deque<Idle> closed;
        std::lock_guard lock(m_mutex);
        closed.swap(m_idle);
    }

private:
    struct Idle {
        QByteArray key;
        std::unique_ptr<PgSession> session;
        std::chrono::steady_clock::time_point since;
    };

    // Closes the sessions idle for idleSeconds.
    void sweep() {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            if (m_idle.empty())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, m_idle.front().since + idleSeconds);
            std::vector<std::unique_ptr<PgSession>> closed;
            const auto now = std::chrono::steady_clock::now();
            while (!m_idle.empty() && m_idle.front().since + idleSeconds <= now) {
                closed.push_back(std::move(m_idle.front().session));
                m_idle.pop_front();
            }
            lock.unlock();
            closed.clear();
            lock.lock();
        }
    }

    static inline std::atomic<bool> s_gone{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Idle> m_idle; // the oldest first
    bool m_stop = false;
    std::thread m_sweeper;
};

// What makes two sessions alike: the server, database and role, the kind of
// access, the lock wait, and libpq's environment.
QByteArray sessionKey(const ServerSetting& setting, Access access, int lockTimeoutMs) {
    const QString user = pg::userFor(setting, access);
    QByteArray key = QByteArray::number(int(access)) + ' ' + QByteArray::number(lockTimeoutMs);
    for (const auto& [k, v] : setting.connectKeywords(user))
        key += '\0' + k.toUtf8() + '=' + v.toUtf8();
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "PG", 2) == 0)
            key += '\0' + QByteArray(*e);
    return key;
}

// The session as a connection holds it: when the last holder lets go, an
// idle, healthy session is kept for the next connection, any other closed.
std::shared_ptr<Session> held(std::unique_ptr<PgSession> session, QByteArray key) {
    return std::shared_ptr<Session>(session.release(), [key](Session* s) {
        std::unique_ptr<PgSession> session(static_cast<PgSession*>(s));
        try {
            if (!IdleSessions::gone() && session->idleForReuse())
                IdleSessions::instance().put(key, std::move(session));
        } catch (const std::exception&) {
            // Closed with the session.
        }
    });
}

} // namespace

std::shared_ptr<Session> openPostgres(const ServerSetting& setting, Access access,
                                      int lockTimeoutMs) {
    QByteArray key = sessionKey(setting, access, lockTimeoutMs);
    // A database a newer program made is refused at every opening, whoever
    // logs in (it may have been upgraded since the session was idle).
    const auto current = [](PgSession& session) {
        SchemaChange change = sessionChange(session);
        refuseNewerSchema(change);
    };
    if (!IdleSessions::gone())
        while (std::unique_ptr<PgSession> idle = IdleSessions::instance().take(key))
            if (idle->resume()) {
                current(*idle);
                return held(std::move(idle), std::move(key));
            }
    // (a session the server has ended is closed and the next tried)
    auto session = std::make_unique<PgSession>(access, setting.describe());
    session->open(setting, lockTimeoutMs);
    current(*session);
    return held(std::move(session), std::move(key));
}

void closeIdleSessions() {
    if (!IdleSessions::gone())
        IdleSessions::instance().closeAll();
}

} // namespace tovarin::data::engine
