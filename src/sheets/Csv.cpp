/*
 * Turns CSV bytes into records and sheets back into CSV bytes. Reading goes from readCsv, which
 * refuses bytes that are not UTF-8, to parseCsv, which takes the separator from the first record
 * and then walks the text once, carrying the quote state and the line number. Writing goes from
 * writeCsv to csvText, where a text passes through asText and then quoted, and a number through
 * numberText and then quoted. Reading accepts either separator, while writing uses csvSeparator
 * alone.
 */
#include "Csv.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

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

bool blank(const QStringList& fields) {
    return std::all_of(fields.begin(), fields.end(),
                       [](const QString& f) { return f.trimmed().isEmpty(); });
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

} // namespace

std::vector<CsvRecord> parseCsv(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QChar sep = detectSeparator(text);

    std::vector<CsvRecord> records;
    CsvRecord record;
    QString field;
    bool quoted = false;
    // Set once a field has its first character or an opening quote. A quote opens quoting only
    // before that, so in 5" pipa it is kept as an ordinary character.
    bool fieldStarted = false;
    int line = 1;
    record.line = 1;
    auto endRecord = [&] {
        record.fields << field;
        if (!blank(record.fields) || record.unclosedQuote)
            records.push_back(record);
        record = CsvRecord();
        field.clear();
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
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
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == sep) {
            record.fields << field;
            field.clear();
            fieldStarted = false;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRecord();
            ++line;
            record.line = line;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted)
        record.unclosedQuote = true;
    if (fieldStarted || !field.isEmpty() || !record.fields.isEmpty())
        endRecord();
    return records;
}

std::vector<CsvRecord> readCsv(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SheetError(path,
                         QStringLiteral("berkas tidak dapat dibaca (%1)").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    // The decoder works only when its result is turned into a QString, so this unused conversion
    // is what gives hasError its meaning. The check comes before parseCsv, whose fromUtf8 would
    // silently put replacement characters for bad bytes.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(bytes));
    if (utf8.hasError())
        throw SheetError(path, QStringLiteral("bukan teks UTF-8; simpan berkas sebagai CSV UTF-8"));
    return parseCsv(bytes);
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
