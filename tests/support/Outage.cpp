/*
 * Takes the database away and gives it back, in one of two ways fixed by the constructor. With
 * m_server empty a second connection locks the file; otherwise a private server is halted and
 * resumed through the pgserver script. Folders meant for that server must be made after the
 * constructor, which redirects TOVARIN_TEST_PG.
 */
#include "Outage.h"

#include "support/Tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace tovarin::test {

namespace {
// How long a step waits for the file's lock (the other program's) on the file.
constexpr int lockWaitMs = 200;
} // namespace

Outage::Outage() {
    if (!TestFolder::onServer()) {
        m_busyTimeoutMs = data::Connection::busyTimeoutMs();
        data::Connection::setBusyTimeoutMs(lockWaitMs);
        return;
    }
    // A short path the server's user may reach (as root the server runs as
    // nobody): its socket lies in its folder.
    m_server = QDir::temp().filePath(
        QStringLiteral("tovarin-outage-%1").arg(QCoreApplication::applicationPid()));
    server({QStringLiteral("start"), m_server, toolPath(QStringLiteral("tovarin-admin")),
            QStringLiteral("durable")});
    m_sharedPg = qgetenv("TOVARIN_TEST_PG");
    qputenv("TOVARIN_TEST_PG", m_server.toUtf8());
}

Outage::~Outage() {
    // An outage still open is ended first, so the lock is gone before the old timeout returns.
    if (m_interrupted)
        resume();
    if (m_server.isEmpty()) {
        data::Connection::setBusyTimeoutMs(m_busyTimeoutMs);
        return;
    }
    qputenv("TOVARIN_TEST_PG", m_sharedPg);
    server({QStringLiteral("stop"), m_server});
}

void Outage::server(const QStringList& args) const {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(qEnvironmentVariable("TOVARIN_SOURCE_DIR") + QStringLiteral("/tests/support/pgserver"),
            args);
    // False on a timeout of two minutes and also when the script could not be started.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("pgserver %s failed: %s", qPrintable(args.join(QLatin1Char(' '))),
               p.readAll().constData());
}

void Outage::interrupt(const TestFolder& folder, bool killed) {
    m_interrupted = true;
    if (!m_server.isEmpty()) {
        server({QStringLiteral("halt"), m_server,
                killed ? QStringLiteral("immediate") : QStringLiteral("fast")});
        return;
    }
    m_lock = std::make_unique<data::Connection>();
    m_lock->Open(folder.connectionString());
    // The open transaction is the lock; it writes nothing, and resume() rolls it back.
    m_lock->handle()->runScript(QStringLiteral("begin exclusive"));
}

void Outage::resume() {
    m_interrupted = false;
    if (!m_server.isEmpty()) {
        server({QStringLiteral("resume"), m_server});
        return;
    }
    m_lock->handle()->runScript(QStringLiteral("rollback"));
    m_lock.reset();
}

} // namespace tovarin::test
