/*
 * Reads the first worksheet of an .xlsx workbook, which is a zip archive of XML parts, into the
 * same records as a CSV file. readXlsx loads the whole file, Zip indexes its entries and unpacks a
 * part on request, sharedStrings collects the texts that cells refer to by number, and firstSheet
 * follows the workbook's relationships to the sheet part. That part is then streamed: endCell
 * stores each cell, and a row joins the result at its end tag. Damage found on the way throws
 * through Zip::damaged, so no partial result is returned.
 */
#include "XlsxRead.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <zlib.h>

#include <cmath>
#include <cstring>

namespace tovarin::sheets {

namespace {

// The largest part of a workbook read: a sheet of the office's size is a few
// megabytes; a part claiming more is damaged or built to exhaust memory.
constexpr qint64 maxPartSize = 256 * 1024 * 1024;

// The casts to quint8 keep bytes from 0x80 up from turning negative. Neither le16 nor le32 checks
// bounds; the caller must know that the two or four bytes are there.
quint32 le16(const QByteArray& b, qint64 at) {
    return quint8(b[at]) | quint32(quint8(b[at + 1])) << 8;
}
quint32 le32(const QByteArray& b, qint64 at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}

// The entries of a zip archive, by name, read from its central directory.
class Zip {
public:
    Zip(const QString& path, QByteArray bytes) : m_path(path), m_bytes(std::move(bytes)) {
        const qint64 n = m_bytes.size();
        qint64 end = -1;
        // The closing record is 22 bytes plus a comment of at most 65535, so the search runs back
        // from the last place it can begin and stops at the first match. A file under 22 bytes
        // skips the loop and counts as damaged.
        for (qint64 at = n - 22; at >= 0 && at >= n - 22 - 65535; --at)
            if (le32(m_bytes, at) == 0x06054b50) {
                end = at;
                break;
            }
        if (end < 0)
            damaged();
        const quint32 count = le16(m_bytes, end + 10);
        qint64 at = le32(m_bytes, end + 16);
        for (quint32 i = 0; i < count; ++i) {
            // The 46 fixed bytes must be there before a field is read. The lengths of name, extra
            // and comment lead to the next entry, whose own turn through this test catches a
            // length that runs past the end.
            if (at < 0 || at + 46 > n || le32(m_bytes, at) != 0x02014b50)
                damaged();
            Entry e;
            e.method = le16(m_bytes, at + 10);
            e.packed = le32(m_bytes, at + 20);
            e.size = le32(m_bytes, at + 24);
            const qint64 nameLength = le16(m_bytes, at + 28);
            const qint64 extra = le16(m_bytes, at + 30);
            const qint64 comment = le16(m_bytes, at + 32);
            e.local = le32(m_bytes, at + 42);
            if (at + 46 + nameLength > n)
                damaged();
            m_entries.insert(QString::fromUtf8(m_bytes.mid(at + 46, nameLength)), e);
            at += 46 + nameLength + extra + comment;
        }
    }

    bool contains(const QString& name) const { return m_entries.contains(name); }

    QByteArray read(const QString& name) const {
        const auto it = m_entries.constFind(name);
        if (it == m_entries.cend())
            damaged();
        const Entry& e = *it;
        const qint64 n = m_bytes.size();
        if (e.local + 30 > n || le32(m_bytes, e.local) != 0x04034b50 || e.size > maxPartSize)
            damaged();
        // The local header has its own name and extra lengths, which may differ from the
        // directory's, so the start is worked out from these: a header at 0 with a 15-byte name
        // and no extra puts the data at 45.
        const qint64 data =
            e.local + 30 + le16(m_bytes, e.local + 26) + le16(m_bytes, e.local + 28);
        if (data + qint64(e.packed) > n)
            damaged();
        if (e.method == 0)
            return m_bytes.mid(data, e.packed);
        if (e.method != 8)
            damaged();
        QByteArray out(qsizetype(e.size), Qt::Uninitialized);
        z_stream z;
        std::memset(&z, 0, sizeof z);
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            damaged();
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_bytes.constData() + data));
        z.avail_in = e.packed;
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = e.size;
        // One call unpacks everything, since the full size is known. Data shorter or longer than
        // the directory claims leaves the status or the count wrong, and the part is refused after
        // inflateEnd has freed the state.
        const int status = inflate(&z, Z_FINISH);
        const uLong made = z.total_out;
        inflateEnd(&z);
        if (status != Z_STREAM_END || made != e.size)
            damaged();
        return out;
    }

    [[noreturn]] void damaged() const {
        throw SheetError(m_path, QStringLiteral("bukan buku kerja .xlsx yang utuh"));
    }

private:
    struct Entry {
        quint32 method = 0, packed = 0, size = 0;
        qint64 local = 0;
    };
    QString m_path;
    QByteArray m_bytes;
    QHash<QString, Entry> m_entries;
};

