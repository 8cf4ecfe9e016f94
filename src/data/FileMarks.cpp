#include "FileMarks.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace tovarin::data {

namespace {

// One byte of the side file per mark; the file itself stays empty.
struct flock range(short type, qlonglong mark) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(mark);
    lock.l_len = 1;
    return lock;
}

} // namespace

FileMarks::FileMarks(QString databasePath) : m_path(sideFile(databasePath)) {}

FileMarks::~FileMarks() {
    if (m_fd >= 0)
        ::close(m_fd);
}

QString FileMarks::sideFile(const QString& databasePath) {
    if (databasePath.isEmpty())
        return {};
    const QFileInfo db(databasePath);
    return db.dir().filePath(db.completeBaseName() + QStringLiteral(".holds"));
}

bool FileMarks::open() {
    if (m_fd >= 0)
        return true;
    if (m_path.isEmpty())
        return false;
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    return m_fd >= 0;
}

void FileMarks::hold(qlonglong mark) {
    if (m_held.contains(mark) || !open())
        return;
    // Shared: several sessions of one program hold its mark at once.
    struct flock lock = range(F_RDLCK, mark);
    if (::fcntl(m_fd, F_OFD_SETLK, &lock) == 0)
        m_held.insert(mark);
}

void FileMarks::release(qlonglong mark) {
    if (!m_held.remove(mark))
        return;
    struct flock lock = range(F_UNLCK, mark);
    ::fcntl(m_fd, F_OFD_SETLK, &lock);
}

bool FileMarks::heldElsewhere(qlonglong mark) {
    if (!QFileInfo::exists(m_path))
        return false; // nobody has ever held a mark here
    if (!open())
        return true;
    // Would a lock of our own conflict? Only another open file's can: this
    // session's own are never reported.
    struct flock lock = range(F_WRLCK, mark);
    if (::fcntl(m_fd, F_OFD_GETLK, &lock) != 0)
        return true;
    return lock.l_type != F_UNLCK;
}

} // namespace tovarin::data
