#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tovarin::test {

// A PostgreSQL server of one test's own (tests/support/pgserver, durable):
// fsync and synchronous_commit on, as an office's server runs, for a test
// that kills the server or a tool working on it. Its database `tovarin` is
// made as an office makes it: owned by the login role tovarin_owner, which
// may make roles but is no superuser, and given the program's schema by
// tovarin-admin init --server. Stopped and removed at the end.
class OwnServer {
public:
    OwnServer();
    ~OwnServer();
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    // An application folder whose DBNILAI.server names the database, as its
    // owner (also as owner_user, for a restore).
    QString folder() const { return m_folder; }
    // The same database as a clerk's login role (tovarin_clerk, in
    // tovarin_program) reaches it.
    QString clerkFolder() const { return m_clerkFolder; }
    // The same database as the server's superuser reaches it (who may run
    // the server's storage check, amcheck, once it is made).
    QString superuserFolder() const { return m_superuser; }
    // A folder naming the server's maintenance database `postgres` as its
    // superuser: what the test looks at and sets up, never counted as a
    // client of the office's database.
    QString maintenance() const { return m_maintenance; }
    // Runs statements on the office's database as the server's superuser.
    void exec(const QString& sql) const;
    // Stops the server at once, as a power cut would, and starts it again.
    void crash() const;
    void restart() const;

private:
    void script(const QStringList& args) const;

    QTemporaryDir m_dir;
    QString m_server;
    QString m_folder;
    QString m_clerkFolder;
    QString m_maintenance;
    QString m_superuser; // the office's database as the superuser
};

} // namespace tovarin::test
