#include "ShareLock.h"

#include "Backup.h"
#include "DbError.h"
#include "Holds.h"
#include "ServerSetting.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUuid>

#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tovarin::data::sharelock {

namespace {

const QByteArray firstLine = QByteArrayLiteral("Tovarin DBNILAI.lock");

// The file system types of shares, as statfs() tells them.
bool networkType(unsigned long type) {
    switch (type) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFE534D42UL: // SMB2
    case 0xFF534D42UL: // CIFS
    case 0x01021997UL: // 9p
    case 0x5346414FUL: // AFS
    case 0x6B414653UL: // kAFS
    case 0x73757245UL: // Coda
    case 0x564CUL:     // NCP
    case 0x00C36400UL: // Ceph
        return true;
    default:
        return false;
    }
}

constexpr unsigned long fuseType = 0x65735546UL;

// The programs behind a FUSE mount that reach another computer.
bool networkFuse(const QString& type) {
    static const QStringList remote{
        QStringLiteral("fuse.sshfs"),      QStringLiteral("fuse.smbnetfs"),
        QStringLiteral("fuse.gvfsd-fuse"), QStringLiteral("fuse.rclone"),
        QStringLiteral("fuse.s3fs"),       QStringLiteral("fuse.davfs"),
        QStringLiteral("fuse.curlftpfs"),  QStringLiteral("fuse.glusterfs"),
    };
    return remote.contains(type, Qt::CaseInsensitive);
}

// mountinfo writes blanks and the like in a path as octal escapes.
QString unescapeMountPath(const QByteArray& field) {
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QFile::decodeName(out);
}

// The type of the mount that holds `path` ("fuse.sshfs"), from the
// longest mount point above it.
QString mountType(const QString& path) {
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return QString();
    QString best;
    QString type;
    for (const QByteArray& line : info.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf(QByteArrayLiteral("-"));
        if (fields.size() < 5 || separator < 0 || separator + 1 >= fields.size())
            continue;
        const QString point = unescapeMountPath(fields[4]);
        const bool above = path == point || point == QLatin1String("/") ||
                           path.startsWith(point + QLatin1Char('/'));
        if (above && point.size() >= best.size()) {
            best = point;
            type = QString::fromUtf8(fields[separator + 1]);
        }
    }
    return type;
}

DbError::Cause causeOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return DbError::Cause::ReadOnly;
    case ENOSPC:
        return DbError::Cause::Full;
    default:
        return DbError::Cause::Other;
    }
}

[[noreturn]] void cannotWrite(const QString& file, int error) {
    throw DbError(DbError::Kind::Open, file,
                  QStringLiteral("the lock file cannot be written: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(error))),
                  causeOf(error));
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    // No fsync: a share sends the bytes at close, before the rename; a lock
    // file that a crash of this PC leaves empty names nobody and goes stale.
    return true;
}

enum class Made { Yes, Exists, Failed };

// Creates the lock file only where there is none (the share's own exclusive
// create decides between two newcomers).
Made createLockFile(const QString& lockFile, const Holder& holder, int* error) {
    const QByteArray name = QFile::encodeName(lockFile);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = errno;
        return errno == EEXIST ? Made::Exists : Made::Failed;
    }
    const bool ok = writeAll(fd, holder.text());
    *error = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(name.constData());
        return Made::Failed;
    }
    return Made::Yes;
}

QString besideName(const QString& lockFile, const char* ending) {
    return lockFile + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(12) +
           QLatin1String(ending);
}

QString field(const QString& text) {
    QString clean = text;
    clean.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return clean;
}

std::chrono::milliseconds pollInterval() {
    return std::clamp(beatInterval() / 4, std::chrono::milliseconds(10),
                      std::chrono::milliseconds(250));
}

// The claim on one stale lock: a file named by the stale lock's bytes,
// created only where there is none, so that of the newcomers that judged the
// same stale lock exactly one replaces it.
QString claimFor(const QString& lockFile, const QByteArray& stale) {
    return lockFile + QLatin1Char('.') +
           QString::fromLatin1(
               QCryptographicHash::hash(stale, QCryptographicHash::Sha1).toHex().left(16)) +
           QStringLiteral(".claim");
}

enum class Claim { Done, Claimed, Changed };

