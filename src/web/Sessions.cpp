/*
 * Keeps the sessions and the failed attempts of each address in memory only, so a restart forgets
 * both. The two classes each lock their own mutex and take the time from the caller. A session is
 * handed out as a copy: a change to it lasts only once update() has written it back.
 */
#include "Sessions.h"

#include <sodium.h>

namespace tovarin::web {

namespace {
// Beyond this many sessions the expired ones are forgotten at once, then the
// oldest: a flood of visitors cannot fill the memory.
constexpr int sessionLimit = 20000;
constexpr int addressLimit = 20000;
} // namespace

Sessions::Sessions(int idleMinutes, int maxHours)
    : m_idleSeconds(idleMinutes * 60), m_maxSeconds(maxHours * 3600) {}

// 32 random bytes, written as 64 hex digits.
QString Sessions::randomToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

// An empty session token matches nothing. The sizes are compared first because sodium_memcmp reads
// the same length from both sides; it takes equally long wherever they differ.
bool Sessions::formTokenMatches(const Session& session, const QString& given) {
    const QByteArray a = session.csrf.toLatin1();
    const QByteArray b = given.toLatin1();
    return !a.isEmpty() && a.size() == b.size() &&
           sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// Both limits are inclusive: with 30 idle minutes a session lives at 1800 seconds and not at 1801.
// Use renews `seen` but not `created`, so the second limit ends a busy session too.
bool Sessions::live(const Session& s, const QDateTime& now) const {
    return s.seen.secsTo(now) <= m_idleSeconds && s.created.secsTo(now) <= m_maxSeconds;
}

// Takes no lock itself; open() calls it holding the mutex. It ends below the limit, leaving room
// for one insert.
void Sessions::forgetExpired(const QDateTime& now) {
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = live(*it, now) ? std::next(it) : m_sessions.erase(it);
    while (m_sessions.size() >= sessionLimit) {
        auto oldest = m_sessions.begin();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
            if (it->seen < oldest->seen)
                oldest = it;
        m_sessions.erase(oldest);
    }
}

std::optional<Session> Sessions::find(const QString& token, const QDateTime& now) {
    std::lock_guard lock(m_mutex);
    auto it = m_sessions.find(token);
    if (token.isEmpty() || it == m_sessions.end())
        return std::nullopt;
    if (!live(*it, now)) {
        m_sessions.erase(it);
        return std::nullopt;
    }
    // Renewed before copying, so that writing the copy back does not undo it.
    it->seen = now;
    return *it;
}

Session Sessions::open(const QDateTime& now, const QString& replaced, const QString& kodeDsn,
                       const QString& namaDsn, bool mustChange) {
    Session s;
    s.token = randomToken();
    s.csrf = randomToken();
    s.kodeDsn = kodeDsn;
    s.namaDsn = namaDsn;
    s.mustChange = mustChange;
    s.created = s.seen = now;
    std::lock_guard lock(m_mutex);
    // Removed before the count, so a replaced session makes room for its successor.
    m_sessions.remove(replaced);
    if (m_sessions.size() >= sessionLimit)
        forgetExpired(now);
    m_sessions.insert(s.token, s);
    return s;
}

// open() and update() each lock for themselves, so no lock may be held here. The token is not
// handed out until the student's fields are stored.
Session Sessions::openStudent(const QDateTime& now, const QString& replaced, const QString& nim,
                              const QString& namaMhs, bool mustChange) {
    Session s = open(now, replaced, {}, {}, mustChange);
    s.nim = nim;
    s.namaMhs = namaMhs;
    update(s);
    return s;
}

// Replaces the whole entry, but does not bring back a session closed in the meantime.
void Sessions::update(const Session& session) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_sessions.find(session.token); it != m_sessions.end())
        *it = session;
}

void Sessions::close(const QString& token) {
    std::lock_guard lock(m_mutex);
    m_sessions.remove(token);
}

AddressThrottle::AddressThrottle(int attempts, int windowMinutes)
    : m_attempts(attempts), m_windowSeconds(windowMinutes * 60) {}

int AddressThrottle::waitMinutes(const QString& address, const QDateTime& now) {
    std::lock_guard lock(m_mutex);
    auto it = m_failures.find(address);
    if (it == m_failures.end())
        return 0;
    while (!it->isEmpty() && it->first().secsTo(now) > m_windowSeconds)
        it->removeFirst();
    if (it->size() < m_attempts)
        return 0;
    // The wait lasts until the oldest kept failure leaves the window, rounded up: 800 seconds left
    // give 859 / 60 = 14 minutes.
    const qint64 left = m_windowSeconds - it->first().secsTo(now);
    return int((left + 59) / 60);
}

void AddressThrottle::failed(const QString& address, const QDateTime& now) {
    std::lock_guard lock(m_mutex);
    if (m_failures.size() >= addressLimit && !m_failures.contains(address))
        m_failures.clear(); // a flood of addresses: start over rather than grow
    QList<QDateTime>& times = m_failures[address];
    times.append(now);
    // Only the newest failures up to the limit are kept, so each further one moves the wait on.
    while (times.size() > m_attempts)
        times.removeFirst();
}

} // namespace tovarin::web
