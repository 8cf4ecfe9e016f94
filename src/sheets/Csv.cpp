#include "Csv.h"

#include "ReadLimits.h"
#include "ShortTexts.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace tovarin::sheets {

namespace {

// The separator of the first record: the first "," or ";" outside quotes.
QChar detectSeparator(const QString& text) {
    // A doubled quote flips the state twice and so leaves it as it was. In "a,b";c the comma lies
    // inside quotes, so the answer is the semicolon.
    bool quoted = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char(';')))
            return c;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
    }
    return QLatin1Char(',');
}

// With 2 decimals 3.5 becomes 3,50; with -1 it becomes 3,5, and the limit of 15 digits drops the
// binary noise of a sum such as 0.1 + 0.2.
QString numberText(double value, int decimals) {
    QString s =
        decimals >= 0 ? QString::number(value, 'f', decimals) : QString::number(value, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString quoted(const QString& text) {
    if (!text.contains(QLatin1Char(csvSeparator)) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString s = text;
    s.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// A text that a spreadsheet program would take for a formula (or run as one:
// "=", "+", "-", "@", or a tab or carriage return before them) gets a
// leading apostrophe, so it is read as the text it is. A lone "-", the
// documents' mark of "nothing", is no formula and stays as it is.
QString asText(const QString& text) {
    // Numbers do not come through here, so a negative number keeps its bare minus, while the text
    // -5 goes out as '-5.
    if (text.isEmpty() || text == QLatin1String("-"))
        return text;
    switch (text.at(0).unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return QLatin1Char('\'') + text;
    default:
        return text;
    }
}

// The records of a CSV text, each field of a kept column as `columns` has
// it. A line counts as blank when no field holds more than spaces, in any
// column.
std::vector<CsvRecord> parseText(QString text, const Columns& columns, const QString& file) {
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QChar sep = detectSeparator(text);
    const qsizetype kept = qsizetype(std::min<size_t>(columns.room.size(), 32));

    std::vector<CsvRecord> records;
    CsvRecord record;
    QString field;
    qsizetype column = 0; // of the field being read
    bool content = false; // a field of the record holds more than spaces
    bool quoted = false;
    bool fieldStarted = false;
    int line = 1;
    record.line = 1;
    const auto add = [&](QChar c) {
        content = content || !c.isSpace();
        if (column >= kept)
            return;
        if (field.size() < columns.room[size_t(column)])
            field += c;
        else
            record.cut |= 1u << column;
    };
    ShortTexts shortTexts;
    const auto endField = [&] {
        if (column < kept)
            record.fields << shortTexts(field);
        field.clear();
        ++column;
        fieldStarted = false;
    };
    const auto endRecord = [&] {
        endField();
        if (content || record.unclosedQuote) {
            if (records.size() >= size_t(maxLines))
                throw SheetError(file, limits::tooManyLines());
            record.fields.squeeze(); // the list grew a field at a time
            records.push_back(std::move(record));
        }
        record = CsvRecord();
        column = 0;
        content = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    add(c);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                    text.at(i + 1) == QLatin1Char('\n'))
                    continue; // a CRLF inside a field is one line break
                add(c);
            }
            continue;
        }
        if (c == QLatin1Char('"') && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == sep) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRecord();
            ++line;
            record.line = line;
        } else {
            add(c);
            fieldStarted = true;
        }
    }
    if (quoted)
        record.unclosedQuote = true;
    if (fieldStarted || !field.isEmpty() || column > 0)
        endRecord();
    return records;
}

} // namespace

std::vector<CsvRecord> parseCsv(const QByteArray& bytes, const Columns& columns,
                                const QString& file) {
    return parseText(QString::fromUtf8(bytes), columns, file);
}

std::vector<CsvRecord> readCsv(const QString& path, const Columns& columns) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SheetError(path,
                         QStringLiteral("berkas tidak dapat dibaca (%1)").arg(file.errorString()));
    if (file.size() > limits::maxFileSize)
        throw SheetError(path, limits::tooBigFile());
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(file.readAll());
    if (utf8.hasError())
        throw SheetError(path, QStringLiteral("bukan teks UTF-8; simpan berkas sebagai CSV UTF-8"));
    return parseText(std::move(text), columns, path);
}

// A row without cells gives an empty line. The bytes returned have no byte-order mark; writeCsv
// puts one at the head of the file.
QByteArray csvText(const Sheet& sheet) {
    QString out;
    for (const Row& row : sheet.rows) {
        QStringList fields;
        for (const Cell& cell : row) {
            switch (cell.kind) {
            case Cell::Kind::Empty:
                fields << QString();
                break;
            case Cell::Kind::Text:
                fields << quoted(asText(cell.text));
                break;
            case Cell::Kind::Number:
                fields << quoted(numberText(cell.number, cell.decimals));
                break;
            }
        }
        out += fields.join(QLatin1Char(csvSeparator)) + QLatin1String("\r\n");
    }
    return out.toUtf8();
}

void writeCsv(const std::vector<Sheet>& sheets, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw SheetError(path,
                         QStringLiteral("berkas tidak dapat ditulis (%1)").arg(file.errorString()));
    // The writes are not tested one by one: QSaveFile remembers a failed write, and commit then
    // returns false and leaves the old file in place.
    file.write("\xEF\xBB\xBF");
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (i > 0)
            file.write("\r\n");
        file.write(csvText(sheets[i]));
    }
    if (!file.commit())
        throw SheetError(path,
                         QStringLiteral("berkas tidak dapat ditulis (%1)").arg(file.errorString()));
}

} // namespace tovarin::sheets
