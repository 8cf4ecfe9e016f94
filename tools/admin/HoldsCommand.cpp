/*
 * Shows and clears what keeps others out of a database: the lock file beside a shared one and the
 * work holds stored in its tables. Listing goes through the lock file first and then the holds,
 * while clearing deals with one of the two. The lock file is judged before the database is opened,
 * so a stale lock can be removed without a connection. Commands that write a shared database take
 * the same lock through holdShare, and both paths word a refusal alike.
 */
#include "HoldsCommand.h"

#include "ToolOutput.h"

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/Holds.h"

#include <QTextStream>

#include <chrono>

namespace admin {

using namespace tovarin::data;

namespace {

// A part the lock file does not give is shown as "?", so the sentence keeps its shape. The time is
// the other PC's own and may differ from the clock here.
QString describe(const sharelock::Holder& h) {
    return QStringLiteral("%1 di %2 sejak %3 (menurut jam PC itu)")
        .arg(h.operatorName.isEmpty() ? QStringLiteral("?") : h.operatorName,
             h.computer.isEmpty() ? QStringLiteral("?") : h.computer,
             h.since.isEmpty() ? QStringLiteral("?") : h.since);
}

// Returns busyStatus (3) in place of the 1 that fail gives, so a script can tell "try again later"
// from an error.
int refused(const sharelock::Holder& h) {
    fail(QStringLiteral("database sedang dipakai oleh %1 (%2 di sampingnya; foldernya dipakai "
                        "bersama, satu program pada satu waktu); tidak ada yang dikerjakan, "
                        "coba lagi nanti\n  %3")
             .arg(describe(h), QLatin1String(sharelock::lockFileName), indented(h.message())));
    return busyStatus;
}

// The lock file of a shared folder: listed, or with `clear` == "lock"
// removed when stale. -1 when the command goes on to the holds.
int shareLock(const QString& folder, const QString& clear) {
    // An empty path means the folder is not shared. That is an error only when the lock was to be
    // cleared; otherwise the command goes on to the holds.
    const QString database = sharelock::sharedDatabaseIn(folder);
    const bool clearing = clear.compare(QLatin1String("lock"), Qt::CaseInsensitive) == 0;
    if (database.isEmpty()) {
        if (clearing)
            return fail(QStringLiteral("database tidak berada di folder bersama: tidak ada %1")
                            .arg(QLatin1String(sharelock::lockFileName)));
        return -1;
    }
    const QString file = sharelock::lockFileFor(database);
    // Watching takes some seconds, so the wait is announced beforehand, on standard error to keep
    // it out of the listing.
    err() << "mengamati " << file << " selama "
          << std::chrono::duration_cast<std::chrono::seconds>(sharelock::staleWait()).count()
          << " detik ..." << Qt::endl;
    const sharelock::Finding found = sharelock::watch(file);
    switch (found.state) {
    case sharelock::Finding::State::None:
        if (clearing)
            return fail(QStringLiteral("tidak ada kunci: %1 tidak ada").arg(file));
        out() << "kunci  tidak ada yang memakai database bersama (tidak ada "
              << sharelock::lockFileName << ")" << Qt::endl;
        return -1;
    case sharelock::Finding::State::Live:
        // A live lock is not removed, even on request: the answer is the refusal with status 3.
        if (clearing)
            return refused(found.holder);
        out() << "kunci  " << describe(found.holder) << "  aktif" << Qt::endl;
        return -1;
    case sharelock::Finding::State::Stale:
        if (!clearing) {
            out() << "kunci  " << describe(found.holder)
                  << "  usang (detak programnya berhenti; holds --clear lock menghapusnya)"
                  << Qt::endl;
            return -1;
        }
        // The finding goes along with the path so that a file changed since it was watched is left
        // alone. Otherwise the lock of a program that had just started could be lost.
        if (!sharelock::removeStale(file, found))
            return fail(
                QStringLiteral("%1 berubah sementara itu; dibiarkan seperti adanya").arg(file));
        out() << "kunci usang " << describe(found.holder) << " dihapus" << Qt::endl;
        return 0;
    }
    return -1;
}

} // namespace

// The lock object belongs to the caller, as it has to outlast this call and cover the command that
// follows. For the login "budi" and the command "demo" the holder's name reads "budi
// (tovarin-admin demo)".
int holdShare(sharelock::ShareLock& lock, const QString& folder, const QString& command) {
    try {
        if (lock.take(folder, computerLogin() + QStringLiteral(" (tovarin-admin ") + command +
                                  QLatin1Char(')')))
            return 0;
        return refused(lock.refusal());
    } catch (const DbError& e) {
        return fail(e);
    }
}

int holds(const QString& folder, const QString& clear) {
    // Any status from 0 up ends the command, success included: after "--clear lock" has removed
    // the file, the database is not opened at all.
    if (const int status = shareLock(folder, clear); status >= 0)
        return status;
    try {
        Connection c;
        c.Open(connectionStringFor(folder));
        // Asked before the table is used, so a database without it gets a plain explanation in
        // place of a query error.
        if (!holds::available(c))
            return fail(QStringLiteral("database ini tidak memiliki tabel KunciKerja: program "
                                       "tidak memegang kunci kerja apa pun di sini"));
        if (!clear.isEmpty()) {
            bool number = false;
            // "12" gives 12, while "abc" leaves number false. The word "lock" does not get this
            // far, since shareLock has answered it.
            const qlonglong nomor = clear.toLongLong(&number);
            if (!number)
                return fail(QStringLiteral("--clear memerlukan nomor kunci kerja"));
            if (!holds::clear(c, nomor))
                return fail(QStringLiteral("tidak ada kunci kerja nomor %1").arg(clear));
            out() << "kunci kerja " << nomor << " dihapus" << Qt::endl;
            return 0;
        }
        const QList<holds::Hold> all = holds::all(c);
        if (all.isEmpty()) {
            out() << "tidak ada kunci kerja" << Qt::endl;
            return 0;
        }
        for (const holds::Hold& h : all)
            out() << h.nomor << "  " << h.what << "  " << h.operatorName << "  " << h.computer
                  << "  sejak "
                  << h.since.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                  << "  detak terakhir "
                  << h.beat.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                  << (h.stale() ? "  usang" : "  aktif") << Qt::endl;
        return 0;
    } catch (const DbError& e) {
        return fail(e);
    }
}

} // namespace admin
