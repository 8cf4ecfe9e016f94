#include "ShareHolder.h"

#include <QFile>

namespace tovarin::test {

using data::sharelock::Holder;

void declareShared(const TestFolder& folder) {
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
    m_thread = std::thread([this] {
        Holder beating = m_holder;
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, data::sharelock::beatInterval(), [this] { return m_stop; })) {
            ++beating.beat;
            data::sharelock::writeLockFile(m_file, beating);
        }
    });
}

OtherPcOnShare::~OtherPcOnShare() {
    stopBeating();
}

void OtherPcOnShare::stopBeating() {
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

Holder lockHolder(const TestFolder& folder) {
    const auto text =
        data::sharelock::readLockFile(data::sharelock::lockFileFor(folder.databasePath()));
    return text ? Holder::parse(*text) : Holder();
}

} // namespace tovarin::test
