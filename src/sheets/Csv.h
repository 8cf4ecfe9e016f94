#pragma once

#include "Sheet.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace tovarin::sheets {

// What a reader keeps of each line of a sheet: the first `room.size()`
// columns (from A), and of each at most room[c] UTF-16 units. A longer field
// keeps only its first room[c] units and is marked as cut, so that a caller
// refuses it rather than take a part for the whole. A line's fields run up to
// the last kept column the line has. At most 32 columns.
struct Columns {
    std::vector<int> room;
};

// The most lines a sheet may hold: as many as a worksheet of a spreadsheet
// program has rows.
inline constexpr int maxLines = 1048576;

// A line of a sheet as a reader keeps it.
struct CsvRecord {
    int line = 0;       // where the record begins, from 1
    QStringList fields; // the kept columns, up to the last the line has
    // A quote opened in the record is still open at the end of the file: the
    // last field runs to the end and holds every line after it.
    bool unclosedQuote = false;
    quint32 cut = 0; // bit f: field f was longer than its room
    bool isCut(qsizetype field) const { return field < 32 && (cut >> field & 1u); }
};

// A CSV file as LibreOffice and Excel save it: UTF-8 with or without a
// byte-order mark, fields separated by "," or ";" (whichever the first record
// uses outside quotes), quoted fields with doubled quotes and embedded
// separators or line breaks, CRLF or LF line ends. Lines that hold nothing
// but spaces and separators, in any column, are skipped. Throws SheetError
// (naming `file`) past maxLines lines.
std::vector<CsvRecord> parseCsv(const QByteArray& bytes, const Columns& columns,
                                const QString& file = QString());
// Throws SheetError when the file cannot be read or is not UTF-8 text.
std::vector<CsvRecord> readCsv(const QString& path, const Columns& columns);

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
