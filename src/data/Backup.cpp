#include "Backup.h"

#include "AppFolder.h"
#include "Connection.h"
#include "ConnectionString.h"
#include "DbError.h"
#include "OfficeRecords.h"
#include "Schema.h"
#include "SchemaSteps.h"
#include "ServerBackup.h"
#include "ServerSetting.h"
#include "SqliteError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace tovarin::data::backup {

namespace {

QString engineText(int code) {
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("disk penuh");
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("folder tidak dapat ditulis");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("database sedang dikunci program lain");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("berkas rusak atau bukan database");
    case SQLITE_IOERR:
        return QStringLiteral("kesalahan baca atau tulis pada disk");
    case SQLITE_NOMEM:
        return QStringLiteral("memori komputer tidak cukup");
    case SQLITE_OK:
        return QString();
    default:
        return QStringLiteral("kesalahan database nomor %1").arg(code);
    }
}

// The engine's code for what a failed call of the system reports.
int engineCodeOf(int error) {
    switch (error) {
    case ENOSPC:
        return SQLITE_FULL;
    case EACCES:
    case EPERM:
    case EROFS:
        return SQLITE_READONLY;
    default:
        return SQLITE_IOERR;
    }
}

std::string describe(BackupError::Step step, const QString& file, const QString& detail) {
    const char* what = "";
    switch (step) {
    case BackupError::Step::Source:
        what = "cannot read the database ";
        break;
    case BackupError::Step::Target:
        what = "cannot create the copy ";
        break;
    case BackupError::Step::Copy:
        what = "copying failed into ";
        break;
    case BackupError::Step::Check:
        what = "the copy fails the integrity check: ";
        break;
    case BackupError::Step::Rename:
        what = "cannot put the copy in place: ";
        break;
    case BackupError::Step::InUse:
        what = "other connection(s) use the database; restore when everyone has closed the "
               "program: ";
        break;
    case BackupError::Step::Restore:
        what = "restore failed into ";
        break;
    }
    return (QString::fromLatin1(what) + file + QStringLiteral(": ") + detail).toStdString();
}

// An open SQLite handle, closed on every way out.
struct Db {
    sqlite3* db = nullptr;
    ~Db() { close(); }
    void close() {
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }
    QString error() const { return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"); }
};

void open(Db& d, const QString& path, int flags, BackupError::Step step) {
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &d.db, flags, nullptr);
    if (rc != SQLITE_OK)
        throw BackupError(step, path, d.error(), rc);
    sqlite3_extended_result_codes(d.db, 1);
}

// The rows of "pragma integrity_check": one row "ok" for a sound file.
QStringList integrity(sqlite3* db, int* code) {
    QStringList rows;
    sqlite3_stmt* stmt = nullptr;
    *code = sqlite3_prepare_v2(db, "pragma integrity_check", -1, &stmt, nullptr);
    if (*code != SQLITE_OK) {
        rows << QString::fromUtf8(sqlite3_errmsg(db));
        return rows;
    }
    while ((*code = sqlite3_step(stmt)) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    if (*code != SQLITE_DONE)
        rows << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return rows;
}

bool sound(const QStringList& rows, int code) {
    return code == SQLITE_DONE && rows == QStringList{QStringLiteral("ok")};
}

// How often another connection's change may start a copy of a few pages at
// a time again before the rest is copied in one step.
constexpr int restartsBeforeOneStep = 2;

// Copies every page of `from` into `to`, `pages` at a time, waiting while
// another connection holds a lock that the step needs. A change made by
// another connection between two steps starts the copy again; after
// restartsBeforeOneStep of them the rest is copied in one step, which keeps
// the read lock for the whole copy: the copy is one committed state, and
// writers wait for it within their busy limit instead of starting it again
// for as long as they go on saving.
void runBackup(sqlite3* to, sqlite3* from, int pages, const QString& target,
               BackupError::Step step) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        throw BackupError(step, target, QString::fromUtf8(sqlite3_errmsg(to)), sqlite3_errcode(to));
    const auto deadline = std::chrono::steady_clock::now() + lockPatience;
    int restarts = 0;
    int left = -1; // pages still to copy after the last step
    int rc;
    for (;;) {
        rc = sqlite3_backup_step(b, restarts >= restartsBeforeOneStep ? -1 : pages);
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_OK) {
            // Started again: more is left than after the step before.
            const int remaining = sqlite3_backup_remaining(b);
            if (left >= 0 && remaining > left)
                ++restarts;
            left = remaining;
            continue;
        }
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
            if (std::chrono::steady_clock::now() > deadline)
                break;
            sqlite3_sleep(10);
            continue;
        }
        break;
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        throw BackupError(step, target, QString::fromUtf8(sqlite3_errstr(rc)), rc);
}

