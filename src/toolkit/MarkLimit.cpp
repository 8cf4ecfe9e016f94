/*
 * Compares marks with maxMark, both for a warning to the operator and for a check set on the
 * source.
 */
#include "MarkLimit.h"

#include "Adodc.h"
#include "MessageBox.h"
#include "data/Dialect.h"

namespace tovarin::ui {

bool isAboveMaxMark(const QVariant& mark) {
    return data::dialect::val(mark).toDouble() > maxMark;
}

void refuseMarksAboveMax(Adodc& source, const QStringList& marks) {
    source.setFieldCheck([marks](const QString& field, const QVariant& value) {
        // Fields not named in marks pass untested, and names match in any letter case; 100 passes,
        // 101 does not.
        return !marks.contains(field, Qt::CaseInsensitive) || !isAboveMaxMark(value);
    });
}

bool warnAboveMaxMark(QWidget* screen, const QVariant& mark) {
    if (!isAboveMaxMark(mark))
        return false;
    MessageBox::ok(screen, QStringLiteral("Nilai maksimal adalah 100"));
    return true;
}

} // namespace tovarin::ui
