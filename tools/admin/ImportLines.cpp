/*
 * Screens the text of imported records, reads a CSV file into them and sets how long connections
 * wait for a lock. badText hands its finding back as text, while readImportFile writes its own to
 * standard error and answers only true or false.
 */
#include "ImportLines.h"

#include "ToolOutput.h"

#include "data/Backup.h"
#include "data/Connection.h"

#include <chrono>

namespace admin {

QString badText(const tovarin::sheets::CsvRecord& record) {
    // Asked first, since a field left open can have swallowed line breaks and would be blamed for
    // those instead.
    if (record.unclosedQuote)
        return QStringLiteral("a quote opened on this line is not closed before the end of the "
                              "file; nothing after it can be read");
    for (qsizetype f = 0; f < record.fields.size(); ++f) {
        const QString& field = record.fields[f];
        for (const QChar c : field) {
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                return QStringLiteral("field %1 holds a line break").arg(f + 1);
            // An Escape in the third field gives "field 3 holds the control character U+001b".
            if (!c.isPrint())
                return QStringLiteral("field %1 holds the control character U+%2")
                    .arg(f + 1)
                    .arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

bool readImportFile(const QString& file, std::vector<tovarin::sheets::CsvRecord>& records) {
    try {
        records = tovarin::sheets::readCsv(file);
        return true;
    } catch (const tovarin::sheets::SheetError& e) {
        fail(e.message());
        return false;
    }
}

void waitForLocks() {
    tovarin::data::Connection::setBusyTimeoutMs(int(
        std::chrono::duration_cast<std::chrono::milliseconds>(tovarin::data::backup::lockPatience)
            .count()));
}

} // namespace admin
