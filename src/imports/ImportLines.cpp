/*
 * Turns an import file into records and supplies the text checks the imports share. readImportFile
 * reads with column limits derived from the longest values allowed and drops a heading line;
 * badText then judges one record at a time and gives the first problem it finds.
 */
#include "ImportLines.h"

#include "data/Backup.h"
#include "data/Connection.h"
#include "data/Department.h"
#include "sheets/XlsxRead.h"

#include <algorithm>
#include <chrono>

namespace tovarin::imports {

// Starts from the UTF-16 units and takes one off for each high surrogate followed by a low one:
// "A" and an emoji are 3 units but 2 characters. An unpaired surrogate still counts as one.
qsizetype characterCount(QStringView text) {
    qsizetype n = text.size();
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --n;
    return n;
}

BadLine badText(const sheets::CsvRecord& record) {
    if (record.unclosedQuote)
        return {record.line,
                QStringLiteral("tanda petik yang dibuka di baris ini tidak ditutup sampai akhir "
                               "berkas; baris sesudahnya tidak dapat dibaca")};
    for (qsizetype f = 0; f < record.fields.size(); ++f) {
        if (record.isCut(f))
            return {record.line,
                    QStringLiteral("kolom %1 terlalu panjang untuk dibaca").arg(f + 1)};
        const QString& field = record.fields[f];
        for (qsizetype i = 0; i < field.size(); ++i) {
            char32_t c = field[i].unicode();
            if (field[i].isHighSurrogate() && i + 1 < field.size() &&
                field[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(field[i], field[i + 1]);
                // Steps over the low half, which would otherwise be judged on its own as a
                // character in the next round.
                ++i;
            }
            if (c == '\n' || c == '\r')
                return {record.line, QStringLiteral("kolom %1 berisi pindah baris").arg(f + 1)};
            if (!QChar::isPrint(c)) {
                const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'));
                return {record.line,
                        QStringLiteral("kolom %1 berisi karakter kendali %2").arg(f + 1).arg(code)};
            }
        }
    }
    return {};
}

namespace {

// Room for a field of `characters`: each may take two UTF-16 units, and
// spaces around the text are not part of it.
int roomFor(qsizetype characters) {
    // A name of 30 characters gets 2 * 30 + 16 = 76 units, a mark of 3 gets 22.
    return int(2 * characters + 16);
}

// The columns the imports read: a department or a NIM, a name or the first
// mark, then the other three marks.
sheets::Columns importColumns() {
    qsizetype department = 0;
    for (const data::Department& d : data::departments())
        department = std::max({department, d.code.size(), d.fullName.size()});
    const int mark = roomFor(maxMarkLength);
    return {{std::max(roomFor(department), roomFor(maxNimLength)),
             std::max(roomFor(maxNameLength), mark), mark, mark, mark}};
}

} // namespace

std::vector<sheets::CsvRecord> readImportFile(const QString& file,
                                              bool (*isHeader)(const sheets::CsvRecord&)) {
    static const sheets::Columns columns = importColumns();
    std::vector<sheets::CsvRecord> records = sheets::readRecords(file, columns);
    // A first line with an open quote stays in, even if it looks like a heading, so that badText
    // can report it.
    if (!records.empty() && !records.front().unclosedQuote && isHeader(records.front()))
        records.erase(records.begin());
    return records;
}

void waitForLocks() {
    data::Connection::setBusyTimeoutMs(int(
        std::chrono::duration_cast<std::chrono::milliseconds>(data::backup::lockPatience).count()));
}

} // namespace tovarin::imports
