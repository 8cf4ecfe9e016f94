/*
 * Builds student numbers and class names for a department from what table Mahasiswa already holds.
 * nextNim reads the highest stored number and hands it to nimAfter, which only works on text and
 * needs no database. The results are proposals: nothing is reserved here, so a caller that must
 * not collide has to read and insert under one lock.
 */
#include "MahasiswaNumbering.h"

#include "data/Dialect.h"
#include "data/Recordset.h"

namespace tovarin::masterdata {

namespace {
// Holds the one clock that today and setClock share; being a local static, it exists before its
// first use, whatever the start-up order.
std::function<QDate()>& clock() {
    static std::function<QDate()> c;
    return c;
}
} // namespace

QDate today() {
    return clock() ? clock()() : QDate::currentDate();
}

void setClock(std::function<QDate()> c) {
    clock() = std::move(c);
}

QString nimAfter(const QString& highest, const data::Department& d, const QDate& date) {
    // Padding to two digits keeps the number's length fixed: 2005 gives "05".
    const QString year = QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
    if (highest.isEmpty())
        return year + d.nimCode + QStringLiteral("001");
    // The stored number's last three characters read as a number, as the
    // grid may have left anything in the column.
    const qlonglong last = data::dialect::val(highest.right(3)).toLongLong();
    const qlonglong next = last + 1;
    if (next > 999)
        return QString();
    // With `next` at most 999, the last three characters keep every digit: highest "2410007", code
    // "10" and a date in 2025 give "0008", then "008", so "2510008".
    return year + d.nimCode + (QStringLiteral("000") + QString::number(next)).right(3);
}

QString highestNim(data::Connection& c, const data::Department& d) {
    data::Recordset rs;
    rs.Open(QStringLiteral("select NIM from Mahasiswa where Jurusan = ? order by NIM desc"), c,
            {d.fullName});
    return rs.Eof() ? QString() : rs.Text(QStringLiteral("NIM"));
}

QString nextNim(data::Connection& c, const data::Department& d, const QDate& date) {
    return nimAfter(highestNim(c, d), d, date);
}

int studentCount(data::Connection& c, const data::Department& d) {
    data::Recordset rs;
    // A count without grouping gives one row even for an empty department, so no Eof test is
    // needed.
    rs.Open(QStringLiteral("select count(NIM) as JML from Mahasiswa where Jurusan = ?"), c,
            {d.fullName});
    return rs.Field(QStringLiteral("JML")).toInt();
}

// The count must be taken before the insert: 4 gives A, 5 gives B, 10 gives C.
QString classFor(const data::Department& d, int storedBefore) {
    if (storedBefore < 5)
        return d.code + QStringLiteral("1A");
    if (storedBefore < 10)
        return d.code + QStringLiteral("1B");
    return d.code + QStringLiteral("1C");
}

} // namespace tovarin::masterdata
