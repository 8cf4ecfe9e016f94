#pragma once

#include "Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Holds on work that several PCs share: a screen's working table, or a class
// whose grade worksheet is being typed. A program instance holds a thing
// while a clerk works on it; another instance that asks for it is refused and
// told who holds it. A hold is kept alive by its program's heartbeat (beat());
// one whose heartbeat is older than staleAfterSeconds() belongs to a program
// that ended without letting go (killed, its PC switched off) and is taken
// over by the next program that asks.
namespace tovarin::data::holds {

struct Hold {
    qlonglong nomor = 0;
    QString what;         // "Kelas MI1A", "Data dosen" ...
    QString operatorName; // who works on it
    QString computer;     // the PC
    QString program;      // the program instance
    QDateTime since;      // UTC
    QDateTime beat;       // UTC: its program's last heartbeat
    // Whether its program had stopped renewing it when it was read, by the
    // database's clock (the server's; on the file, this PC's).
    bool stale() const { return stalled; }
    bool stalled = false;
    // "Kelas MI1A sedang dikerjakan oleh SITI di TU-PC3 sejak 14:05"
    QString message() const;
};

// This program instance: the same for the whole run, another for every run.
QString instanceId();
// The name this PC is told by (set by tests that play another PC).
QString computerName();
void setComputerName(const QString& name);

// How often a program renews its holds, and after how long a hold whose
// program stopped renewing it is stale.
int beatSeconds();
int staleAfterSeconds();

// Whether the database has the table of holds (a server database made
// before it has none: there nothing is held, as before).
bool available(Connection& c);

// Takes `what` for this program instance, in a transaction of its own that
// no other taker runs beside. Returns the live hold of another program when
// it is held elsewhere (nothing is taken); a stale one is taken over; one of
// this program already is this program's. A take that met another PC's
// transaction is run again (inTransaction). Throws DbError.
std::optional<Hold> take(Connection& c, const QString& what);
// Lets go of `what` if this program holds it.
void release(Connection& c, const QString& what);
// Renews the heartbeat of every hold of this program.
void beat(Connection& c);

// Every hold, the oldest first.
QList<Hold> all(Connection& c);
// The live holds of other programs whose thing is one of `whats` or starts
// with one of `prefixes` ("Kelas ").
QList<Hold> heldElsewhere(Connection& c, const QStringList& whats,
                          const QStringList& prefixes = {});
// Removes hold number `nomor`; false when there is none.
bool clear(Connection& c, qlonglong nomor);

// A piece of work refused because something it would change is held
// elsewhere: its message names the holders.
class Refused : public DbError {
public:
    explicit Refused(const QString& text);
};
// Throws Refused, "<doing> tidak dapat dijalankan sekarang: <holds>. ..."
// when any of those holds exists (none where the holds are not available).
void refuseWhileHeld(Connection& c, const QString& doing, const QStringList& whats,
                     const QStringList& prefixes = {});

} // namespace tovarin::data::holds
