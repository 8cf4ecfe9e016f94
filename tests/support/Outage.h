#pragma once

#include "data/Connection.h"
#include "support/TestFolder.h"

#include <QString>

#include <memory>

namespace tovarin::test {

// The database out of reach for a while, between two steps of a test, as an
// office meets it when its server is stopped and started again.
//
// On the server engine the test program runs a server of its own (never the
// one other test programs share), with fsync and synchronous_commit on, and
// every TestFolder made while it lives has its database there: interrupt()
// stops that server (its sessions are ended, as a server stopped by its
// administrator ends them) and resume() starts it again. On the file,
// interrupt() has another program hold the folder's database locked (nothing
// can read or write it) and resume() lets it go; the program's lock wait is
// shortened while the Outage lives, so that each step meets the lock at once.
class Outage {
public:
    Outage();
    ~Outage();
    Outage(const Outage&) = delete;
    Outage& operator=(const Outage&) = delete;

    // `killed`: on the server, stopped at once, as a crash stops it (its
    // sessions cut off without a word); on the file the same lock.
    void interrupt(const TestFolder& folder, bool killed = false);
    void resume();
    bool interrupted() const { return m_interrupted; }

private:
    void server(const QStringList& args) const;

    QString m_server;                         // the server's folder, or empty on the file
    QByteArray m_sharedPg;                    // the shared server's folder, put back at the end
    std::unique_ptr<data::Connection> m_lock; // on the file: the other program's
    int m_busyTimeoutMs = 0;
    bool m_interrupted = false;
};

} // namespace tovarin::test