// Runs `replace` while the lock file still holds `stale`, as the only
// newcomer that does: Claimed when another newcomer's claim stands (an
// `orphaned` one, left by a newcomer that died in the middle, is removed
// first), Changed when the lock is no longer the stale one. The claim goes
// once the lock is replaced: a newcomer late with the same stale bytes then
// finds the lock changed.
template <typename Replace>
Claim claimStale(const QString& lockFile, const QByteArray& stale, bool orphaned, Replace replace) {
    const QByteArray claim = QFile::encodeName(claimFor(lockFile, stale));
    if (orphaned)
        ::unlink(claim.constData());
    const int fd = ::open(claim.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return Claim::Claimed;
    ::close(fd);
    const auto unclaim = qScopeGuard([&] { ::unlink(claim.constData()); });
    const std::optional<QByteArray> now = readLockFile(lockFile);
    if (!now || *now != stale)
        return Claim::Changed;
    return replace() ? Claim::Done : Claim::Changed;
}

} // namespace

QString lockFileFor(const QString& databaseFile) {
    return QFileInfo(databaseFile).absoluteDir().filePath(QLatin1String(lockFileName));
}

QString declarationFor(const QString& databaseFile) {
    return QFileInfo(databaseFile).absoluteDir().filePath(QLatin1String(declarationFileName));
}

bool onNetworkFileSystem(const QString& folder) {
    const QString path = QFileInfo(folder).canonicalFilePath();
    struct statfs fs {};
    if (path.isEmpty() || ::statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return false;
    const auto type = static_cast<unsigned long>(fs.f_type);
    if (networkType(type))
        return true;
    return type == fuseType && networkFuse(mountType(path));
}

bool isShared(const QString& databaseFile) {
    return QFileInfo::exists(declarationFor(databaseFile)) ||
           onNetworkFileSystem(QFileInfo(databaseFile).absolutePath());
}

std::chrono::milliseconds beatInterval() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TOVARIN_SHARE_BEAT_MS", &ok);
    return std::chrono::milliseconds(ok && ms > 0 ? ms : 5000);
}

std::chrono::milliseconds staleWait() {
    return 4 * beatInterval();
}

QByteArray Holder::text() const {
    return firstLine + "\nOperator=" + field(operatorName).toUtf8() +
           "\nKomputer=" + field(computer).toUtf8() + "\nProgram=" + field(program).toUtf8() +
           "\nSejak=" + field(since).toUtf8() + "\nDenyut=" + QByteArray::number(beat) + "\n";
}

Holder Holder::parse(const QByteArray& text) {
    Holder h;
    const QList<QByteArray> lines = text.split('\n');
    if (lines.value(0).trimmed() != firstLine)
        return h;
    for (const QByteArray& line : lines) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
        if (key == "Operator")
            h.operatorName = value;
        else if (key == "Komputer")
            h.computer = value;
        else if (key == "Program")
            h.program = value;
        else if (key == "Sejak")
            h.since = value;
        else if (key == "Denyut")
            h.beat = value.toLongLong();
    }
    return h;
}

QString Holder::message() const {
    const QString who = operatorName.isEmpty() ? QStringLiteral("pemakai lain") : operatorName;
    const QString pc = computer.isEmpty() ? QStringLiteral("komputer lain") : computer;
    // The time as the holder's clock wrote it, whatever this PC's says.
    const QString time = since.section(QLatin1Char(' '), -1);
    QString text = QStringLiteral("Database sedang dipakai oleh %1 di %2").arg(who, pc);
    if (!time.isEmpty())
        text += QStringLiteral(" sejak %1").arg(time);
    return text + QStringLiteral(".\rDatabase ini ada di folder jaringan: hanya satu program "
                                 "yang boleh memakainya pada satu waktu.\rTunggu sampai program "
                                 "itu ditutup, lalu coba lagi.");
}

std::optional<QByteArray> readLockFile(const QString& lockFile) {
    QFile f(lockFile);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

bool writeLockFile(const QString& lockFile, const Holder& holder) {
    const QString piece = besideName(lockFile, ".tmp");
    const QByteArray name = QFile::encodeName(piece);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, holder.text());
    const int error = errno;
    ::close(fd);
    if (!written || std::rename(name.constData(), QFile::encodeName(lockFile).constData()) != 0) {
        const int why = written ? errno : error;
        ::unlink(name.constData());
        errno = why;
        return false;
    }
    return true;
}

Finding watch(const QString& lockFile, const Progress& progress) {
    Finding f;
    const std::optional<QByteArray> first = readLockFile(lockFile);
    if (!first)
        return f;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + staleWait();
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pollInterval());
        if (progress)
            progress(int(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count()),
                     int(staleWait().count()));
        const std::optional<QByteArray> now = readLockFile(lockFile);
        if (!now)
            return f; // let go meanwhile
        if (*now != *first) {
            f.state = Finding::State::Live;
            f.holder = Holder::parse(*now);
            f.seen = *now;
            return f;
        }
    }
    f.state = Finding::State::Stale;
    f.holder = Holder::parse(*first);
    f.seen = *first;
    return f;
}

