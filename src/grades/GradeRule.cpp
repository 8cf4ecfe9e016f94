#include "GradeRule.h"

namespace tovarin::grades {

double weightedTotal(double absen, double tugas, double uts, double uas) {
    // volatile keeps each product and partial sum a rounded double even where
    // the compiler could fuse or widen the arithmetic.
    volatile double a = absen * 0.1;
    volatile double t = tugas * 0.2;
    volatile double sum = a + t;
    volatile double u = uts * 0.3;
    sum = sum + u;
    volatile double e = uas * 0.4;
    sum = sum + e;
    return sum;
}

QString gradeForTotal(double total) {
    if (total >= 90)
        return QStringLiteral("A");
    if (total >= 80)
        return QStringLiteral("B");
    if (total >= 60)
        return QStringLiteral("C");
    if (total >= 40)
        return QStringLiteral("D");
    return QStringLiteral("E");
}

QString remarkForGrade(const QString& grade) {
    if (grade == QLatin1String("A"))
        return QStringLiteral("MEMUASKAN");
    if (grade == QLatin1String("B"))
        return QStringLiteral("BAIK");
    if (grade == QLatin1String("C"))
        return QStringLiteral("CUKUP");
    if (grade == QLatin1String("D"))
        return QStringLiteral("KURANG");
    return QStringLiteral("GAGAL");
}

} // namespace tovarin::grades
