/*
 * Keeps the table KunciKerja, where a row says which program instance is working on a thing, and
 * decides whether such a row still counts. take() writes rows, beat() renews their time, and
 * release() or clear() deletes them. Rows are judged in read(), which combines the heartbeat's age
 * with whether the owner's mark is still held. A save calls requireHeld() to learn whether its
 * work was taken over, while refuseWhileHeld() stops an operation that would disturb others.
 * Working tables with a session column are cleaned by the mark alone.
 */
#include "Holds.h"

#include "History.h"
#include "JoinedTransaction.h"
#include "Recordset.h"
#include "StoredTime.h"

#include <QCryptographicHash>
#include <QSysInfo>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <mutex>

namespace tovarin::data::holds {

namespace {

// Guards the name that computerOverride() returns by reference; take it before calling that
// function.
std::mutex nameMutex;
QString& computerOverride() {
    static QString name;
    return name;
}

// The time every program judges the holds by: the server's clock, so that
// PCs whose clocks differ agree; on the file, this PC's.
QDateTime databaseNow(Connection& c) {
    if (!c.OnServer())
        return QDateTime::currentDateTimeUtc();
    Recordset rs;
    rs.Open(QStringLiteral("select to_char(now() at time zone 'UTC', 'YYYY-MM-DD HH24:MI:SS') "
                           "as Sekarang"),
            c);
    // The server's time travels as UTC text and is parsed like the stored times, so ages are
    // differences between values of one form.
    return fromStoredTime(rs.Text(QStringLiteral("Sekarang")));
}

// A hold of another program lives while that program's mark is held and its
// heartbeat is recent; this program's own holds are its own.
Hold read(Connection& c, const Recordset& rs, const QDateTime& now) {
    Hold h;
    h.nomor = rs.Field(QStringLiteral("Nomor")).toLongLong();
    h.what = rs.Text(QStringLiteral("Apa"));
    h.operatorName = rs.Text(QStringLiteral("NamaOpr"));
    h.computer = rs.Text(QStringLiteral("Komputer"));
    h.program = rs.Text(QStringLiteral("Program"));
    h.since = fromStoredTime(rs.Text(QStringLiteral("Sejak")));
    h.beat = fromStoredTime(rs.Text(QStringLiteral("Denyut")));
    // A missing or unreadable heartbeat counts as 61 seconds old, just past the limit of 60, so
    // such a hold is stale rather than held for ever.
    const qint64 age = h.beat.isValid() ? h.beat.secsTo(now) : staleAfterSeconds() + 1;
    // A heartbeat 45 seconds old leaves 15; at 60 seconds or more the result stays at 1, so a
    // message never promises zero or negative seconds.
    h.freeWithin = int(std::max<qint64>(1, staleAfterSeconds() - age));
    // Exactly 60 seconds is still live, 61 is stale. The mark is asked for only when the heartbeat
    // is recent and the hold is another program's; for its own holds this program goes by the
    // heartbeat alone.
    h.stalled = age > staleAfterSeconds() ||
                (h.program != instanceId() && !c.MarkHeldElsewhere(markOf(h.program)));
    return h;
}

QString who(const Hold& h) {
    const QString name = h.operatorName.isEmpty() ? QStringLiteral("pemakai lain") : h.operatorName;
    const QString pc = h.computer.isEmpty() ? QStringLiteral("komputer lain") : h.computer;
    return QStringLiteral("%1 di %2 sejak %3")
        .arg(name, pc, h.since.toLocalTime().toString(QStringLiteral("HH:mm")));
}

// Takers wait for each other: on the file the transaction holds the write
// lock already; on the server the table's lock lets readers go on.
void serialise(Connection& c) {
    // The lock lasts until the transaction ends, so this must run inside one and before the first
    // read of the holds; two takers could otherwise both find the same thing free.
    if (c.OnServer())
        c.Execute(QStringLiteral("lock table KunciKerja in exclusive mode"));
}

} // namespace

QString Hold::message() const {
    return QStringLiteral("%1 sedang dikerjakan oleh %2").arg(what, who(*this));
}

QString Hold::refusal() const {
    // The seconds are filled into the second part only, so a percent sign in the message's names
    // is left as it is.
    return message() + QStringLiteral("; tunggu sampai jendela itu ditutup; bila komputer itu "
                                      "mati, pekerjaan ini bebas sendiri dalam %1 detik.")
                           .arg(freeWithin);
}

QString Hold::takenOver() const {
    // Number 0 is how lost() says that no row exists; there is then no holder to name.
    if (nomor == 0)
        return QStringLiteral("%1 tidak lagi dipegang komputer ini.").arg(what);
    return QStringLiteral("%1 kini dikerjakan oleh %2: komputer ini terlalu lama tidak "
                          "menjawab, maka pekerjaan itu diambil alih di sana.")
        .arg(what, who(*this));
}

// Made on first use and kept for the life of the process. Rows in the database are matched against
// it, so it must not change during a run.
QString instanceId() {
    static const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return id;
}

QString computerName() {
    std::lock_guard lock(nameMutex);
    return computerOverride().isEmpty() ? QSysInfo::machineHostName() : computerOverride();
}

void setComputerName(const QString& name) {
    std::lock_guard lock(nameMutex);
    computerOverride() = name;
}

int beatSeconds() {
    return 20;
}

int staleAfterSeconds() {
    return 60;
}

bool available(Connection& c) {
    return c.TableNames().contains(QStringLiteral("KunciKerja"), Qt::CaseInsensitive);
}

// Packs the first 8 bytes of the SHA-1 digest into a number, first byte highest, and keeps the low
// 47 bits: the result lies between 0 and 140737488355327. Programs must compute it alike, or one
// would look for a mark the other never held.
qlonglong markOf(const QString& program) {
    // 47 bits: a byte offset of the file's side file, a key of the server's.
    const QByteArray digest =
        QCryptographicHash::hash(program.toUtf8(), QCryptographicHash::Sha1).left(8);
    quint64 mark = 0;
    // The cast matters where char is signed: a byte 0xFF would otherwise widen to all ones and
    // wipe out the bytes shifted in before it.
    for (const char byte : digest)
        mark = (mark << 8) | quint8(byte);
    return qlonglong(mark & ((quint64(1) << 47) - 1));
}

// Works in two passes, first checking each thing and then writing. If A is free and B is held
// elsewhere, it returns B's hold before A has been written.
std::optional<Hold> take(Connection& c, const QStringList& whats) {
    return inTransaction(c, [&]() -> std::optional<Hold> {
        serialise(c);
        const QDateTime now = databaseNow(c);
        for (const QString& what : whats) {
            Recordset rs;
            rs.Open(QStringLiteral("select * from KunciKerja where Apa = ?"), c, {what});
            if (rs.Eof())
                continue;
            const Hold held = read(c, rs, now);
            if (held.program != instanceId() && !held.stale())
                return held;
        }
        // The mark is held before the new rows are committed; a program that saw the rows without
        // the mark would judge their owner gone and take them over.
        c.HoldMark(markOf(instanceId()));
        for (const QString& what : whats) {
            Recordset rs;
            rs.Open(QStringLiteral("select Program from KunciKerja where Apa = ?"), c, {what});
            // A row this program already has is left untouched, so its start time stays and its
            // heartbeat is not renewed here.
            if (!rs.Eof() && rs.Text(QStringLiteral("Program")) == instanceId())
                continue;
            // Removes the stale row of another program, if there is one, before the insert; the
            // new hold starts with the same moment as its start and its heartbeat.
            c.Execute(QStringLiteral("delete from KunciKerja where Apa = ?"), {what});
            c.Execute(QStringLiteral("insert into KunciKerja (Apa, NamaOpr, Komputer, Program, "
                                     "Sejak, Denyut) values (?, ?, ?, ?, ?, ?)"),
                      {what, history::currentOperator(), computerName(), instanceId(),
                       storedTime(now), storedTime(now)});
        }
        return std::nullopt;
    });
}

std::optional<Hold> take(Connection& c, const QString& what) {
    return take(c, QStringList{what});
}

// Naming the program in the condition means a hold that another instance has since taken over is
// left alone.
void release(Connection& c, const QString& what) {
    c.Execute(QStringLiteral("delete from KunciKerja where Apa = ? and Program = ?"),
              {what, instanceId()});
}

void beat(Connection& c) {
    c.HoldMark(markOf(instanceId()));
    // One update renews all rows of this instance. A row taken over carries the other program's
    // id, so a late heartbeat cannot win it back.
    c.Execute(QStringLiteral("update KunciKerja set Denyut = ? where Program = ?"),
              {storedTime(databaseNow(c)), instanceId()});
}

// Only ownership is compared, not age: a hold of this program whose heartbeat is old still counts
// as held as long as nobody has taken or cleared it.
std::optional<Hold> lost(Connection& c, const QStringList& whats) {
    const QDateTime now = databaseNow(c);
    for (const QString& what : whats) {
        Recordset rs;
        rs.Open(QStringLiteral("select * from KunciKerja where Apa = ?"), c, {what});
        if (rs.Eof()) {
            Hold nobody;
            nobody.what = what;
            return nobody;
        }
        if (rs.Text(QStringLiteral("Program")) != instanceId())
            return read(c, rs, now);
    }
    return std::nullopt;
}

// Returns quietly when the holds are intact. The throw is meant to leave the caller's transaction,
// so that the change is not stored.
void requireHeld(Connection& c, const QStringList& whats) {
    if (whats.isEmpty() || !available(c))
        return;
    if (const auto other = lost(c, whats))
        throw Refused(other->takenOver() + QStringLiteral("\rPerubahan ini TIDAK disimpan; buka "
                                                          "pekerjaan itu lagi untuk "
                                                          "melanjutkan."));
}

QList<Hold> all(Connection& c) {
    // One reading of the clock serves the whole list, so the holds are judged against the same
    // moment.
    const QDateTime now = databaseNow(c);
    Recordset rs;
    rs.Open(QStringLiteral("select * from KunciKerja order by Sejak, Nomor"), c);
    QList<Hold> holds;
    for (; !rs.Eof(); rs.MoveNext())
        holds << read(c, rs, now);
    return holds;
}

QList<Hold> heldElsewhere(Connection& c, const QStringList& whats, const QStringList& prefixes) {
    QList<Hold> found;
    for (const Hold& h : all(c)) {
        if (h.program == instanceId() || h.stale())
            continue;
        // A thing matches by its whole name or by the start of it, in either case without regard
        // to letter case: the prefix "Kelas " finds "Kelas MI1A".
        bool matches = whats.contains(h.what, Qt::CaseInsensitive);
        for (const QString& p : prefixes)
            matches = matches || h.what.startsWith(p, Qt::CaseInsensitive);
        if (matches)
            found << h;
    }
    return found;
}

// Deletes by number whoever the owner is, live or not; the owner finds out through lost().
bool clear(Connection& c, qlonglong nomor) {
    c.Execute(QStringLiteral("delete from KunciKerja where Nomor = ?"), {nomor});
    return c.Changes() > 0;
}

QString ownRowsColumn() {
    return QStringLiteral("Sesi");
}

bool ownRows(Connection& c, const QString& table) {
    for (const engine::ColumnInfo& column : c.TableColumns(table))
        if (column.name.compare(ownRowsColumn(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// `table` must have the session column, see ownRows(). The table's name goes into the SQL as text,
// since a name cannot be bound, so it must come from the program and not from user input.
void clearRowsOfEndedPrograms(Connection& c, const QString& table) {
    Recordset rs;
    rs.Open(QStringLiteral("select distinct %1 from %2").arg(ownRowsColumn(), table), c);
    QStringList ended;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString program = rs.Text(ownRowsColumn());
        // The heartbeat plays no part here: rows go as soon as their program's mark is free, and
        // rows without a program go in any case. This program's own rows stay even if it holds no
        // mark yet.
        if (program != instanceId() && (program.isEmpty() || !c.MarkHeldElsewhere(markOf(program))))
            ended << program;
    }
    // The ids are collected first and deleted afterwards, so the table is not changed while it is
    // being read.
    for (const QString& program : ended) {
        if (program.isEmpty())
            c.Execute(QStringLiteral("delete from %1 where %2 is null or %2 = ''")
                          .arg(table, ownRowsColumn()));
        else
            c.Execute(QStringLiteral("delete from %1 where %2 = ?").arg(table, ownRowsColumn()),
                      {program});
    }
}

// The cause Held lets a caller tell a refusal from other database errors while still catching it
// as a DbError.
Refused::Refused(const QString& text)
    : DbError(Kind::Usage, QStringLiteral("KunciKerja"), text, Cause::Held) {}

void refuseWhileHeld(Connection& c, const QString& doing, const QStringList& whats,
                     const QStringList& prefixes) {
    // Without the table of holds the operation goes ahead. This program's own holds never block it
    // either, as heldElsewhere() skips them along with stale ones.
    if (!available(c))
        return;
    const QList<Hold> busy = heldElsewhere(c, whats, prefixes);
    if (busy.isEmpty())
        return;
    QStringList lines;
    for (const Hold& h : busy)
        lines << h.message();
    throw Refused(QStringLiteral("%1 tidak dapat dijalankan sekarang:\r%2\rTunggu sampai "
                                 "pekerjaan itu selesai dan jendelanya ditutup.")
                      .arg(doing, lines.join(QLatin1Char('\r'))));
}

} // namespace tovarin::data::holds
