#pragma once

#include "Csv.h"

#include <QString>

#include <vector>

namespace tovarin::sheets {

// The first worksheet of an .xlsx workbook as Excel and LibreOffice save it,
// as records: one a row that holds anything, `line` its row number, each
// field the text of its column from A (a gap between cells is an empty
// field). Shared and inline texts are read as they are; a number as its
// digits when it is whole (a NIM typed as a number reads "2501001", not
// "2.501001E6"), otherwise as the shortest decimal with a point; TRUE and
// FALSE as "1" and "0"; a formula as its last value. Throws SheetError when
// the file cannot be read, is no workbook, or is damaged.
std::vector<CsvRecord> readXlsx(const QString& path);

// The records of a file an import reads: an .xlsx workbook (by its name,
// without regard to case) or else a CSV file. Throws SheetError.
std::vector<CsvRecord> readRecords(const QString& path);

} // namespace tovarin::sheets
