/*
 * Gives one test a throwaway application folder with its database, and takes both away again. The
 * constructor either has the program make its SQLite file or copies the server's template under a
 * new name, then writes the setting that names host, database and role. After that an empty
 * m_server tells the other methods they are on the file, and m_ownerDir leads the setup work to
 * the owner's role. Statements on the server as a whole go through onMaintenance, which the
 * destructor uses to drop the roles and then the database.
 */
#include "TestFolder.h"

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/Operator.h"
#include "data/PgEngine.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <atomic>

namespace tovarin::test {

namespace {

QString serverFolder() {
    return qEnvironmentVariable("TOVARIN_TEST_PG");
}

// Opening with WriteOnly empties an existing file, so a second call replaces the whole setting.
void writeSetting(const QString& folder, const QString& text) {
    QFile f(QDir(folder).filePath(QStringLiteral("DBNILAI.server")));
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(f.fileName()));
    f.write(text.toUtf8());
}

// Statements on the server's maintenance database, as its superuser.
void onMaintenance(const QString& sql) {
    // The setting lives in a folder of its own for this one call. It names the database postgres
    // because PostgreSQL cannot drop the database a session is connected to. Errors reach the
    // caller as exceptions.
    QTemporaryDir dir;
    writeSetting(
        dir.path(),
        QStringLiteral("host = %1\ndbname = postgres\nuser = postgres\n").arg(serverFolder()));
    data::Connection c;
    c.Open(data::connectionStringFor(dir.path()));
    c.handle()->runScript(sql);
}

} // namespace

bool TestFolder::onServer() {
    // Only the exact value pg chooses the server; unset or anything else means the SQLite file.
    return qEnvironmentVariable("TOVARIN_TEST_ENGINE") == QLatin1String("pg");
}

TestFolder::TestFolder(const QString& subfolder, bool withDatabase) {
    m_path = m_dir.path();
    if (!subfolder.isEmpty()) {
        QDir(m_path).mkpath(subfolder);
        m_path = QDir(m_path).filePath(subfolder);
    }
    if (withDatabase && onServer()) {
        if (serverFolder().isEmpty())
            qFatal("TOVARIN_TEST_ENGINE=pg needs TOVARIN_TEST_PG, the test server's folder");
        // The process id keeps test programs running side by side apart, the counter the folders
        // of one program: the second folder of process 4711 gets t_4711_2. The name goes into the
        // SQL unquoted, so it must stay a plain lower-case identifier.
        static std::atomic<int> made{0};
        m_server = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
        onMaintenance(QStringLiteral("create database %1 template tovarin_template").arg(m_server));
        writeSetting(m_path, QStringLiteral("host = %1\ndbname = %2\nuser = tovarin_clerk\n"
                                            "report_user = tovarin_reader\nowner_user = postgres\n")
                                 .arg(serverFolder(), m_server));
        // Same host and database as the setting above, but with the superuser as its role.
        m_ownerDir = QDir(m_dir.path()).filePath(QStringLiteral(".owner"));
        QDir().mkpath(m_ownerDir);
        writeSetting(m_ownerDir, QStringLiteral("host = %1\ndbname = %2\nuser = postgres\n")
                                     .arg(serverFolder(), m_server));
    } else if (withDatabase) {
        data::createDatabase(databasePath());
    }
    data::setApplicationFolder(m_path);
}

TestFolder::~TestFolder() {
    data::setApplicationFolder(QString());
    if (!m_roles.isEmpty()) {
        // Their sessions (kept idle for reuse, too) end first.
        data::engine::closeIdleSessions();
        // Each role has its own try: an exception must not leave a destructor, and one role that
        // stays must not keep the others or the database from being dropped.
        for (const QString& role : m_roles) {
            try {
                // Waits up to 10000 ms for each session of the role to end before the role is
                // dropped.
                onMaintenance(QStringLiteral("select pg_terminate_backend(pid, 10000) from "
                                             "pg_stat_activity where usename = '%1'; drop role %1")
                                  .arg(role));
            } catch (const std::exception& e) {
                qWarning("test role %s not dropped: %s", qPrintable(role), e.what());
            }
        }
    }
    if (!m_server.isEmpty()) {
        try {
            // With force, PostgreSQL ends sessions still connected to the database, which would
            // otherwise make the drop fail.
            onMaintenance(QStringLiteral("drop database if exists %1 with (force)").arg(m_server));
        } catch (const std::exception& e) {
            qWarning("test database %s not dropped: %s", qPrintable(m_server), e.what());
        }
    }
}