QString temporaryBeside(const QString& target) {
    return target + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
}

// The piece a copy is written into, created empty and locked for as long as
// the copy runs: a cleanup elsewhere tells a copy under way from the leftover
// of one that was cut off by its lock, whatever the piece's age. (The lock is
// the system's own, beside the engine's locks on the file, and goes when the
// process ends, however it ends.)
class Piece {
public:
    explicit Piece(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        for (int attempt = 0; attempt < 3 && m_fd < 0; ++attempt) {
            // A copy holds the password hashes: its owner alone reads it,
            // whatever the umask, and so does its journal, which the
            // engine makes with the piece's mode.
            m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (m_fd >= 0 && ::fchmod(m_fd, 0600) != 0) {
                ::close(m_fd);
                m_fd = -1;
            }
            if (m_fd < 0)
                throw BackupError(BackupError::Step::Target, path,
                                  QString::fromLocal8Bit(std::strerror(errno)),
                                  engineCodeOf(errno));
            struct stat held {};
            struct stat named {};
            // A cleanup that removed the piece before it was locked leaves
            // this lock on a file without a name: made again.
            if (::flock(m_fd, LOCK_EX) != 0 || ::fstat(m_fd, &held) != 0 ||
                ::stat(name.constData(), &named) != 0 || held.st_ino != named.st_ino ||
                held.st_dev != named.st_dev) {
                ::close(m_fd);
                m_fd = -1;
            }
        }
        if (m_fd < 0)
            throw BackupError(BackupError::Step::Target, path,
                              QStringLiteral("berkas sementara tidak dapat dibuat"));
    }
    ~Piece() { ::close(m_fd); }
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

private:
    int m_fd = -1;
};

// Whether the piece `path` belongs to a copy under way (it holds the lock).
bool pieceInUse(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

// Removes from `dir` the pieces (".PID.part") and their journals left by copies
// that were cut off, of the file names `copies` matches; a copy under way
// keeps its own.
void removeLeftovers(const QDir& dir, const QString& copies) {
    const QRegularExpression piece(
        QStringLiteral("^(?:%1)\\.\\d+\\.part(?:-journal)?$").arg(copies),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!piece.match(name).hasMatch())
            continue;
        const QString part =
            dir.filePath(name.endsWith(QLatin1String("-journal")) ? name.chopped(8) : name);
        if (QFileInfo::exists(part) && pieceInUse(part))
            continue;
        QFile::remove(dir.filePath(name));
    }
}

