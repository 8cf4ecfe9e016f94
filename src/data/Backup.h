#pragma once

#include "DbError.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace tovarin::data::backup {

// How long a copy or a restore waits for the locks of other programs before it
// gives up.
constexpr std::chrono::seconds lockPatience{60};

// How many daily copies backup/ keeps: the newest, by the date in their names.
constexpr int dailyBackupsKept = 14;

// A copy that could not be made. message() is the Indonesian text for the
// operator and the database tool, lines separated by a carriage return;
// what() says it in English, for a log.
// `detail` is the engine's or the system's text, given with its engine code,
// or, with no code, an Indonesian text of this layer.
class BackupError : public std::runtime_error {
public:
    // InUse: other clients work on the server's database; Restore: the server
    // refused the copy being put in place (its database is then as it was).
    enum class Step { Source, Target, Copy, Check, Rename, InUse, Restore };
    BackupError(Step step, QString file, QString detail, int engineCode = 0);

    Step step() const { return m_step; }
    const QString& file() const { return m_file; }
    const QString& detail() const { return m_detail; }
    QString message() const;
    // The file read was damaged or not a database: no sound copy can be made
    // of it (rather than a failure of the copy's own folder or disk).
    bool damagedSource() const;
    int engineCode() const { return m_code; }
    // What the office can do about it (a lock, the folder's rights, a full disk).
    DbError::Cause cause() const;

private:
    Step m_step;
    QString m_file;
    QString m_detail;
    int m_code;
};

// A consistent copy of the database file `source`, made with the engine's
// online backup API, so it is right while the program has the file open and
// writes to it: a writer waits for at most one step of `pagesPerStep` pages,
// and a change made between steps starts the copy again; after two such
// starts the rest is copied in one step (writers then wait for the whole
// copy, a second or two for a file of 50 MB), so it ends while others save. The copy is written
// to a temporary file beside `target`, passes the integrity check, and only
// then replaces `target`. The pieces that copies to `target` cut off earlier
// left beside it are removed first (a copy under way elsewhere holds a lock on
// its own and keeps it). Throws BackupError; `target` is then untouched.
void copyDatabase(const QString& source, const QString& target, int pagesPerStep = 1024);

// Whether `file` begins as every SQLite database does: a former copy (sound or
// not) rather than some other file.
bool isDatabaseFile(const QString& file);

// Why `file` cannot be taken for DBNILAI.mdb (not an SQLite file, damaged,
// or lacking some of the fourteen tables), or empty when it can.
QString whatIsWrong(const QString& file);

// Writes the database `file` over the database `target` through the backup
// API, in one write transaction of `target`: a program that has it open sees
// either the old or the new database, and the new one holds the history
// table even when `file` was made before it. A `target` so damaged that the engine
// cannot read it as a database is replaced whole by a checked copy of `file`.
// `beforeReplacing` (keeping the database as it is) runs while no other
// connection can write to `target`, just before it is replaced. Throws
// BackupError, and whatever `beforeReplacing` throws; `target` is then untouched.
void restoreInto(const QString& file, const QString& target,
                 const std::function<void()>& beforeReplacing = {});

// The application folder's database file (found without regard to case).
QString databaseIn(const QString& folder);
// Whether the application folder has a database: the server its setting
// names, or the file.
bool hasDatabase(const QString& folder);

// Today for the daily copies: the computer's date, or TOVARIN_TODAY=YYYY-MM-DD.
QDate today();
QString backupFolder(const QString& folder); // <folder>/backup
QString dailyBackupPath(const QString& folder, const QDate& day);

// Removes the pieces of copies cut off in backup/ (whatever their age, but
// not those of a copy under way), makes the day's copy
// backup/DBNILAI-YYYY-MM-DD.mdb unless it exists, then removes the oldest
// daily copies beyond `keep`. Returns the file made, or
// empty when the day already had its copy. Throws BackupError.
QString runDailyBackup(const QString& folder, const QDate& day, int keep = dailyBackupsKept);

// The copies of an application folder's database, whichever engine holds it:
// a checked copy of the file DBNILAI.mdb, or on a server a dump of pg_dump
// that has been read back.

// How the name of a copy of the folder's database ends: ".mdb", or ".dump"
// on a server.
QString copyEnding(const QString& folder);
// Whether `file` begins as a copy of the folder's database does (sound or
// not), rather than being some other file.
bool isCopyFile(const QString& folder, const QString& file);
// Why `file` cannot be restored into the folder's database, or empty when it
// can (whatIsWrong, or on a server what pg_restore says of it).
QString whatIsWrongWithCopy(const QString& folder, const QString& file);
// The copies in the folder's backup folder (*.mdb, or *.dump on a server).
QFileInfoList listCopies(const QString& folder);
// A checked copy of the folder's database in `target` (copyDatabase, or a
// dump read back). Throws BackupError; `target` is then untouched.
void makeCopy(const QString& folder, const QString& target);
// The copy a schedule makes (tovarin-admin backup --auto, e.g. every night):
// backup/DBNILAI-YYYY-MM-DD with the copies' ending, the folder made when
// missing, an earlier copy of the same day replaced; then the oldest such
// copies beyond `keep` are removed. Returns the file made. Throws
// BackupError.
QString scheduledCopy(const QString& folder, const QDate& day, int keep = dailyBackupsKept);
// Where the database as it was before a restore is kept:
// backup/DBNILAI-before-restore-YYYY-MM-DD-HHMMSS with the copies' ending.
QString keptCopyPath(const QString& folder);
// Puts the copy `source` in the place of the folder's database, keeping the
// database as it was in `kept` first. On the file (restoreInto) this happens
// while no other program can write, so every stored change is in the kept or
// in the restored database, and a database too damaged to copy is kept byte
// for byte (`damagedKept` is then told the engine's reason). On a server it
// is refused (Step::InUse) while other clients are connected. Throws
// BackupError; the database is then as it was.
void restoreCopy(const QString& folder, const QString& source, const QString& kept,
                 const std::function<void(const QString&)>& damagedKept = {});

// On a server the daily copy is the office's scheduled `tovarin-admin backup`:
// empty when a *.dump of the folder's backup folder is less than a day old,
// otherwise the reminder the login shows.
QString serverBackupReminder(const QString& folder, const QDateTime& now);

// Runs runDailyBackup on a thread of its own, so the windows go on at once
// (on a server: serverBackupReminder, told through `failed`). The signals
// arrive on the thread this object lives on. The destructor waits for a copy
// under way.

class DailyBackup : public QObject {
    Q_OBJECT
public:
    explicit DailyBackup(QObject* parent = nullptr);
    ~DailyBackup() override;
    // `remind`: whether a missing server copy is told (to administrators;
    // a clerk can do nothing about it).
    void start(const QString& folder, const QDate& day, bool remind = true);
    void wait();

signals:
    void finished(const QString& made);
    // The Indonesian text for the operator.
    void failed(const QString& message);

private:
    std::thread m_thread;
};

} // namespace tovarin::data::backup
