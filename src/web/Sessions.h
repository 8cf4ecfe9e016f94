#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

namespace tovarin::web {

// A visitor's session, known by the random token of its cookie. Before the
// login it only carries the form token of the login form; after it, the
// lecturer or the student. Sessions live in the server's memory: a restart logs everybody
// out, which is safe.
struct Session {
    QString token;
    QString csrf;    // the token every form of the session carries
    QString kodeDsn; // a lecturer's session; empty before the login
    QString namaDsn;
    QString nim; // a student's session; empty before the login
    QString namaMhs;
    bool mustChange = false;
    QString notice; // told once, on the next page
    QDateTime created, seen;
    bool loggedIn() const { return lecturer() || student(); }
    bool lecturer() const { return !kodeDsn.isEmpty(); }
    bool student() const { return !nim.isEmpty(); }
    // Who is logged in: the code or NIM, and the name.
    const QString& key() const { return lecturer() ? kodeDsn : nim; }
    const QString& name() const { return lecturer() ? namaDsn : namaMhs; }
};

// The sessions of the server, safe to use from its threads. A session ends
// after `idleMinutes` without a request or `maxHours` after the login.
class Sessions {
public:
    Sessions(int idleMinutes, int maxHours);

    // The live session of `token` at `now`, seen again; none for an unknown
    // or expired one (which is forgotten).
    std::optional<Session> find(const QString& token, const QDateTime& now);
    // A new session (new tokens), for a visitor or, after the login, for the
    // lecturer: the session of `replaced` ends, so a token known before the
    // login is worth nothing after it.
    Session open(const QDateTime& now, const QString& replaced = {}, const QString& kodeDsn = {},
                 const QString& namaDsn = {}, bool mustChange = false);
    // The same for a student after his login.
    Session openStudent(const QDateTime& now, const QString& replaced, const QString& nim,
                        const QString& namaMhs, bool mustChange);
    // Stores what a handler changed of a live session.
    void update(const Session& session);
    void close(const QString& token);

    // Whether `given` is the form token of `session` (compared in constant
    // time).
    static bool formTokenMatches(const Session& session, const QString& given);
    // 32 random bytes as 64 hex digits.
    static QString randomToken();

private:
    bool live(const Session& s, const QDateTime& now) const;
    void forgetExpired(const QDateTime& now);

    const int m_idleSeconds;
    const int m_maxSeconds;
    std::mutex m_mutex;
    QHash<QString, Session> m_sessions;
};

// Failed logins from one address: after too many within a window the
// address is refused for a while, whatever account it tries.
class AddressThrottle {
public:
    AddressThrottle(int attempts, int windowMinutes);
    // Minutes until the address may try again, or 0 when it may now.
    int waitMinutes(const QString& address, const QDateTime& now);
    void failed(const QString& address, const QDateTime& now);

private:
    const int m_attempts;
    const int m_windowSeconds;
    std::mutex m_mutex;
    QHash<QString, QList<QDateTime>> m_failures;
};

} // namespace tovarin::web
