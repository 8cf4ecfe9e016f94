#pragma once

#include "Progress.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// One program at a time on a database file that lies on a network share.
//
// The engine's own locks cannot be trusted on a share (NFS, SMB/CIFS, ...),
// so a program that works on such a file first takes the lock file
// DBNILAI.lock beside it: who (operator, PC, program instance), since when
// (as the holder's own clock wrote it) and a heartbeat counter that its
// program rewrites every beatInterval() while it runs. A newcomer that finds
// the file watches it for staleWait(): a counter that changes means a live
// holder (the newcomer is refused and told who it is); one that does not is
// the leftover of a program killed or a PC switched off, and is taken over.
// No clock of one PC is ever compared with another's. On a local folder
// nothing is taken: several programs of one PC share the file as before.
namespace tovarin::data::sharelock {

// The lock file beside the database file, and the file whose presence beside
// it declares the folder shared (a share this PC does not recognise, or the
// folder a PC shares with the others from its own disk).
QString lockFileFor(const QString& databaseFile);
QString declarationFor(const QString& databaseFile);
inline constexpr const char* lockFileName = "DBNILAI.lock";
inline constexpr const char* declarationFileName = "DBNILAI.shared";

// Whether `folder` lies on a network file system (NFS, SMB/CIFS, 9p, AFS,
// Coda, Ceph, sshfs and the like).
bool onNetworkFileSystem(const QString& folder);
// Whether the database file is to be held by one program at a time: its
// folder is a network share, or the declaration lies beside it.
bool isShared(const QString& databaseFile);
// The database file of the application folder when it is shared; empty on a
// local folder and for a server's database.
QString sharedDatabaseIn(const QString& folder);

// How often a holder rewrites its counter (TOVARIN_SHARE_BEAT_MS, for
// checks; 5 s), and how long a newcomer watches for a change (four beats).
std::chrono::milliseconds beatInterval();
std::chrono::milliseconds staleWait();

// What a lock file says.
struct Holder {
    QString operatorName;
    QString computer;
    QString program; // the program instance
    QString since;   // "yyyy-MM-dd HH:mm", by the holder's clock
    qlonglong beat = 0;

    // The file's contents, and back (a file that cannot be read as a lock
    // gives a holder with empty fields).
    QByteArray text() const;
    static Holder parse(const QByteArray& text);
    // "Database sedang dipakai oleh SITI di TU-PC3 sejak 14:05." and what to do.
    QString message() const;
};

// The lock file's bytes, or nothing when there is none.
std::optional<QByteArray> readLockFile(const QString& lockFile);
// Replaces the lock file as a whole (written beside it, then renamed), so a
// reader never sees half of it. Returns false when it cannot be written.
bool writeLockFile(const QString& lockFile, const Holder& holder);

// What a newcomer finds after watching the lock file for staleWait(): no
// lock, a live holder, or a stale one (its counter never moved).
struct Finding {
    enum class State { None, Live, Stale } state = State::None;
    Holder holder;
    QByteArray seen; // the bytes judged (a stale lock's, for its take-over)
};
// `progress` is told how far the wait has come, in milliseconds.
Finding watch(const QString& lockFile, const Progress& progress = {});

// Removes a stale lock file, but only the one `finding` judged: a lock taken
// over meanwhile by a newcomer is left. False when nothing was removed.
bool removeStale(const QString& lockFile, const Finding& finding);

// Runs `beat` every beatInterval() on a thread of its own, from start() until
// stop() (or the end of the object), or until `beat` returns false.
class Heartbeat {
public:
    Heartbeat() = default;
    ~Heartbeat();
    Heartbeat(const Heartbeat&) = delete;
    Heartbeat& operator=(const Heartbeat&) = delete;

    void start(std::function<bool()> beat);
    void stop();
    bool started() const { return m_thread.joinable(); }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
};

// The lock of one program instance, held from take() until release() or the
// end of the object; a thread of its own beats, so a long piece of work never
// makes it look stale.
class ShareLock {
public:
    ShareLock();
    ~ShareLock();
    ShareLock(const ShareLock&) = delete;
    ShareLock& operator=(const ShareLock&) = delete;

    // Takes the lock of the database file of the application folder `folder`
    // for `operatorName` on this PC and program instance, when the file is
    // shared; on a local folder or a server nothing is held and it returns
    // true. Returns false, holding nothing, while another program's lock
    // lives: refusal() names it. Waits up to staleWait() (a few rounds when
    // newcomers meet) when a lock file lies there. Throws DbError when the
    // lock file cannot be written.
    // `progress` is told how far a wait has come.
    bool take(const QString& folder, const QString& operatorName, const Progress& progress = {});
    // The same for another identity (a test playing another PC).
    bool take(const QString& folder, const Holder& identity, const Progress& progress = {});
    const Holder& refusal() const { return m_refusal; }
    // Whether a lock file is held (false on a local folder).
    bool held() const { return m_heartbeat.started(); }
    // Whether another program took the lock over while this one held it
    // (its heartbeat had stalled past the others' patience).
    bool lost() const { return m_lost; }
    // What the program then tells its clerk: who has the database now, and
    // to close this program.
    QString lostMessage() const;
    // Stops the heartbeat and removes the lock file if it is still this one's.
    void release();

private:
    bool beat();

    QString m_file;
    Holder m_me;
    Holder m_refusal;
    Holder m_takenBy; // written by the heartbeat before m_lost
    Heartbeat m_heartbeat;
    std::atomic<bool> m_lost = false;
};

} // namespace tovarin::data::sharelock
