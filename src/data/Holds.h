#pragma once

#include "Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Holds on work that several PCs share: a screen's working table, or the rows
// of a class that a clerk is typing. A program instance holds a thing while a
// clerk works on it; another instance that asks for it is refused and told who
// holds it. A hold lives while its program does: every connection that takes
// or renews one holds the program's mark (Connection::HoldMark), which the
// database lets go of when the program ends, killed or not, so its holds are
// free at once. A program that stops without its mark going (a PC frozen, or
// switched off before the server noticed) is known by its heartbeat (beat()):
// a hold not renewed for staleAfterSeconds() is stale. A stale hold, or one
// whose program is gone, is taken over by the next program that asks.
namespace tovarin::data::holds {

struct Hold {
    qlonglong nomor = 0;
    QString what;         // "Kelas MI1A", "Data dosen" ...
    QString operatorName; // who works on it
    QString computer;     // the PC
    QString program;      // the program instance
    QDateTime since;      // UTC
    QDateTime beat;       // UTC: its program's last heartbeat
    // Whether its program was gone, or had stopped renewing it, when it was
    // read (by the database's clock: the server's; on the file, this PC's).
    bool stale() const { return stalled; }
    bool stalled = false;
    // Within how many seconds it goes stale if its program stops renewing it
    // now (its PC switched off).
    int freeWithin = 0;
    // "Kelas MI1A sedang dikerjakan oleh SITI di TU-PC3 sejak 14:05"
    QString message() const;
    // The message, and what to do: wait for that window to close, or for the
    // hold to go stale if that PC is off.
    QString refusal() const;
    // What a program that held `what` is told when this one has it now (a
    // Hold with no number: nobody has).
    QString takenOver() const;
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

// The mark that tells whether `program` runs (instanceId() of it).
qlonglong markOf(const QString& program);

// Takes every one of `whats` for this program instance, in a transaction of
// its own that no other taker runs beside, and holds the program's mark on
// `c`: the holds live as long as `c`'s session, at most. Returns the first
// live hold of another program among them (nothing is taken); a stale one is
// taken over; one of this program already is this program's. A take that met
// another PC's transaction is run again (inTransaction). Throws DbError.
std::optional<Hold> take(Connection& c, const QStringList& whats);
std::optional<Hold> take(Connection& c, const QString& what);
// Lets go of `what` if this program holds it.
void release(Connection& c, const QString& what);
// Renews the heartbeat of every hold of this program and holds its mark on
// `c`.
void beat(Connection& c);
// The first of `whats` this program no longer holds (another took it over,
// or it was cleared): the hold now on it, or one with only `what` and no
// number when nobody holds it. Nothing when every one is still held.
std::optional<Hold> lost(Connection& c, const QStringList& whats);

// Every hold, the oldest first.
QList<Hold> all(Connection& c);
// The live holds of other programs whose thing is one of `whats` or starts
// with one of `prefixes` ("Kelas ").
QList<Hold> heldElsewhere(Connection& c, const QStringList& whats,
                          const QStringList& prefixes = {});
// Removes hold number `nomor`; false when there is none.
bool clear(Connection& c, qlonglong nomor);

// The column by which each program keeps its own rows of a working table
// (TRDosen, TRDaftarher, TRNilaiHer): its instanceId(), so that two PCs never
// see or wipe each other's working rows.
QString ownRowsColumn();
// Whether `table` has that column (a server database not yet brought up to
// date has not: its working table is one for every PC, as before).
bool ownRows(Connection& c, const QString& table);
// Deletes the rows of `table` that no running program keeps: those of a
// program that ended (killed, its PC off, or closed without emptying them)
// and those kept by none. Only while this program's own mark is held on
// some connection does it count as running to others.
void clearRowsOfEndedPrograms(Connection& c, const QString& table);

// A piece of work refused because something it would change is held
// elsewhere: its message names the holders.
class Refused : public DbError {
public:
    explicit Refused(const QString& text);
};
// Throws Refused, saying who has it now, when lost() finds one of `whats`
// (nothing where the holds are not available): for a save, inside its
// transaction, so that work taken over elsewhere is never written.
void requireHeld(Connection& c, const QStringList& whats);
// Throws Refused, "<doing> tidak dapat dijalankan sekarang: <holds>. ..."
// when any of those holds exists (none where the holds are not available).
void refuseWhileHeld(Connection& c, const QString& doing, const QStringList& whats,
                     const QStringList& prefixes = {});

} // namespace tovarin::data::holds