int pageSize(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int size = 4096;
    if (sqlite3_prepare_v2(db, "pragma page_size", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        size = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return size;
}

// Whether two names lead to one file (compared by device and inode).
bool sameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

const QRegularExpression& dailyName() {
    static const QRegularExpression name(
        QStringLiteral("^DBNILAI-\\d{4}-\\d{2}-\\d{2}\\.(mdb|dump)$"),
        QRegularExpression::CaseInsensitiveOption);
    return name;
}

// Removes the oldest copies of a day's name (with `ending`) beyond `keep`.
void removeOldDailyCopies(const QDir& backups, const QString& ending, int keep) {
    QStringList daily;
    for (const QString& name : backups.entryList(QDir::Files, QDir::Name))
        if (dailyName().match(name).hasMatch() && name.endsWith(ending, Qt::CaseInsensitive))
            daily << name;
    daily.sort(Qt::CaseInsensitive);
    for (qsizetype i = 0; i + keep < daily.size(); ++i)
        QFile::remove(backups.filePath(daily[i]));
}

} // namespace

BackupError::BackupError(Step step, QString file, QString detail, int engineCode)
    : std::runtime_error(describe(step, file, detail)), m_step(step), m_file(std::move(file)),
      m_detail(std::move(detail)), m_code(engineCode) {}

QString BackupError::message() const {
    QString what;
    switch (m_step) {
    case Step::Source:
        what = QStringLiteral("Database tidak dapat dibaca:");
        break;
    case Step::Target:
        what = QStringLiteral("Berkas cadangan tidak dapat dibuat:");
        break;
    case Step::Copy:
        what = QStringLiteral("Database tidak dapat disalin ke:");
        break;
    case Step::Check:
        what = QStringLiteral("Salinan database tidak lolos pemeriksaan:");
        break;
    case Step::Rename:
        what = QStringLiteral("Berkas cadangan tidak dapat disimpan:");
        break;
    case Step::InUse:
        what = QStringLiteral("Database sedang dipakai komputer lain; pulihkan setelah semua "
                              "menutup program:");
        break;
    case Step::Restore:
        what = QStringLiteral("Salinan tidak dapat dipulihkan ke:");
        break;
    }
    // The engine's and the system's own words are English: the operator
    // reads the reason they mean; what() keeps them for the database tool.
    QString text = what + QLatin1Char('\r') + QDir::toNativeSeparators(m_file);
    const QString reason = m_code == 0 ? m_detail : engineText(m_code);
    if (!reason.isEmpty())
        text += QLatin1Char('\r') + reason;
    if (const QString advice = DbError::advice(cause()); !advice.isEmpty())
        text += QLatin1Char('\r') + advice;
    return text;
}

DbError::Cause BackupError::cause() const {
    return m_code == 0 ? DbError::Cause::Other : detail::causeOf(m_code);
}

bool BackupError::damagedSource() const {
    const int code = m_code & 0xff;
    return m_step == Step::Check ||
           (m_step != Step::Target && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT));
}

void copyDatabase(const QString& source, const QString& target, int pagesPerStep) {
    if (!QFileInfo(source).isFile())
        throw BackupError(BackupError::Step::Source, source,
                          QStringLiteral("berkas tidak ditemukan"));
    // Under another name (a linked folder, a second link) the target can be
    // the database itself; a copy renamed over it would cut a program that
    // has it open off from the file everybody else reads.
    if (sameFile(source, target))
        throw BackupError(BackupError::Step::Target, target,
                          QStringLiteral("salinan tidak boleh menimpa database itu sendiri"));
    const QFileInfo targetInfo(target);
    removeLeftovers(targetInfo.absoluteDir(), QRegularExpression::escape(targetInfo.fileName()));
    const QString part = temporaryBeside(target);
    struct RemovePart {
        const QString& path;
        bool keep = false;
        ~RemovePart() {
            if (!keep) {
                QFile::remove(path);
                QFile::remove(path + QStringLiteral("-journal"));
            }
        }
    } removePart{part};
    const Piece piece(part);
    {
        Db from;
        open(from, source, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, BackupError::Step::Source);
        sqlite3_busy_timeout(from.db, 200);
        Db to;
        open(to, part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
             BackupError::Step::Target);
        runBackup(to.db, from.db, pagesPerStep, target, BackupError::Step::Copy);
        to.close();
    }
    {
        Db check;
        open(check, part, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, BackupError::Step::Check);
        int code = 0;
        const QStringList rows = integrity(check.db, &code);
        if (!sound(rows, code))
            throw BackupError(BackupError::Step::Check, target, rows.join(QStringLiteral("; ")),
                              code == SQLITE_DONE ? SQLITE_CORRUPT : code);
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) !=
        0)
        throw BackupError(BackupError::Step::Rename, target,
                          QString::fromLocal8Bit(std::strerror(errno)), engineCodeOf(errno));
    removePart.keep = true;
}

