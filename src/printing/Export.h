#pragma once

#include "Document.h"
#include "sheets/Sheet.h"

#include <QString>

namespace tovarin::printing {

// A laid-out document as a spreadsheet: the letterhead and the title as the
// first rows, then, in the order of the pages, each group's heading rows, the
// report's column captions and one row per record, and the group's totals
// after it; page footers are left out. A column that shows a number (a mark,
// a total, a count) is a number cell with the report's decimals; a code such
// as a NIM is a text. An empty selection gives the heading rows and the note.
sheets::Sheet documentSheet(const Document& doc);

// Write the document as .xlsx or as CSV (see sheets/Csv.h). Throw ReportError
// when the file cannot be written.
void writeXlsx(const Document& doc, const QString& path);
void writeCsv(const Document& doc, const QString& path);

} // namespace tovarin::printing
