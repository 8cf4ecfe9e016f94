/*
 * Reads an import file into records, checks their text and sets how long connections wait for
 * locks. readImportFile drops a header line but judges no other; the caller passes records to
 * badText to learn whether their text can be taken.
 */
#include "ImportLines.h"

#include "data/Backup.h"
#include "data/Connection.h"
#include "sheets/XlsxRead.h"

#include <chrono>

namespace tovarin::imports {

// Stops at the first fault found, so a record yields one reason at most. Fields are counted from 1
// in the messages.
BadLine badText(const sheets::CsvRecord& record) {
    if (record.unclosedQuote)
        return {record.line,
                QStringLiteral("a quote opened on this line is not closed before the end of the "
                               "file; nothing after it can be read"),
                QStringLiteral("tanda petik yang dibuka di baris ini tidak ditutup sampai akhir "
                               "berkas; baris sesudahnya tidak dapat dibaca")};
    for (qsizetype f = 0; f < record.fields.size(); ++f) {
        const QString& field = record.fields[f];
        for (const QChar c : field) {
            // Tested before isPrint, which refuses line breaks too and would report them as a mere
            // control character.
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                return {record.line, QStringLiteral("field %1 holds a line break").arg(f + 1),
                        QStringLiteral("kolom %1 berisi pindah baris").arg(f + 1)};
            if (!c.isPrint()) {
                // Four hexadecimal digits padded with zeros: Escape reads U+001b.
                const QString code =
                    QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                return {
                    record.line,
                    QStringLiteral("field %1 holds the control character %2").arg(f + 1).arg(code),
                    QStringLiteral("kolom %1 berisi karakter kendali %2").arg(f + 1).arg(code)};
            }
        }
    }
    return {};
}

std::vector<sheets::CsvRecord> readImportFile(const QString& file,
                                              bool (*isHeader)(const sheets::CsvRecord&)) {
    std::vector<sheets::CsvRecord> records = sheets::readRecords(file);
    // A first record with an open quote is kept even if it looks like a header, so that badText
    // can still report it.
    if (!records.empty() && !records.front().unclosedQuote && isHeader(records.front()))
        records.erase(records.begin());
    return records;
}

void waitForLocks() {
    data::Connection::setBusyTimeoutMs(int(
        std::chrono::duration_cast<std::chrono::milliseconds>(data::backup::lockPatience).count()));
}

} // namespace tovarin::imports
