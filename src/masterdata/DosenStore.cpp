/*
 * Stores a lecturer together with the rows of DETAILDOSEN that say which course is taught to which
 * class. Insert and update both hand their list to one helper, which checks each row against
 * MataKuliah and Mahasiswa before writing it and gathers the refused ones for the caller. The
 * lecturer row and its assignments are written inside one inTransaction call, so an engine error
 * in a late assignment also takes back the name written before it.
 */
#include "DosenStore.h"

#include "data/Connection.h"
#include "data/JoinedTransaction.h"
#include "data/Recordset.h"

namespace tovarin::masterdata {

using data::Connection;

namespace {

bool exists(Connection& c, const QString& query, const QString& value) {
    data::Recordset rs;
    rs.Open(query, c, {value});
    return !rs.Eof();
}

// Has no transaction of its own, so it must be called inside one, as both callers do. A refused
// row is a result and not an error: the loop goes on and the transaction still commits.
QList<LeftOutAssignment> insertAssignments(Connection& c, const QString& kodeDsn,
                                           const QList<Assignment>& assignments) {
    QList<LeftOutAssignment> leftOut;
    for (int i = 0; i < assignments.size(); ++i) {
        const Assignment& a = assignments[i];
        // Trimming serves this test alone; the lookup and the insert use the code as given. The
        // skipped row still counts in i: with a blank row 0 and an unknown course in row 1, the
        // reported index is 1, which matches the caller's list.
        if (a.kodeMK.trimmed().isEmpty())
            continue;
        if (!exists(c, QStringLiteral("select kodemk from MataKuliah where kodemk = ?"),
                    a.kodeMK)) {
            leftOut.append({i, LeftOutAssignment::Why::UnknownCourse});
            continue;
        }
        if (!a.kelas.isEmpty() &&
            !exists(c, QStringLiteral("select distinct kelas from Mahasiswa where kelas = ?"),
                    a.kelas)) {
            leftOut.append({i, LeftOutAssignment::Why::UnknownClass});
            continue;
        }
        c.Execute(
            QStringLiteral("insert into DETAILDOSEN (kodedsn, kodemk, kelas) values (?, ?, ?)"),
            {kodeDsn, a.kodeMK, a.kelas});
    }
    return leftOut;
}

} // namespace

QList<LeftOutAssignment> insertLecturer(Connection& c, const QString& kodeDsn,
                                        const QString& namaDsn,
                                        const QList<Assignment>& assignments) {
    QList<LeftOutAssignment> leftOut;
    data::inTransaction(c, [&] {
        c.Execute(QStringLiteral("insert into Dosen (KodeDsn, NamaDsn) values (?, ?)"),
                  {kodeDsn, namaDsn});
        leftOut = insertAssignments(c, kodeDsn, assignments);
    });
    return leftOut;
}

QList<LeftOutAssignment> updateLecturer(Connection& c, const QString& kodeDsn,
                                        const QString& namaDsn,
                                        const QList<Assignment>& assignments) {
    QList<LeftOutAssignment> leftOut;
    data::inTransaction(c, [&] {
        c.Execute(QStringLiteral("update Dosen set NamaDsn = ? where KodeDsn = ?"),
                  {namaDsn, kodeDsn});
        // The old rows go first because the list given is the whole new state. An old assignment
        // that is now refused is therefore gone as well, not kept.
        c.Execute(QStringLiteral("delete * from DETAILDOSEN where kodedsn = ?"), {kodeDsn});
        leftOut = insertAssignments(c, kodeDsn, assignments);
    });
    return leftOut;
}

void deleteLecturer(Connection& c, const QString& kodeDsn) {
    data::inTransaction(c, [&] {
        c.Execute(QStringLiteral("delete * from Dosen where kodedsn = ?"), {kodeDsn});
        c.Execute(QStringLiteral("delete * from DETAILDOSEN where kodedsn = ?"), {kodeDsn});
    });
}

void deleteLecturerCourse(Connection& c, const QString& kodeDsn, const QString& kodeMK) {
    c.Execute(QStringLiteral("delete * from DETAILDOSEN where kodemk = ? and kodedsn = ?"),
              {kodeMK, kodeDsn});
}

} // namespace tovarin::masterdata
