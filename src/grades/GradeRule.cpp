#include "GradeRule.h"

namespace tovarin::grades {

double weightedTotal(std::int64_t absen, std::int64_t tugas, std::int64_t uts, std::int64_t uas) {
    // Whole tenths: exact for any marks the office can type. One division by
    // ten rounds once, to the double nearest the exact total, so a total that
    // is exactly 60 compares equal to 60.
    const std::int64_t tenths = absen + 2 * tugas + 3 * uts + 4 * uas;
    return double(tenths) / 10.0;
}

double weightedTotalWithFractions(double absen, double tugas, double uts, double uas) {
    return (absen + 2 * tugas + 3 * uts + 4 * uas) / 10.0;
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

std::optional<int> typedMark(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty() || text.size() > 3)
        return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int mark = text.toInt();
    if (mark > 100)
        return std::nullopt;
    return mark;
}

} // namespace tovarin::grades
