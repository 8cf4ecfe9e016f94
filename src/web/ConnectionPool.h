#pragma once

#include "data/Connection.h"

#include <QSet>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace tovarin::web {

// The web's database connections: a few, each used by one request at a time
// (the data layer's Connection is used by one thread at a time), opened as
// first needed and kept. A request waits for a free one, so that one slow
// request (a lecturer's save waiting for a clerk's) holds up only its own,
// while the server never has more sessions than the pool.
class ConnectionPool {
public:
    ConnectionPool(QString folder, int size);

    class Lease {
    public:
        Lease(ConnectionPool& pool, data::Connection& c) : m_pool(pool), m_c(c) {}
        ~Lease() { m_pool.giveBack(m_c); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        data::Connection& connection() { return m_c; }

    private:
        ConnectionPool& m_pool;
        data::Connection& m_c;
    };
    // A free connection, open; waits for one. Throws DbError when it cannot
    // be opened (then it is tried again at the next request).
    Lease lease();

private:
    void giveBack(data::Connection& c);

    const QString m_folder;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<std::unique_ptr<data::Connection>> m_all;
    std::vector<data::Connection*> m_free;
    std::vector<data::Connection*> m_unopened;
};

// Work on one thing (a class) by one request at a time: a lecturer's two
// tabs, or two lecturers of one class, take its hold one after the other,
// as two programs would, though the holds know the web as one program.
class OneAtATime {
public:
    class Turn {
    public:
        Turn(OneAtATime& all, QString what) : m_all(all), m_what(std::move(what)) {}
        ~Turn() { m_all.done(m_what); }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        OneAtATime& m_all;
        QString m_what;
    };
    // Waits while another request works on `what`.
    std::unique_ptr<Turn> wait(const QString& what);

private:
    void done(const QString& what);

    std::mutex m_mutex;
    std::condition_variable m_done;
    QSet<QString> m_busy;
};

} // namespace tovarin::web
