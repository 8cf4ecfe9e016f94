#pragma once

#include "sheets/Csv.h"

#include <QString>

#include <stdexcept>
#include <vector>

namespace tovarin::imports {

// A line of an imported file that cannot be stored: its number (0: the file
// as a whole) and why, in Indonesian, for the windows and tovarin-admin.
// (One reason a line: a file of a million bad lines keeps a million.)
struct BadLine {
    int line = 0;
    QString alasan;
};

// An import that cannot start (an unknown course, an empty class, a file
// without lines): what() in English (for a log), alasan() for the windows
// and tovarin-admin.
class ImportError : public std::runtime_error {
public:
    ImportError(const QString& why, const QString& alasan)
        : std::runtime_error(why.toStdString()), m_alasan(alasan) {}
    QString why() const { return QString::fromStdString(what()); }
    const QString& alasan() const { return m_alasan; }

private:
    QString m_alasan;
};

// The most characters of the fields the imports read: the student import's
// department (its code or full name) and name, the mark import's NIM and
// four marks.
inline constexpr int maxNameLength = 30; // Mahasiswa.NamaMhs
inline constexpr int maxNimLength = 7;   // as the student screen's NIM box takes it
inline constexpr int maxMarkLength = 3;  // 0 to 100

// The characters of a text, a pair of UTF-16 surrogates one character.
qsizetype characterCount(QStringView text);

// Why a line cannot be taken as a student's or a mark's fields, or a
// default BadLine (line 0, empty texts): a quote still open at the end of
// the file (which would swallow every line after it), a field too long to be
// read, a field holding a line break, or a character a box of the program
// would not take (NUL, Escape, Bell, Backspace and every other control or
// format character; a character beyond U+FFFF, such as an emoji, is taken).
BadLine badText(const sheets::CsvRecord& record);

// The lines of an import's file, an .xlsx workbook or CSV, without its first
// line when `isHeader` takes it for the names of the columns. Only the first
// five columns are read, each field no further than the longest an import
// takes there (and room for spaces around it). Throws sheets::SheetError.
std::vector<sheets::CsvRecord> readImportFile(const QString& file,
                                              bool (*isHeader)(const sheets::CsvRecord&));

// Connections of the imports wait for a lock held by another program as long
// as backup and restore do, before they give up and say so.
void waitForLocks();

} // namespace tovarin::imports
