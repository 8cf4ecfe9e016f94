/*
 * Plays another PC that holds a shared database, by writing and refreshing the lock file beside
 * it. Setup failures end the test program through qFatal.
 */
#include "ShareHolder.h"

#include <QFile>

namespace tovarin::test {

using data::sharelock::Holder;

void declareShared(const TestFolder& folder) {
    // Opening for writing is enough to create the file; it stays empty.
    QFile declaration(data::sharelock::declarationFor(folder.databasePath()));
    if (!declaration.open(QIODevice::WriteOnly))
        qFatal("cannot declare %s shared", qPrintable(folder.path()));
}

OtherPcOnShare::OtherPcOnShare(const TestFolder& folder, const QString& since)
    : m_file(data::sharelock::lockFileFor(folder.databasePath())) {
    m_holder.operatorName = QStringLiteral("SITI");
    m_holder.computer = QStringLiteral("TU-PC3");
    m_holder.program = QStringLiteral("program lain");
    m_holder.since = since;
    if (!data::sharelock::writeLockFile(m_file, m_holder))
        qFatal("cannot write %s", qPrintable(m_file));
    // The beat counter advances in the lambda's own copy, so holder() keeps its first values. The
    // lambda uses m_file through this, so beating must stop before the object goes.
    m_heartbeat.start([this, beating = m_holder]() mutable {
        ++beating.beat;
        data::sharelock::writeLockFile(m_file, beating);
        return true;
    });
}

OtherPcOnShare::~OtherPcOnShare() {
    stopBeating();
}

void OtherPcOnShare::stopBeating() {
    m_heartbeat.stop();
}

Holder lockHolder(const TestFolder& folder) {
    const auto text =
        data::sharelock::readLockFile(data::sharelock::lockFileFor(folder.databasePath()));
    return text ? Holder::parse(*text) : Holder();
}

} // namespace tovarin::test