// The part a relationship points to, from the folder "xl/".
QString partOf(const QString& target) {
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QString t = target;
    while (t.startsWith(QLatin1String("./")))
        t = t.mid(2);
    return QStringLiteral("xl/") + t;
}

// The first worksheet's part: the first <sheet> of the workbook and its
// relationship.
QString firstSheet(const Zip& zip) {
    QXmlStreamReader book(zip.read(QStringLiteral("xl/workbook.xml")));
    QString id;
    // An attribute's name() leaves out the namespace prefix, so r:id is found whatever the prefix,
    // and sheetId is not mistaken for it.
    while (!book.atEnd() && id.isEmpty())
        if (book.readNext() == QXmlStreamReader::StartElement &&
            book.name() == QLatin1String("sheet"))
            for (const QXmlStreamAttribute& a : book.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
    if (id.isEmpty())
        zip.damaged();
    QXmlStreamReader rels(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd())
        if (rels.readNext() == QXmlStreamReader::StartElement &&
            rels.name() == QLatin1String("Relationship") &&
            rels.attributes().value(QLatin1String("Id")) == id)
            return partOf(rels.attributes().value(QLatin1String("Target")).toString());
    zip.damaged();
}

// The texts of <si> items; phonetic runs (<rPh>) are not part of the text.
QStringList sharedStrings(const Zip& zip) {
    QStringList list;
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    if (!zip.contains(part))
        return list;
    QXmlStreamReader xml(zip.read(part));
    int phonetic = 0;
    while (!xml.atEnd()) {
        // Each <si> adds an entry even when it has no text, since cells refer to items by
        // position. A text in several formatted runs has several <t> elements, which are joined.
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("si"))
                list << QString();
            else if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && !phonetic && !list.isEmpty())
                list.last() += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("rPh")) {
            --phonetic;
        }
    }
    if (xml.hasError())
        zip.damaged();
    return list;
}

// "C12" -> 2 (from 0), or -1.
int columnOf(QStringView ref) {
    int column = 0;
    int letters = 0;
    for (QChar c : ref) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        // Letters count as digits in base 26 that start from 1: AA gives 1 * 26 + 1 = 27, which is
        // column 26 from 0.
        column = column * 26 + (c.unicode() - 'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters ? column - 1 : -1;
}

QString numberText(const QString& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return v;
    // Below 1e15 a whole double is held exactly and turns into plain digits, 2.501001E6 into
    // 2501001. A value that is no finite number has already been returned as it stood.
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

} // namespace

std::vector<CsvRecord> readXlsx(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SheetError(path, QStringLiteral("tidak dapat dibaca: ") + file.errorString());
    if (file.size() > maxPartSize)
        throw SheetError(path, QStringLiteral("terlalu besar untuk dibaca"));
    const Zip zip(path, file.readAll());
    const QStringList strings = sharedStrings(zip);
    QXmlStreamReader xml(zip.read(firstSheet(zip)));

    std::vector<CsvRecord> records;
    CsvRecord row;
    int nextRow = 1;
    int column = 0;
    QString type;
    QString value;
    const auto endCell = [&] {
        QString text;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= strings.size())
                zip.damaged();
            text = strings[index];
        } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr") ||
                   type == QLatin1String("e")) {
            text = value;
        } else {
            text = value.isEmpty() ? QString() : numberText(value);
        }
        // Tested before the row is padded, so a damaged reference cannot swell the list. Cells in
        // A and D alone give A, two empty fields and D.
        if (column >= 16384)
            zip.damaged();
        while (row.fields.size() < column)
            row.fields << QString();
        if (row.fields.size() == column)
            row.fields << text;
        else
            row.fields[column] = text;
    };
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == QLatin1String("row")) {
                row = CsvRecord();
                bool ok = false;
                // A row without a usable number follows the one before it. Blank rows are dropped
                // but still counted, so line matches the number the spreadsheet program shows.
                const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                row.line = ok && r > 0 ? r : nextRow;
                nextRow = row.line + 1;
                column = 0;
            } else if (name == QLatin1String("c")) {
                const int c = columnOf(xml.attributes().value(QLatin1String("r")));
                column = c >= 0 ? c : int(row.fields.size());
                type = xml.attributes().value(QLatin1String("t")).toString();
                value.clear();
            } else if (name == QLatin1String("v")) {
                value = xml.readElementText();
            } else if (name == QLatin1String("t")) { // of an inline string
                value += xml.readElementText();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("c"))
                endCell();
            else if (xml.name() == QLatin1String("row")) {
                bool blank = true;
                for (const QString& f : row.fields)
                    blank = blank && f.trimmed().isEmpty();
                if (!blank)
                    records.push_back(row);
            }
        }
    }
    // The reader also reports atEnd after an error, so a broken document leaves the loop just as a
    // finished one does and is told apart only here.
    if (xml.hasError())
        zip.damaged();
    return records;
}

std::vector<CsvRecord> readRecords(const QString& path) {
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return readXlsx(path);
    return readCsv(path);
}

} // namespace tovarin::sheets