bool isDatabaseFile(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

QString whatIsWrong(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("tidak dapat dibaca (%1)").arg(f.errorString());
    f.close();
    if (!isDatabaseFile(file))
        return QStringLiteral("bukan database SQLite");
    Db d;
    try {
        open(d, file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, BackupError::Step::Source);
    } catch (const BackupError& e) {
        return QStringLiteral("tidak dapat dibuka: %1").arg(e.detail());
    }
    int code = 0;
    const QStringList rows = integrity(d.db, &code);
    if (!sound(rows, code))
        return QStringLiteral("tidak lolos pemeriksaan keutuhan: %1")
            .arg(rows.mid(0, 3).join(QStringLiteral("; ")));
    QStringList missing;
    for (const QString& table : tableNames()) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(d.db,
                           "select 1 from sqlite_master where type = 'table' and name = ? "
                           "collate nocase",
                           -1, &stmt, nullptr);
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_ROW)
            missing << table;
        sqlite3_finalize(stmt);
    }
    if (!missing.isEmpty())
        return QStringLiteral("bukan database Tovarin: tidak memiliki tabel %1")
            .arg(missing.join(QStringLiteral(", ")));
    return QString();
}

void restoreInto(const QString& file, const QString& target,
                 const std::function<void()>& beforeReplacing) {
    if (sameFile(file, target))
        throw BackupError(BackupError::Step::Source, file,
                          QStringLiteral("berkas itu adalah database itu sendiri"));
    Db from;
    open(from, file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, BackupError::Step::Source);
    // The database goes in with every schema step that an older file lacks
    // (the history table among them), so a program that has the target open
    // goes on recording, and so storing, its changes without a moment's gap;
    // a file of a newer program is refused.
    Db staged;
    open(staged, QStringLiteral(":memory:"),
         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
         BackupError::Step::Source);
    sqlite3_exec(staged.db,
                 ("pragma page_size = " + QByteArray::number(pageSize(from.db))).constData(),
                 nullptr, nullptr, nullptr);
    runBackup(staged.db, from.db, -1, file, BackupError::Step::Source);
    try {
        upgradeOpenFile(staged.db, file);
    } catch (const DbError& e) {
        // A newer program's copy: the operator reads why.
        if (e.cause() == DbError::Cause::Newer)
            throw BackupError(BackupError::Step::Source, file,
                              DbError::summary(e.cause()) + QLatin1Char(' ') +
                                  DbError::advice(e.cause()));
        throw BackupError(BackupError::Step::Source, file, e.engineMessage(), SQLITE_ERROR);
    }
    from.close();
    Db to;
    open(to, target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, BackupError::Step::Target);
    sqlite3_busy_timeout(to.db, 200);
    if (beforeReplacing) {
        // Every other writer waits while the database as it is gets kept, so
        // no change is stored that would be in neither the kept nor the
        // restored database; readers go on.
        Db guard;
        open(guard, target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, BackupError::Step::Target);
        sqlite3_busy_timeout(
            guard.db,
            int(std::chrono::duration_cast<std::chrono::milliseconds>(lockPatience).count()));
        const int rc = sqlite3_exec(guard.db, "begin immediate", nullptr, nullptr, nullptr);
        const int code = rc & 0xff;
        // A file the engine cannot read as a database has no other writer.
        if (rc != SQLITE_OK && code != SQLITE_NOTADB && code != SQLITE_CORRUPT)
            throw BackupError(BackupError::Step::Target, target, guard.error(), rc);
        beforeReplacing();
        guard.close(); // ends the transaction; the copy below takes the lock at once
    }
    // All pages in one step: the target changes in a single transaction.
    try {
        runBackup(to.db, staged.db, -1, target, BackupError::Step::Copy);
    } catch (const BackupError& e) {
        const int code = e.engineCode() & 0xff;
        if (code != SQLITE_NOTADB && code != SQLITE_CORRUPT)
            throw;
        // No program can work on a file the engine cannot read as a
        // database; it is replaced by a copy that has passed the check.
        to.close();
        copyDatabase(file, target);
    }
}

QString databaseIn(const QString& folder) {
    return findFileIgnoringCase(folder, QStringLiteral("DBNILAI.mdb"));
}

