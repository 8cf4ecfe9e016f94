/*
 * Derives a semester from a course code and writes course rows with bound values.
 */
#include "MataKuliahStore.h"

namespace tovarin::masterdata {

QString proposedSemester(const QString& code) {
    // "1304" gives "3"; a code of fewer than two characters gives an empty text.
    return code.mid(1, 1);
}

void insertCourse(data::Connection& c, const Course& course) {
    c.Execute(
        QStringLiteral("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values (?, ?, ?, ?)"),
        {course.code, course.name, course.sks, course.smt});
}

void updateCourse(data::Connection& c, const Course& course) {
    // The code is bound last, as it only selects the row.
    c.Execute(QStringLiteral("update MataKuliah set NamaMK = ?, SKS = ?, SMT = ? where KodeMK = ?"),
              {course.name, course.sks, course.smt, course.code});
}

} // namespace tovarin::masterdata
