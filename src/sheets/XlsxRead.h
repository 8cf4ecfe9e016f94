#pragma once

#include "Csv.h"

#include <QString>

#include <vector>

namespace tovarin::sheets {

// The first worksheet of an .xlsx workbook as Excel and LibreOffice save it,
// as records: one a row that holds anything in any column, `line` its row
// number, each field the text of a kept column (`columns`) from A (a gap
// between cells is an empty field). Shared and inline texts are read as they
// are; a number as its digits when it is whole (a NIM typed as a number reads
// "2501001", not "2.501001E6"), otherwise as the shortest decimal with a
// point; TRUE and FALSE as "1" and "0"; a formula as its last value. Every
// member of the workbook is unpacked as it is read, checked against its CRC
// and held to the limits of the reader. Throws SheetError when the file
// cannot be read, is no workbook, is damaged, or is larger than the limits.
std::vector<CsvRecord> readXlsx(const QString& path, const Columns& columns);

// The records of a file an import reads: an .xlsx workbook (by its name,
// without regard to case) or else a CSV file. Throws SheetError.
std::vector<CsvRecord> readRecords(const QString& path, const Columns& columns);

} // namespace tovarin::sheets