bool hasDatabase(const QString& folder) {
    return QFileInfo::exists(QDir(folder).filePath(QLatin1String(ServerSetting::fileName))) ||
           QFileInfo::exists(databaseIn(folder));
}

QDate today() {
    const QString fixed = qEnvironmentVariable("TOVARIN_TODAY");
    if (!fixed.isEmpty()) {
        const QDate day = QDate::fromString(fixed, Qt::ISODate);
        if (day.isValid())
            return day;
    }
    return QDate::currentDate();
}

QString backupFolder(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("backup"));
}

QString dailyBackupPath(const QString& folder, const QDate& day) {
    return QDir(backupFolder(folder))
        .filePath(QStringLiteral("DBNILAI-%1.mdb").arg(day.toString(Qt::ISODate)));
}

QString runDailyBackup(const QString& folder, const QDate& day, int keep) {
    const QString target = dailyBackupPath(folder, day);
    const QString dir = backupFolder(folder);
    const QDir backups(dir);
    // Pieces left by copies that were cut off, of any day: the copy and its
    // journal, also when the day already has its copy.
    if (QFileInfo(dir).isDir())
        removeLeftovers(backups, QStringLiteral(".+"));
    if (QFileInfo::exists(target))
        return QString();
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir())
        throw BackupError(BackupError::Step::Target, dir,
                          QStringLiteral("folder tidak dapat dibuat"));
    copyDatabase(databaseIn(folder), target);
    removeOldDailyCopies(backups, QStringLiteral(".mdb"), keep);
    return target;
}

DailyBackup::DailyBackup(QObject* parent) : QObject(parent) {}

DailyBackup::~DailyBackup() {
    wait();
}

void DailyBackup::wait() {
    if (m_thread.joinable())
        m_thread.join();
}

namespace {
// Whether the folder's database is a server's (an unreadable setting says so
// at the first connection).
bool onServer(const QString& folder) {
    try {
        return ServerSetting::find(folder).has_value();
    } catch (const DbError&) {
        return true;
    }
}
} // namespace

QString copyEnding(const QString& folder) {
    return onServer(folder) ? QStringLiteral(".dump") : QStringLiteral(".mdb");
}

bool isCopyFile(const QString& folder, const QString& file) {
    return onServer(folder) ? isDumpFile(file) : isDatabaseFile(file);
}

QString whatIsWrongWithCopy(const QString& folder, const QString& file) {
    if (!onServer(folder))
        return whatIsWrong(file);
    if (!isDumpFile(file))
        return QStringLiteral("bukan salinan database server");
    return whatIsWrongWithDump(file);
}

QFileInfoList listCopies(const QString& folder) {
    return QDir(backupFolder(folder))
        .entryInfoList({QLatin1Char('*') + copyEnding(folder)}, QDir::Files, QDir::Name);
}

void makeCopy(const QString& folder, const QString& target) {
    std::optional<ServerSetting> setting;
    try {
        setting = ServerSetting::find(folder);
    } catch (const DbError& e) {
        throw BackupError(BackupError::Step::Source, e.subject(), e.engineMessage());
    }
    if (!setting) {
        copyDatabase(databaseIn(folder), target);
        return;
    }
    dumpServer(*setting, target);
    // The server records it, so that the login of any PC knows of it. The
    // copy is sound whether or not the record could be written.
    try {
        Connection c;
        c.Open(connectionStringFor(folder));
        office::recordBackup(c, QFileInfo(target).absoluteFilePath());
    } catch (const DbError&) {
    }
}

QString scheduledCopy(const QString& folder, const QDate& day, int keep) {
    const QString dir = backupFolder(folder);
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir())
        throw BackupError(BackupError::Step::Target, dir,
                          QStringLiteral("folder tidak dapat dibuat"));
    const QString ending = copyEnding(folder);
    const QString target =
        QDir(dir).filePath(QStringLiteral("DBNILAI-%1%2").arg(day.toString(Qt::ISODate), ending));
    if (QFileInfo(target).isFile() && !isCopyFile(folder, target))
        throw BackupError(BackupError::Step::Target, target,
                          QStringLiteral("berkas ini ada dan bukan salinan database"));
    makeCopy(folder, target);
    removeOldDailyCopies(QDir(dir), ending, keep);
    return target;
}