QString TestFolder::databasePath() const {
    return QDir(m_path).filePath(QStringLiteral("DBNILAI.mdb"));
}

void TestFolder::loginAsRegistrar() const {
    if (m_server.isEmpty())
        return;
    // The whole file is replaced, so the report and owner roles have to be repeated here.
    writeSetting(m_path, QStringLiteral("host = %1\ndbname = %2\nuser = tovarin_akademik\n"
                                        "report_user = tovarin_reader\nowner_user = postgres\n")
                             .arg(serverFolder(), m_server));
}

std::pair<QString, QString> TestFolder::server() const {
    if (m_server.isEmpty())
        return {};
    return {serverFolder(), m_server};
}

QString TestFolder::connectionString() const {
    return data::connectionStringFor(m_path);
}

void TestFolder::exec(const QString& statement, const QVariantList& params) const {
    data::Connection c;
    c.Open(m_ownerDir.isEmpty() ? connectionString() : data::connectionStringFor(m_ownerDir));
    c.Execute(statement, params);
}

void TestFolder::addOperator(const QString& name, const QString& password,
                             const QString& status) const {
    data::Connection c;
    c.Open(m_ownerDir.isEmpty() ? connectionString() : data::connectionStringFor(m_ownerDir));
    data::addOperator(c, name, password, status);
}

QString TestFolder::loginRole(const QString& memberOf, QString* name) {
    if (m_server.isEmpty())
        qFatal("loginRole: only on the server");
    static std::atomic<int> made{0};
    const QString role =
        QStringLiteral("tv_role_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    onMaintenance(QStringLiteral("create role %1 login in role %2").arg(role, memberOf));
    // Noted only once the role exists, so the destructor does not try to drop one that was never
    // made.
    m_roles << role;
    if (name)
        *name = role;
    // Kept until this object goes, so the returned path stays valid as long as the TestFolder
    // does.
    m_roleDirs.push_back(std::make_unique<QTemporaryDir>());
    const QString path = m_roleDirs.back()->path();
    writeSetting(
        path,
        QStringLiteral("host = %1\ndbname = %2\nuser = %3\n").arg(serverFolder(), m_server, role));
    return path;
}

void TestFolder::failOn(const QString& table, const QString& event, const QString& message,
                        const QString& condition) const {
    // The message stands inside a quoted SQL text, so each single quote is doubled: can't becomes
    // can''t.
    QString quotedMessage = message;
    quotedMessage.replace(QLatin1Char('\''), QStringLiteral("''"));
    static std::atomic<int> made{0};
    const QString name = QStringLiteral("tv_test_fail_%1").arg(++made);
    // Stored flat, the table at an even index and its trigger right after it, as stopFailing reads
    // them.
    m_failures << table << name;
    data::Connection c;
    if (m_server.isEmpty()) {
        c.Open(connectionString());
        c.handle()->runScript(
            QStringLiteral(
                "create trigger %1 before %2 on %3 %4 begin select raise(abort, '%5'); end")
                .arg(name, event, table,
                     condition.isEmpty() ? QString() : QStringLiteral("when ") + condition,
                     quotedMessage));
        return;
    }
    c.Open(data::connectionStringFor(m_ownerDir));
    // A PostgreSQL trigger runs a function, so one is made under the trigger's name. Its condition
    // needs parentheses: new.NIM = '1' becomes when (new.NIM = '1') here, and goes without them on
    // the file.
    c.handle()->runScript(
        QStringLiteral("create function %1() returns trigger language plpgsql as "
                       "$$begin raise exception '%5'; end$$; "
                       "create trigger %1 before %2 on %3 for each row %4 execute function %1()")
            .arg(name, event, table,
                 condition.isEmpty() ? QString() : QStringLiteral("when (") + condition + ')',
                 quotedMessage));
}

void TestFolder::stopFailing() const {
    data::Connection c;
    c.Open(m_server.isEmpty() ? connectionString() : data::connectionStringFor(m_ownerDir));
    // Steps over the pairs: after two failOn calls the list has four entries and i is 0, then 2.
    // SQLite drops a trigger by its name alone, PostgreSQL also wants its table.
    for (qsizetype i = 0; i + 1 < m_failures.size(); i += 2)
        c.handle()->runScript(
            m_server.isEmpty()
                ? QStringLiteral("drop trigger %1").arg(m_failures[i + 1])
                : QStringLiteral("drop trigger %1 on %2").arg(m_failures[i + 1], m_failures[i]));
    m_failures.clear();
}

} // namespace tovarin::test
