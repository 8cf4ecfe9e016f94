#pragma once

#include <QString>

// The ten-year college of the benchmarks: three departments of 2,000
// students an intake (year 16 + intake), each student with 40 stored grades
// (one course of each department, `newCourse`, left without any) and the
// history row of each grade, written set-based. Ten intakes hold 60,000
// students and 2.4 million grades.
namespace tovarin::data {
class Connection;
}

namespace tovarin::bench::college {

constexpr int studentsPerDepartment = 2000; // each intake
constexpr int coursesPerDepartment = 40;
constexpr int classSize = 50;
constexpr int departments = 3;
// A course of the first department nobody has a grade of yet.
inline const QString newCourse = QStringLiteral("1999");

// The departments' courses and `newCourse`.
void addCourses(data::Connection& c);
// One intake: its students, their worksheet rows, grades and history rows.
void addIntake(data::Connection& c, int intake);
// The NIM of the `i`th student (0 to 1,999) of department `d` (0 to 2) of
// intake `intake`.
QString nimOf(int intake, int d, int i);
// What the server's autovacuum does after a large change.
void analyse(data::Connection& c);

} // namespace tovarin::bench::college