bool removeStale(const QString& lockFile, const Finding& finding) {
    return claimStale(lockFile, finding.seen, false, [&] { return QFile::remove(lockFile); }) ==
           Claim::Done;
}

ShareLock::ShareLock() = default;

ShareLock::~ShareLock() {
    release();
}

QString sharedDatabaseIn(const QString& folder) {
    try {
        if (ServerSetting::find(folder))
            return QString();
    } catch (const DbError&) {
        return QString(); // a server's setting, unreadable: the connection says so
    }
    const QString file = backup::databaseIn(folder);
    return isShared(file) ? file : QString();
}

bool ShareLock::take(const QString& folder, const QString& operatorName, const Progress& progress) {
    Holder me;
    me.operatorName = operatorName;
    me.computer = holds::computerName();
    me.program = holds::instanceId();
    return take(folder, me, progress);
}

bool ShareLock::take(const QString& folder, const Holder& identity, const Progress& progress) {
    release();
    m_lost = false;
    m_refusal = Holder();
    const QString database = sharedDatabaseIn(folder);
    if (database.isEmpty())
        return true;
    const QString file = lockFileFor(database);
    Holder me = identity;
    me.beat = 0;
    if (me.since.isEmpty())
        me.since = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const auto hold = [&] {
        m_file = file;
        m_me = me;
        m_heartbeat.start([this] { return beat(); });
        return true;
    };
    QByteArray claimedElsewhere; // a stale lock another newcomer had claimed
    for (int round = 0; round < 4; ++round) {
        int error = 0;
        const Made made = createLockFile(file, me, &error);
        if (made == Made::Yes)
            return hold();
        if (made == Made::Failed)
            cannotWrite(file, error);
        if (const auto present = readLockFile(file);
            present && Holder::parse(*present).program == me.program) {
            // This program's own, left by an earlier take of this run.
            if (!writeLockFile(file, me))
                cannotWrite(file, errno);
            return hold();
        }
        const Finding found = watch(file, progress);
        if (found.state == Finding::State::Live) {
            m_refusal = found.holder;
            return false;
        }
        if (found.state == Finding::State::None)
            continue;
        // Still the same stale lock a round after another newcomer claimed
        // it: that newcomer died in the middle of taking it over.
        const Claim claim = claimStale(file, found.seen, found.seen == claimedElsewhere, [&] {
            if (!writeLockFile(file, me))
                cannotWrite(file, errno);
            return true;
        });
        if (claim == Claim::Done)
            return hold();
        if (claim == Claim::Claimed)
            claimedElsewhere = found.seen;
    }
    // Newcomers kept meeting at the file: whoever holds it now is told.
    m_refusal = Holder::parse(readLockFile(file).value_or(QByteArray()));
    return false;
}

bool ShareLock::beat() {
    if (const auto present = readLockFile(m_file)) {
        const Holder now = Holder::parse(*present);
        if (!now.program.isEmpty() && now.program != m_me.program) {
            m_takenBy = now;
            m_lost = true; // taken over: this program's beat stalled too long
            return false;
        }
    }
    ++m_me.beat;
    writeLockFile(m_file, m_me); // a failed beat is tried again at the next one
    return true;
}

QString ShareLock::lostMessage() const {
    if (!m_lost)
        return QString();
    return m_takenBy.message()
               .section(QLatin1Char('\r'), 0, 0)
               .replace(QStringLiteral("sedang dipakai"), QStringLiteral("kini dipakai")) +
           QStringLiteral("\rProgram itu mengambil alih database karena program ini lama tidak "
                          "memberi tanda (komputer ini tertidur atau macet).\rPerubahan dari "
                          "program ini tidak lagi aman: tutup program ini sekarang.");
}

void ShareLock::release() {
    if (!m_heartbeat.started())
        return;
    m_heartbeat.stop();
    if (const auto present = readLockFile(m_file);
        present && Holder::parse(*present).program == m_me.program)
        QFile::remove(m_file);
    m_file.clear();
}

Heartbeat::~Heartbeat() {
    stop();
}

void Heartbeat::start(std::function<bool()> beat) {
    stop();
    m_stop = false;
    m_thread = std::thread([this, beat = std::move(beat)] {
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                if (m_wake.wait_for(lock, beatInterval(), [this] { return m_stop; }))
                    return;
            }
            if (!beat())
                return;
        }
    });
}

void Heartbeat::stop() {
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

} // namespace tovarin::data::sharelock
