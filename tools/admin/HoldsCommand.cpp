/*
 * Lists and clears what keeps others off the database: the lock file of a shared folder and the
 * holds stored in the database's own table. holds first hands its arguments to shareLock, which
 * either settles the command with an exit status or answers -1 to let it go on to the table.
 * holdShare is the other entry, taking the share's lock for a command that writes. In both, a live
 * holder is reported through refused, so the message and status are the same.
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

// The three values go in with one arg call, so a percent sign in a stored name is not taken for a
// place marker. An empty one shows as "?", as in "? on LAB2 since ?".
QString describe(const sharelock::Holder& h) {
    return QStringLiteral("%1 on %2 since %3 (by its own clock)")
        .arg(h.operatorName.isEmpty() ? QStringLiteral("?") : h.operatorName,
             h.computer.isEmpty() ? QStringLiteral("?") : h.computer,
             h.since.isEmpty() ? QStringLiteral("?") : h.since);
}

int refused(const sharelock::Holder& h) {
    QString text = h.message();
    text.replace(QLatin1Char('\r'), QStringLiteral("\n  "));
    fail(QStringLiteral("the database is in use by %1 (%2 beside it; the folder is shared, one "
                        "program at a time); nothing was done, try again later\n  %3")
             .arg(describe(h), QLatin1String(sharelock::lockFileName), text));
    // fail returns 1, which is dropped here: status 3 tells a script that trying again can help.
    return busyStatus;
}

// The lock file of a shared folder: listed, or with `clear` == "lock"
// removed when stale. -1 when the command goes on to the holds.
int shareLock(const QString& folder, const QString& clear) {
    const QString database = sharelock::sharedDatabaseIn(folder);
    const bool clearing = clear.compare(QLatin1String("lock"), Qt::CaseInsensitive) == 0;
    if (database.isEmpty()) {
        if (clearing)
            return fail(QStringLiteral("the database is not on a shared folder: it has no %1")
                            .arg(QLatin1String(sharelock::lockFileName)));
        return -1;
    }
    const QString file = sharelock::lockFileFor(database);
    // The notice goes to standard error and is flushed before the wait, so the listing on standard
    // output stays free of it.
    err() << "watching " << file << " for "
          << std::chrono::duration_cast<std::chrono::seconds>(sharelock::staleWait()).count()
          << " s ..." << Qt::endl;
    const sharelock::Finding found = sharelock::watch(file);
    switch (found.state) {
    case sharelock::Finding::State::None:
        if (clearing)
            return fail(QStringLiteral("%1 holds no lock").arg(file));
        out() << "lock  nobody has the shared database (no " << sharelock::lockFileName << ")"
              << Qt::endl;
        return -1;
    case sharelock::Finding::State::Live:
        if (clearing)
            return refused(found.holder);
        out() << "lock  " << describe(found.holder) << "  live" << Qt::endl;
        return -1;
    case sharelock::Finding::State::Stale:
        if (!clearing) {
            out() << "lock  " << describe(found.holder)
                  << "  stale (its heartbeat stopped; holds --clear lock removes it)" << Qt::endl;
            return -1;
        }
        // The earlier finding goes along so that a lock changed since the watch is left alone.
        if (!sharelock::removeStale(file, found))
            return fail(QStringLiteral("%1 changed meanwhile; it is left as it is").arg(file));
        out() << "stale lock of " << describe(found.holder) << " cleared" << Qt::endl;
        return 0;
    }
    return -1;
}

} // namespace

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
    // With "lock" each state ends the command here, so that word does not reach the number check
    // below. A hold number comes through as -1, after the lock of a shared database has been
    // listed.
    if (const int status = shareLock(folder, clear); status >= 0)
        return status;
    try {
        Connection c;
        c.Open(connectionStringFor(folder));
        // Before :: the name holds means the namespace in tovarin::data, since functions are not
        // considered there; on its own it would be this function.
        if (!holds::available(c))
            return fail(QStringLiteral("this database has no table of holds (KunciKerja): the "
                                       "program holds nothing on it"));
        if (!clear.isEmpty()) {
            bool number = false;
            // "7" clears hold 7; "7a" leaves number false and is refused before a hold is touched.
            const qlonglong nomor = clear.toLongLong(&number);
            if (!number)
                return fail(QStringLiteral("--clear needs the number of a hold"));
            if (!holds::clear(c, nomor))
                return fail(QStringLiteral("no hold number %1").arg(clear));
            out() << "hold " << nomor << " cleared" << Qt::endl;
            return 0;
        }
        const QList<holds::Hold> all = holds::all(c);
        if (all.isEmpty()) {
            out() << "nothing is held" << Qt::endl;
            return 0;
        }
        for (const holds::Hold& h : all)
            out() << h.nomor << "  " << h.what << "  " << h.operatorName << "  " << h.computer
                  << "  since "
                  << h.since.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                  << "  last heartbeat "
                  << h.beat.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                  << (h.stale() ? "  stale" : "  live") << Qt::endl;
        return 0;
    } catch (const DbError& e) {
        return fail(e);
    }
}

} // namespace admin
