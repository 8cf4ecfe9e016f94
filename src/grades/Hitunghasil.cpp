/*
 * Turns the four marks of one student's row into total, grade and remark, and decides beforehand
 * whether that is due. The computation sees the row only through get and set by field name, so the
 * grid's current row and a GradeRow in memory go through the same code. The steps pass their
 * results through the row itself, so their order matters: marks 80, 75, 90, 60 give 740 tenths,
 * total 74, then "C", then "CUKUP". toCompute compares a row with what was read and changes
 * neither.
 */
#include "Hitunghasil.h"

#include "GradeRule.h"

#include <cmath>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace tovarin::grades {

namespace {
// Paired by position with the pointers in slotOf: a field added or moved here must be added or
// moved there too.
const char* const fieldNames[] = {"nim", "namamhs", "absen", "tugas", "uts",
                                  "uas", "total",   "grade", "ket"};
} // namespace

// One lookup serves both get and set: Row is deduced const or not, and the pointer returned
// follows it. An unknown name gives null.
template <typename Row> auto* GradeRow::slotOf(Row& row, const QString& name) {
    decltype(&row.nim) fields[] = {&row.nim, &row.namaMhs, &row.absen, &row.tugas, &row.uts,
                                   &row.uas, &row.total,   &row.grade, &row.ket};
    for (size_t i = 0; i < std::size(fields); ++i)
        if (name.compare(QLatin1String(fieldNames[i]), Qt::CaseInsensitive) == 0)
            return fields[i];
    return static_cast<decltype(&row.nim)>(nullptr);
}

QVariant GradeRow::get(const QString& name) const {
    const QVariant* v = slotOf(*this, name);
    // An unknown name reads as an invalid value, which numberOf takes as empty, whereas set throws
    // for it.
    return v ? *v : QVariant();
}

void GradeRow::set(const QString& name, const QVariant& value) {
    QVariant* v = slotOf(*this, name);
    if (!v)
        throw std::invalid_argument("unknown field " + name.toStdString());
    *v = value;
}

namespace {

// A mark or total as a number: a whole number where it is one, so that the
// total can be taken exactly.
struct Number {
    std::optional<std::int64_t> whole;
    double value = 0;
};

constexpr double wholeLimit = 1e15; // far beyond any mark, far within int64 tenths

// Returns nothing for a value that is not a finite number or has a type not listed below. Null or
// blank text is 0 only if emptyIsZero is set.
std::optional<Number> numberOf(const QVariant& v, bool emptyIsZero) {
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())) {
        if (!emptyIsZero)
            return std::nullopt;
        return Number{0, 0.0};
    }
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort: {
        const qlonglong w = v.toLongLong();
        if (std::abs(double(w)) < wholeLimit)
            return Number{w, double(w)};
        return Number{std::nullopt, double(w)};
    }
    case QMetaType::Double:
    case QMetaType::Float:
        d = v.toDouble();
        break;
    case QMetaType::QString: {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    if (!std::isfinite(d))
        return std::nullopt;
    // A whole value held as a double or text also counts as whole: "80" and 80.0 do, 79.5 does
    // not.
    if (d == std::floor(d) && std::abs(d) < wholeLimit)
        return Number{std::int64_t(d), d};
    return Number{std::nullopt, d};
}

// Runs one step; a step that fails leaves the row as it was.
template <typename Step> void step(Step&& s) {
    try {
        s();
    } catch (...) {
    }
}

} // namespace

void Hitunghasil(RowFields& row) {
    step([&] {
        std::optional<Number> marks[4];
        const char* names[4] = {"absen", "tugas", "uts", "uas"};
        bool allWhole = true;
        for (int i = 0; i < 4; ++i) {
            marks[i] = numberOf(row.get(QLatin1String(names[i])), true);
            // Leaves only this step: the old total stays in the row, and the grade is then taken
            // from it.
            if (!marks[i])
                return;
            allWhole = allWhole && marks[i]->whole.has_value();
        }
        // One mark with a fraction sends all four through the floating-point sum.
        const double total = allWhole
                                 ? weightedTotal(*marks[0]->whole, *marks[1]->whole,
                                                 *marks[2]->whole, *marks[3]->whole)
                                 : weightedTotalWithFractions(marks[0]->value, marks[1]->value,
                                                              marks[2]->value, marks[3]->value);
        row.set(QStringLiteral("total"), total);
    });
    step([&] {
        // An empty total is not taken as 0 here, so the grade stays as it was instead of becoming
        // "E".
        const std::optional<Number> total = numberOf(row.get(QStringLiteral("total")), false);
        if (total)
            row.set(QStringLiteral("grade"), gradeForTotal(total->value));
    });
    step([&] {
        const QVariant grade = row.get(QStringLiteral("grade"));
        row.set(QStringLiteral("ket"),
                remarkForGrade(grade.isNull() ? QString() : grade.toString()));
    });
}

namespace {
// Whether two values of a cell are the same mark: "080" typed over 80 is.
bool sameMark(const QVariant& a, const QVariant& b) {
    // Compared as numbers only if both convert; otherwise as text, so an empty string and 0
    // differ.
    bool numberA = false;
    bool numberB = false;
    const double x = a.toDouble(&numberA);
    const double y = b.toDouble(&numberB);
    if (numberA && numberB)
        return x == y;
    return a.toString() == b.toString();
}
} // namespace

bool toCompute(const GradeRow& typed, const GradeRow& read) {
    for (const QVariant GradeRow::*mark :
         {&GradeRow::absen, &GradeRow::tugas, &GradeRow::uts, &GradeRow::uas})
        if (!sameMark(typed.*mark, read.*mark))
            return true;
    // Total 0 alone is not enough: a row with total 0 and grade "E" already has its result and is
    // left alone.
    const QString grade = typed.grade.toString().trimmed();
    return (grade.isEmpty() || grade == QLatin1String("-")) && typed.total.toDouble() == 0;
}

} // namespace tovarin::grades
