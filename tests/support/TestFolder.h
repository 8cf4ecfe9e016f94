#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace tovarin::test {

// A fresh application folder in a temporary directory, with a new database
// holding every table, made the program's application folder while it lives.
//
// The database is the SQLite file DBNILAI.mdb, or, when the tests run on the
// server (TOVARIN_TEST_ENGINE=pg, TOVARIN_TEST_PG the folder of the test
// server that tests/support/pgserver started), a fresh copy of the server's
// template database, named by the folder's DBNILAI.server and dropped again
// at the end. The program connects to it as the clerk's role, its reports as
// the report role.
class TestFolder {
public:
    // `subfolder` lets a test put the folder below a path with blanks.
    explicit TestFolder(const QString& subfolder = QString(), bool withDatabase = true);
    ~TestFolder();

    // True when the tests of this run work on the server.
    static bool onServer();

    QString path() const { return m_path; }
    // A folder whose database is this one, reached as its owner (the folder
    // itself on the SQLite file): for the tool's commands that need the owner.
    QString ownerPath() const { return m_ownerDir.isEmpty() ? m_path : m_ownerDir; }
    // The SQLite file; on the server, where it would be.
    QString databasePath() const;
    QString connectionString() const;
    // On the server: its host (the test server's folder) and the database, as
    // plain SQL (psql) reaches them; empty on the file.
    std::pair<QString, QString> server() const;
    // Runs statements on a connection of its own (for setting up rows), as
    // the database's owner.
    void exec(const QString& statement, const QVariantList& params = {}) const;
    void addOperator(const QString& name, const QString& password, const QString& status) const;
    // On the server: a new login role of the office, a member of `memberOf`
    // (tovarin_program, tovarin_report), as an office gives each clerk one,
    // and a folder whose setting connects to this database as it (`name`,
    // if given, gets the role's name). The role is dropped with the folder.
    QString loginRole(const QString& memberOf, QString* name = nullptr);
    // On a server, the folder's program logs in as the academic office's
    // role (in tovarin_registrar: validates, reopens and corrects final
    // grades) instead of the clerk's; nothing on the file.
    void loginAsRegistrar() const;
    // Makes every `event` ("insert", "update", "update of Grade", "delete")
    // on a row of `table` fail with `message`, on either engine, or only the
    // rows of `condition` ("new.NIM = '2501003'"): for tests of a failing
    // statement.
    void failOn(const QString& table, const QString& event, const QString& message,
                const QString& condition = {}) const;
    // Ends every failOn of this folder.
    void stopFailing() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_server;               // the server's database, or empty
    QString m_ownerDir;             // a folder whose setting names the owner's role
    mutable QStringList m_failures; // (table, trigger) of failOn
    QStringList m_roles;            // made by loginRole
    std::vector<std::unique_ptr<QTemporaryDir>> m_roleDirs;
};

// Skips a test that can only work on the SQLite file, saying why.
#define TOVARIN_SQLITE_ONLY(reason)                                                                \
    do {                                                                                           \
        if (::tovarin::test::TestFolder::onServer())                                               \
            QSKIP("SQLite only: " reason);                                                         \
    } while (false)

} // namespace tovarin::test
