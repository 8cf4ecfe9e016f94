#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tovarin::grades {

// Total, letter grade and remark of one student's four marks in a course.
// The total is absen 10 %, tugas 20 %, uts 30 % and uas 40 %, taken exactly:
// (absen + 2 tugas + 3 uts + 4 uas) / 10 in whole numbers, then the double
// nearest that value. A total whose exact value is a bound therefore is that
// bound (50, 80, 82, 36 gives 60 and a "C").
double weightedTotal(std::int64_t absen, std::int64_t tugas, std::int64_t uts, std::int64_t uas);
// The same for marks with a fraction, which the grid never lets in but a row
// may hold: the weighted sum in tenths, divided once.
double weightedTotalWithFractions(double absen, double tugas, double uts, double uas);
// "A" from 90, "B" from 80, "C" from 60, "D" from 40, else "E"; bounds inclusive.
QString gradeForTotal(double total);
// "MEMUASKAN", "BAIK", "CUKUP", "KURANG" for "A" to "D"; anything else "GAGAL".
QString remarkForGrade(const QString& grade);
// A mark typed as text, as the grade grid takes it: a whole number from 0 to
// 100 (blanks around it aside, at most three digits); none for anything else.
std::optional<int> typedMark(const QString& text);

} // namespace tovarin::grades
