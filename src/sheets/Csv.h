#pragma once

#include "Sheet.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace tovarin::sheets {

// A CSV file as LibreOffice and Excel save it: UTF-8 with or without a
// byte-order mark, fields separated by "," or ";" (whichever the first record
// uses outside quotes), quoted fields with doubled quotes and embedded
// separators or line breaks, CRLF or LF line ends. Blank lines are skipped.
struct CsvRecord {
    int line = 0; // where the record begins, from 1
    QStringList fields;
    // A quote opened in the record is still open at the end of the file: the
    // last field runs to the end and holds every line after it.
    bool unclosedQuote = false;
};

std::vector<CsvRecord> parseCsv(const QByteArray& bytes);
// Throws SheetError when the file cannot be read or is not UTF-8 text.
std::vector<CsvRecord> readCsv(const QString& path);

// The separator written: ";", which spreadsheet programs set to an Indonesian
// locale (where "," is the decimal comma) open directly.
inline constexpr char csvSeparator = ';';

// A sheet as CSV text: UTF-8 with a byte-order mark, ";" between fields, CRLF
// line ends; numbers with a decimal comma and their fixed decimals, texts
// quoted where they hold a separator, a quote or a line break. A text that
// begins as a formula would ("=", "+", "-", "@", tab, carriage return) is
// written after an apostrophe, so that a spreadsheet program shows it as text
// and never runs it.
QByteArray csvText(const Sheet& sheet);
// Writes the sheets one after the other, a blank line between them, through a
// temporary file renamed into place. Throws SheetError.
void writeCsv(const std::vector<Sheet>& sheets, const QString& path);

} // namespace tovarin::sheets
