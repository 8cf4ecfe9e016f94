/*
 * Looks up a department in a fixed table by its name or one of its codes: each lookup hands its
 * own test to find(), which returns a copy of the first row that passes, or nullopt when none
 * does.
 */
#include "Department.h"

namespace tovarin::data {

const std::array<Department, 4>& departments() {
    static const std::array<Department, 4> table{{
        {QStringLiteral("MANAJEMEN INFORMATIKA"), QStringLiteral("MI"), QStringLiteral("01"),
         QStringLiteral("1")},
        {QStringLiteral("KOMPUTER AKUNTANSI"), QStringLiteral("KA"), QStringLiteral("02"),
         QStringLiteral("2")},
        {QStringLiteral("TEKNIK KOMPUTER"), QStringLiteral("TK"), QStringLiteral("03"),
         QStringLiteral("3")},
        {QStringLiteral("KARANTINA HEWAN DAN TUMBUHAN"), QStringLiteral("HT"), QStringLiteral("04"),
         QString()},
    }};
    return table;
}

namespace {
template <typename Pred> std::optional<Department> find(Pred pred) {
    for (const Department& d : departments())
        if (pred(d))
            return d;
    return std::nullopt;
}
} // namespace

// The comparison is exact, so "MI" is found and "mi" is not.
std::optional<Department> departmentByCode(const QString& code) {
    return find([&](const Department& d) { return d.code == code; });
}

std::optional<Department> departmentByFullName(const QString& fullName) {
    return find([&](const Department& d) { return d.fullName == fullName; });
}

std::optional<Department> departmentByCourseDigit(const QString& digit) {
    // Without this check an empty digit would match the department whose courseDigit is empty.
    if (digit.isEmpty())
        return std::nullopt;
    return find([&](const Department& d) { return d.courseDigit == digit; });
}

std::optional<Department> departmentByNimDigit(const QString& digit) {
    // endsWith() is also true for an empty string and for a whole code, so exactly one character
    // is required: "2" finds "02", and "0" finds nothing.
    if (digit.size() != 1)
        return std::nullopt;
    return find([&](const Department& d) { return d.nimCode.endsWith(digit); });
}

} // namespace tovarin::data
