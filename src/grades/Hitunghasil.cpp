#include "Hitunghasil.h"

#include "GradeRule.h"

#include <cmath>
#include <optional>
#include <stdexcept>

namespace tovarin::grades {

const QVariant* GradeRow::slot(const QString& name) const {
    const QString n = name.toLower();
    if (n == QLatin1String("nim"))
        return &nim;
    if (n == QLatin1String("namamhs"))
        return &namaMhs;
    if (n == QLatin1String("absen"))
        return &absen;
    if (n == QLatin1String("tugas"))
        return &tugas;
    if (n == QLatin1String("uts"))
        return &uts;
    if (n == QLatin1String("uas"))
        return &uas;
    if (n == QLatin1String("total"))
        return &total;
    if (n == QLatin1String("grade"))
        return &grade;
    if (n == QLatin1String("ket"))
        return &ket;
    return nullptr;
}

QVariant GradeRow::get(const QString& name) const {
    const QVariant* v = slot(name);
    return v ? *v : QVariant();
}

void GradeRow::set(const QString& name, const QVariant& value) {
    const QVariant* v = slot(name);
    if (!v)
        throw std::invalid_argument("unknown field " + name.toStdString());
    *const_cast<QVariant*>(v) = value;
}

namespace {

// A mark or total as a number: a whole number where it is one, so that the
// total can be taken exactly.
struct Number {
    std::optional<std::int64_t> whole;
    double value = 0;
};

constexpr double wholeLimit = 1e15; // far beyond any mark, far within int64 tenths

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
            if (!marks[i])
                return;
            allWhole = allWhole && marks[i]->whole.has_value();
        }
        const double total = allWhole
                                 ? weightedTotal(*marks[0]->whole, *marks[1]->whole,
                                                 *marks[2]->whole, *marks[3]->whole)
                                 : weightedTotalWithFractions(marks[0]->value, marks[1]->value,
                                                              marks[2]->value, marks[3]->value);
        row.set(QStringLiteral("total"), total);
    });
    step([&] {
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

} // namespace tovarin::grades