QString keptCopyPath(const QString& folder) {
    return QDir(backupFolder(folder))
        .filePath(
            QStringLiteral("DBNILAI-before-restore-%1%2")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")),
                     copyEnding(folder)));
}

void restoreCopy(const QString& folder, const QString& source, const QString& kept,
                 const std::function<void(const QString&)>& damagedKept) {
    if (!QDir().mkpath(QFileInfo(kept).absolutePath()))
        throw BackupError(
            BackupError::Step::Target, kept,
            QStringLiteral("folder %1 tidak dapat dibuat").arg(QFileInfo(kept).absolutePath()));
    if (onServer(folder)) {
        restoreServer(folder, source, kept);
        return;
    }
    const QString target = databaseIn(folder);
    const auto keepCurrent = [&] {
        try {
            copyDatabase(target, kept);
        } catch (const BackupError& e) {
            // A damaged database is what a restore is for: it is kept as it
            // is, byte for byte, and replaced.
            if (!e.damagedSource())
                throw;
            QFile::remove(kept);
            if (!QFile::copy(target, kept) ||
                !QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                throw BackupError(BackupError::Step::Target, kept,
                                  QStringLiteral("database yang rusak (%1) tidak dapat disimpan "
                                                 "di sana")
                                      .arg(e.detail()));
            if (damagedKept)
                damagedKept(e.detail());
        }
    };
    restoreInto(source, target, keepCurrent);
}

QString serverBackupReminder(const QString& folder, const QDateTime& now) {
    // The server's record of its backups, whichever PC or job made them;
    // a database made before it kept one is judged by this PC's folder.
    std::optional<bool> recent;
    try {
        Connection c;
        c.Open(connectionStringFor(folder));
        recent = office::recentBackup(c);
    } catch (const DbError&) {
        return QString(); // the connection itself tells what is wrong
    }
    if (!recent.has_value()) {
        const QDir backups(backupFolder(folder));
        for (const QFileInfo& f : backups.entryInfoList({QStringLiteral("*.dump")}, QDir::Files))
            if (f.lastModified().secsTo(now) < 24 * 3600)
                recent = true;
    }
    if (recent == true)
        return QString();
    return QStringLiteral(
        "Database ada di server dan tidak ada cadangan server dari sehari terakhir.\r"
        "Jadwalkan di server atau di PC administrator, setiap malam:\r"
        "tovarin-admin backup --auto");
}

void DailyBackup::start(const QString& folder, const QDate& day, bool remind) {
    wait();
    bool server = false;
    try {
        server = ServerSetting::find(folder).has_value();
    } catch (const DbError&) {
        server = true; // the connection says what is wrong with the setting
    }
    if (server) {
        // A server is copied by its own tools; the login only reminds.
        const QString reminder =
            remind ? serverBackupReminder(folder, QDateTime::currentDateTime()) : QString();
        if (!reminder.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, reminder] { emit failed(reminder); }, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(
                this, [this] { emit finished(QString()); }, Qt::QueuedConnection);
        return;
    }
    m_thread = std::thread([this, folder, day] {
        QString made;
        QString failure;
        try {
            made = runDailyBackup(folder, day);
        } catch (const BackupError& e) {
            failure = e.message();
        } catch (const std::exception&) {
            failure = QStringLiteral("Terjadi kesalahan yang tidak terduga.");
        }
        QMetaObject::invokeMethod(
            this,
            [this, made, failure] {
                if (failure.isEmpty())
                    emit finished(made);
                else
                    emit failed(QStringLiteral("Cadangan harian database gagal dibuat.\r") +
                                failure +
                                QStringLiteral("\rPekerjaan dapat dilanjutkan; cadangan dicoba "
                                               "lagi pada login berikutnya."));
            },
            Qt::QueuedConnection);
    });
}

} // namespace tovarin::data::backup
