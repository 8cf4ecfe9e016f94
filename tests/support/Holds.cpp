/*
 * Writes a work hold straight into the KunciKerja table as another program's, and builds the
 * refusal text that belongs to it. Both take the start time from since(), so they agree.
 */
#include "Holds.h"

#include <QDateTime>
#include <QTimeZone>

namespace tovarin::test {

namespace {
QDateTime since() {
    return QDateTime(QDate::currentDate(), QTime(7, 5), QTimeZone::utc());
}
QString stamp(const QDateTime& t) {
    return t.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
} // namespace

void holdElsewhere(const TestFolder& folder, const QString& what, int beatSecondsAgo) {
    folder.exec(
        QStringLiteral("insert into KunciKerja (Apa, NamaOpr, Komputer, Program, Sejak, "
                       "Denyut) values (?, 'SITI', 'TU-PC3', 'program lain', ?, ?)"),
        {what, stamp(since()), stamp(QDateTime::currentDateTimeUtc().addSecs(-beatSecondsAgo))});
}

QString heldMessage(const QString& what) {
    // The row stores UTC but the message shows local time: 07:05 reads 14:05 at UTC+7.
    return QStringLiteral("%1 sedang dikerjakan oleh SITI di TU-PC3 sejak %2")
        .arg(what, since().toLocalTime().toString(QStringLiteral("HH:mm")));
}

} // namespace tovarin::test
