#pragma once

#include <QString>

namespace tovarin::grades {

// Total, letter grade and remark of one student's four marks in a course.
// The total is the weighted sum ((absen*0.1 + tugas*0.2) + uts*0.3) + uas*0.4
// in double precision, grouped exactly so and never rounded: 50, 80, 82, 36
// gives 59.99999999999999 and so a "D".
double weightedTotal(double absen, double tugas, double uts, double uas);
// "A" from 90, "B" from 80, "C" from 60, "D" from 40, else "E"; bounds inclusive.
QString gradeForTotal(double total);
// "MEMUASKAN", "BAIK", "CUKUP", "KURANG" for "A" to "D"; anything else "GAGAL".
QString remarkForGrade(const QString& grade);

} // namespace tovarin::grades
