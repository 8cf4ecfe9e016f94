#pragma once

#include <QStringList>
#include <QVariant>

class QWidget;

namespace tovarin::ui {

class Adodc;

// Marks are typed as whole numbers and go up to 100. A mark typed above it is
// answered with "Nilai maksimal adalah 100" and may stay in its cell for the
// operator to correct, but it never reaches a table: when its row is left
// (another row, Enter or a button storing it, the window closing) the cell goes
// back to what it held before.
inline constexpr int maxMark = 100;

// Whether a typed mark is above the limit (read as its leading number).
bool isAboveMaxMark(const QVariant& mark);
// `source` stores no value above the limit in the fields named `marks`.
void refuseMarksAboveMax(Adodc& source, const QStringList& marks);
// Says "Nilai maksimal adalah 100" over `screen` when `mark` is above the
// limit, and tells whether it was.
bool warnAboveMaxMark(QWidget* screen, const QVariant& mark);

} // namespace tovarin::ui
