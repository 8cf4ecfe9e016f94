#pragma once

#include <QList>
#include <QString>

namespace tovarin::data {
class Connection;
}

namespace tovarin::masterdata {

// One teaching assignment of a lecturer: a course taught to one class.
struct Assignment {
    QString kodeMK;
    QString kelas;
};

// The writes of the lecturer screen, also used to make the demo college. Each
// runs in one transaction: its own, or the caller's when one is open. On an
// engine error (DbError) nothing of it is stored.
//
// Assignments without a course code are skipped; one with a course code and
// no class is written with an empty class. One whose course is not in
// MataKuliah, or whose class no student belongs to, is left out, and the
// rest is written: the writes return what they left out.

// An assignment left out, by its position in the list given.
struct LeftOutAssignment {
    enum class Why { UnknownCourse, UnknownClass };
    int index;
    Why why;
};

// A new lecturer and its assignments.
QList<LeftOutAssignment> insertLecturer(data::Connection& connection, const QString& kodeDsn,
                                        const QString& namaDsn,
                                        const QList<Assignment>& assignments);
// A new name for a stored lecturer; its assignments are replaced by these.
QList<LeftOutAssignment> updateLecturer(data::Connection& connection, const QString& kodeDsn,
                                        const QString& namaDsn,
                                        const QList<Assignment>& assignments);
// The lecturer and every assignment of it.
void deleteLecturer(data::Connection& connection, const QString& kodeDsn);
// Every class the lecturer teaches one course to.
void deleteLecturerCourse(data::Connection& connection, const QString& kodeDsn,
                          const QString& kodeMK);

} // namespace tovarin::masterdata
