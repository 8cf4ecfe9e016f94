/*
 * Makes it look as if another program holds a piece of work, out of two independent parts: a row
 * in KunciKerja and a mark held by a second connection. Depending on the function called, a test
 * gets the row, the mark or both. The connection is one static object, kept between calls and
 * replaced when a test comes with another folder.
 */
#include "Holds.h"

#include "data/Connection.h"
#include "data/Holds.h"

#include <QDateTime>
#include <QTimeZone>

#include <memory>

namespace tovarin::test {

namespace {
const QString otherProgram = QStringLiteral("program lain");

// A fixed time of day, so the stored row and the expected message agree without passing it around.
// At UTC+7 the row says 07:05:00 and the message 14:05.
QDateTime since() {
    return QDateTime(QDate::currentDate(), QTime(7, 5), QTimeZone::utc());
}
QString stamp(const QDateTime& t) {
    return t.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The other program's connection, holding its mark.
struct Running {
    QString folder;
    std::unique_ptr<data::Connection> connection;
};
Running& running() {
    static Running r;
    return r;
}

void insert(const TestFolder& folder, const QString& what, int beatSecondsAgo,
            const QString& program = otherProgram) {
    folder.exec(QStringLiteral("insert into KunciKerja (Apa, NamaOpr, Komputer, Program, Sejak, "
                               "Denyut) values (?, 'SITI', 'TU-PC3', ?, ?, ?)"),
                {what, program, stamp(since()),
                 stamp(QDateTime::currentDateTimeUtc().addSecs(-beatSecondsAgo))});
}
} // namespace

void letGoElsewhere() {
    Running& r = running();
    if (r.connection && r.connection->IsOpen()) {
        try {
            r.connection->ReleaseMark(data::holds::markOf(otherProgram));
        } catch (const std::exception&) {
            // Its database is gone already.
        }
    }
    r.connection.reset();
    r.folder.clear();
}

void holdElsewhere(const TestFolder& folder, const QString& what, int beatSecondsAgo) {
    insert(folder, what, beatSecondsAgo);
    // A beat exactly at the limit still counts as running.
    if (beatSecondsAgo <= data::holds::staleAfterSeconds())
        otherProgramRuns(folder);
}

void otherProgramRuns(const TestFolder& folder) {
    Running& r = running();
    // The connection outlives a test, so one opened on an earlier folder is dropped first.
    if (r.folder != folder.path())
        letGoElsewhere();
    if (!r.connection) {
        r.connection = std::make_unique<data::Connection>();
        r.connection->Open(folder.connectionString());
        r.folder = folder.path();
    }
    r.connection->HoldMark(data::holds::markOf(otherProgram));
}

void holdOfAKilledProgram(const TestFolder& folder, const QString& what) {
    // Another program name than the one marked here, so a mark held by otherProgramRuns() does not
    // cover this row.
    insert(folder, what, 1, QStringLiteral("program mati"));
}

QString heldMessage(const QString& what) {
    return QStringLiteral("%1 sedang dikerjakan oleh SITI di TU-PC3 sejak %2")
        .arg(what, since().toLocalTime().toString(QStringLiteral("HH:mm")));
}

QString heldRefusalStart(const QString& what) {
    return heldMessage(what) + QStringLiteral("; tunggu sampai jendela itu ditutup; bila komputer "
                                              "itu mati, pekerjaan ini bebas sendiri dalam ");
}

} // namespace tovarin::test
