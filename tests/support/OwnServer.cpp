/*
 * Sets up a PostgreSQL server in a temporary folder and several application folders that reach it
 * under different roles. The constructor goes strictly in order: start the server, make the role
 * and the database through the maintenance folder, then have tovarin-admin lay the schema. After
 * that a test may run statements, crash the server and restart it. A step of the setup that fails
 * ends the test program.
 */
#include "OwnServer.h"

#include "Tools.h"

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/PgEngine.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace tovarin::test {

namespace {

// Makes missing parent folders too, and replaces a settings file that is already there.
QString makeFolder(const QString& parent, const QString& name, const QString& setting) {
    const QString folder = QDir(parent).filePath(name);
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath(QStringLiteral("DBNILAI.server")));
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(f.fileName()));
    f.write(setting.toUtf8());
    return folder;
}

// The connection lives for this one call.
void run(const QString& sql, const QString& folder) {
    data::Connection c;
    c.Open(data::connectionStringFor(folder));
    c.handle()->runScript(sql);
}

} // namespace

// Below /tmp, which the server's user (nobody, when the tests run as root)
// can reach, with a socket path well inside what a Unix socket takes.
OwnServer::OwnServer() : m_dir(QStringLiteral("/tmp/tovarin-own-XXXXXX")) {
    // A temporary folder starts out closed to other users. Execute permission for group and others
    // lets them pass through to the server's folder without listing what is in it.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ExeGroup | QFile::ExeOther);
    m_server = QDir(m_dir.path()).filePath(QStringLiteral("pg"));
    script({QStringLiteral("start"), m_server, toolPath(QStringLiteral("tovarin-admin")),
            QStringLiteral("durable")});
    const QString folders = QDir(m_dir.path()).filePath(QStringLiteral("folders"));
    m_maintenance =
        makeFolder(folders, QStringLiteral("maintenance"),
                   QStringLiteral("host = %1\ndbname = postgres\nuser = postgres\n").arg(m_server));
    m_superuser =
        makeFolder(folders, QStringLiteral("superuser"),
                   QStringLiteral("host = %1\ndbname = tovarin\nuser = postgres\n").arg(m_server));
    m_folder = makeFolder(folders, QStringLiteral("office"),
                          QStringLiteral("host = %1\ndbname = tovarin\nuser = tovarin_owner\n"
                                         "owner_user = tovarin_owner\n")
                              .arg(m_server));
    // The role has to exist before the database can name it as owner. Both statements go through
    // the database postgres, since tovarin does not exist yet.
    run(QStringLiteral("create role tovarin_owner login createrole"), m_maintenance);
    run(QStringLiteral("create database tovarin owner tovarin_owner"), m_maintenance);
    if (runTool(QStringLiteral("tovarin-admin"),
                {QStringLiteral("init"), QStringLiteral("--server"), QStringLiteral("--dir"),
                 m_folder}) != 0)
        qFatal("the schema was not made on the test's own server %s", qPrintable(m_server));
    m_clerkFolder = makeFolder(
        folders, QStringLiteral("clerk"),
        QStringLiteral("host = %1\ndbname = tovarin\nuser = tovarin_clerk\n").arg(m_server));
}

OwnServer::~OwnServer() {
    // Runs before the members are destroyed, so the server is down when m_dir removes the files
    // under it.
    script({QStringLiteral("stop"), m_server});
}

void OwnServer::exec(const QString& sql) const {
    run(sql, m_superuser);
    // Its session kept for later is no client the test means to be there.
    data::engine::closeIdleSessions();
}

void OwnServer::crash() const {
    script({QStringLiteral("halt"), m_server, QStringLiteral("immediate")});
}

void OwnServer::restart() const {
    script({QStringLiteral("resume"), m_server});
}

void OwnServer::script(const QStringList& args) const {
    QProcess p;
    // The script's output goes straight to the test's own, so the message below names only the
    // command.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(qEnvironmentVariable("TOVARIN_SOURCE_DIR") + QStringLiteral("/tests/support/pgserver"),
            args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("tests/support/pgserver %s failed", qPrintable(args.join(QLatin1Char(' '))));
}

} // namespace tovarin::test
