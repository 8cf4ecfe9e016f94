/*
 * Takes a sheet's width from its longest row, 0 without rows, and gives SheetError its text as
 * "file: why".
 */
#include "Sheet.h"

#include <algorithm>

namespace tovarin::sheets {

int Sheet::columnCount() const {
    size_t n = 0;
    for (const Row& r : rows)
        n = std::max(n, r.size());
    return int(n);
}

SheetError::SheetError(const QString& file, const QString& why)
    : std::runtime_error((file + QStringLiteral(": ") + why).toStdString()), m_file(file),
      m_why(why) {}

} // namespace tovarin::sheets
