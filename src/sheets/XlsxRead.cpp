#include "XlsxRead.h"

#include "ReadLimits.h"
#include "ShortTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

// The zip container of a workbook is read with libzip rather than minizip
// or QuaZip: libzip checks each member's CRC and size itself when the member
// has been read to its end (minizip, and QuaZip on top of it, leave a CRC
// error to the caller's close), checks the central directory against the
// local headers on opening (ZIP_CHECKCONS), gives 64-bit sizes before
// anything is unpacked, streams a member in pieces through opaque handles,
// and is kept up upstream and by Debian's security team (minizip is zlib's
// unsupported contrib). None of them bounds what it unpacks: the limits of
// ReadLimits.h are ours.
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace tovarin::sheets {

namespace {

constexpr int maxColumns = 16384; // A to XFD

QString damagedPart(const QString& name, const QString& how = QString()) {
    return QStringLiteral("bukan buku kerja .xlsx yang utuh: bagian %1 rusak%2").arg(name, how);
}

bool holdsText(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
}

// A member unpacked piece by piece as it is read, never whole. Unbuffered:
// each read of the XML reader unpacks only what it asks for. A fault is kept
// in failure() (the XML reader sees the end of its input), never thrown
// through Qt's code.
class MemberStream : public QIODevice {
public:
    MemberStream(zip_file_t* file, const QString& name, qint64 size)
        : m_file(file), m_name(name), m_size(size) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~MemberStream() override { zip_fclose(m_file); }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_end || !m_failure.isEmpty(); }
    const QString& failure() const { return m_failure; }
    const QString& name() const { return m_name; }
    // The XML reader holds a whole token (a text, a tag, a comment) before
    // it gives it: what it takes from here between two tokens is bounded.
    void tokenRead() { m_sinceToken = 0; }

    // Unpacks the rest, so that its CRC and size are checked at its end.
    void drain() {
        char scrap[1 << 16];
        while (readData(scrap, sizeof scrap) > 0) {
        }
    }

protected:
    qint64 readData(char* data, qint64 most) override {
        if (atEnd())
            return -1;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(most));
        if (n < 0) {
            const bool crc = zip_error_code_zip(zip_file_get_error(m_file)) == ZIP_ER_CRC;
            m_failure = damagedPart(m_name, crc ? QStringLiteral(" (CRC tidak cocok)") : QString());
            return -1;
        }
        m_read += n;
        if (n == 0) {
            m_end = true;
            if (m_read != m_size)
                m_failure = damagedPart(m_name);
            return -1;
        }
        if (m_read > m_size) { // more than its directory entry says
            m_failure = damagedPart(m_name);
            return -1;
        }
        m_sinceToken += n;
        if (m_sinceToken > limits::maxToken) {
            m_failure = QStringLiteral("bagian %1 berisi satu unsur lebih besar dari %2; bukan "
                                       "buku kerja biasa")
                            .arg(m_name, limits::megabytes(limits::maxToken));
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file;
    QString m_name;
    qint64 m_size;
    qint64 m_read = 0;
    qint64 m_sinceToken = 0;
    bool m_end = false;
    QString m_failure;
};

// The next token of a member's XML (a reader Archive::readXml made).
QXmlStreamReader::TokenType next(QXmlStreamReader& xml) {
    static_cast<MemberStream*>(xml.device())->tokenRead();
    return xml.readNext();
}

// A workbook's zip container, its directory checked against the limits
// before anything is unpacked.
class Archive {
public:
    explicit Archive(const QString& path) : m_path(path) {
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable())
            throw SheetError(path, QStringLiteral("tidak dapat dibaca: berkas tidak ada atau "
                                                  "tidak boleh dibaca"));
        if (info.size() > limits::maxFileSize)
            throw SheetError(path, limits::tooBigFile());
        int error = 0;
        m_zip.reset(
            zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
        if (!m_zip) {
            if (error == ZIP_ER_OPEN || error == ZIP_ER_READ)
                throw SheetError(path, QStringLiteral("tidak dapat dibaca"));
            damaged();
        }
        const zip_int64_t count = zip_get_num_entries(m_zip.get(), 0);
        if (count < 0)
            damaged();
        if (count > limits::maxMembers)
            refuse(
                QStringLiteral("buku kerja berisi lebih dari %1 bagian").arg(limits::maxMembers));
        // Every size before any ratio: a member too large is named as such.
        std::vector<zip_stat_t> stats(static_cast<size_t>(count));
        qint64 total = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t& st = stats[size_t(i)];
            zip_stat_init(&st);
            const zip_uint64_t all = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE |
                                     ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
            if (zip_stat_index(m_zip.get(), zip_uint64_t(i), 0, &st) != 0 ||
                (st.valid & all) != all)
                damaged();
            const QString name = QString::fromUtf8(st.name);
            if (st.encryption_method != ZIP_EM_NONE ||
                (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE) ||
                m_members.contains(name))
                damaged();
            if (st.size > zip_uint64_t(limits::maxMemberSize))
                refuse(QStringLiteral("bagian %1 lebih besar dari %2 setelah dibuka")
                           .arg(name, limits::megabytes(limits::maxMemberSize)));
            total += qint64(st.size);
            if (total > limits::maxUnpacked)
                refuse(QStringLiteral("isi buku kerja lebih besar dari %1 setelah dibuka")
                           .arg(limits::megabytes(limits::maxUnpacked)));
            m_members.insert(name, {zip_uint64_t(i), qint64(st.size), false});
        }
        for (const zip_stat_t& st : stats)
            if (qint64(st.size) > limits::ratioFloor &&
                st.size / std::max<zip_uint64_t>(st.comp_size, 1) >= zip_uint64_t(limits::maxRatio))
                refuse(QStringLiteral("bagian %1 dimampatkan lebih dari %2 kali (%3 menjadi %4 "
                                      "byte); bukan buku kerja biasa")
                           .arg(QString::fromUtf8(st.name))
                           .arg(limits::maxRatio)
                           .arg(QString::number(st.comp_size), QString::number(st.size)));
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool contains(const QString& name) const { return m_members.contains(name); }

    // Reads the member through `read`, which sees its XML, then the rest of
    // it; throws SheetError for a damaged member or XML.
    void readXml(const QString& name, const std::function<void(QXmlStreamReader&)>& read) {
        const auto it = m_members.find(name);
        if (it == m_members.end())
            damaged();
        it->read = true;
        MemberStream stream(open(it->index), name, it->size);
        QXmlStreamReader xml(&stream);
        read(xml);
        stream.drain();
        if (!stream.failure().isEmpty())
            throw SheetError(m_path, stream.failure());
        if (xml.hasError())
            throw SheetError(
                m_path, QStringLiteral("bukan buku kerja .xlsx yang utuh: bagian %1 rusak (%2)")
                            .arg(name, xml.errorString()));
    }

    // Unpacks every member not read, so that each one's CRC is checked.
    void checkTheRest() {
        for (auto it = m_members.begin(); it != m_members.end(); ++it)
            if (!it->read) {
                MemberStream stream(open(it->index), it.key(), it->size);
                stream.drain();
                if (!stream.failure().isEmpty())
                    throw SheetError(m_path, stream.failure());
            }
    }

    [[noreturn]] void damaged() const {
        throw SheetError(m_path, QStringLiteral("bukan buku kerja .xlsx yang utuh"));
    }
    [[noreturn]] void refuse(const QString& why) const { throw SheetError(m_path, why); }

private:
    zip_file_t* open(zip_uint64_t index) const {
        zip_file_t* file = zip_fopen_index(m_zip.get(), index, 0);
        if (!file)
            damaged();
        return file;
    }

    struct Member {
        zip_uint64_t index;
        qint64 size;
        bool read;
    };
    QString m_path;
    struct Discard {
        void operator()(zip_t* zip) const { zip_discard(zip); }
    };
    std::unique_ptr<zip_t, Discard> m_zip;
    QHash<QString, Member> m_members;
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
QString firstSheet(Archive& zip) {
    QString id;
    zip.readXml(QStringLiteral("xl/workbook.xml"), [&](QXmlStreamReader& book) {
        while (!book.atEnd() && id.isEmpty())
            if (next(book) == QXmlStreamReader::StartElement &&
                book.name() == QLatin1String("sheet"))
                for (const QXmlStreamAttribute& a : book.attributes())
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
    });
    if (id.isEmpty())
        zip.damaged();
    QString part;
    zip.readXml(QStringLiteral("xl/_rels/workbook.xml.rels"), [&](QXmlStreamReader& rels) {
        while (!rels.atEnd() && part.isEmpty())
            if (next(rels) == QXmlStreamReader::StartElement &&
                rels.name() == QLatin1String("Relationship") &&
                rels.attributes().value(QLatin1String("Id")) == id)
                part = partOf(rels.attributes().value(QLatin1String("Target")).toString());
    });
    if (part.isEmpty())
        zip.damaged();
    return part;
}

const QString sharedStringsPart = QStringLiteral("xl/sharedStrings.xml");

// Goes through the texts of the <si> items, giving each piece of text with
// the item's number; phonetic runs (<rPh>) are not part of the text. The
// number of items.
qsizetype scanSharedStrings(Archive& zip,
                            const std::function<void(qsizetype, QStringView)>& piece) {
    if (!zip.contains(sharedStringsPart))
        return 0;
    qsizetype items = 0;
    zip.readXml(sharedStringsPart, [&](QXmlStreamReader& xml) {
        int phonetic = 0;
        bool inText = false;
        while (!xml.atEnd()) {
            const auto token = next(xml);
            if (token == QXmlStreamReader::StartElement) {
                const QStringView name = xml.name();
                if (name == QLatin1String("si"))
                    ++items;
                else if (name == QLatin1String("rPh"))
                    ++phonetic;
                else if (name == QLatin1String("t"))
                    inText = !phonetic && items > 0;
            } else if (token == QXmlStreamReader::EndElement) {
                const QStringView name = xml.name();
                if (name == QLatin1String("rPh"))
                    --phonetic;
                else if (name == QLatin1String("t"))
                    inText = false;
            } else if (token == QXmlStreamReader::Characters && inText) {
                piece(items - 1, xml.text());
            }
        }
    });
    return items;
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

// A kept cell whose text is a shared string, filled in once the strings
// that kept cells use are read.
struct SharedRef {
    quint32 record;
    quint32 string;
    quint32 field;
};

// The records of a worksheet as `columns` keeps them. Cells of other
// columns are only looked at for whether they hold anything; a shared
// string is read only when a kept cell uses it, and only as far as the room
// of its column.
class SheetRead {
public:
    SheetRead(Archive& zip, const Columns& columns)
        : m_zip(zip),
          m_room(columns.room.begin(),
                 columns.room.begin() + qsizetype(std::min<size_t>(columns.room.size(), 32))) {}

    std::vector<CsvRecord> run() {
        const QString sheet = firstSheet(m_zip);
        // Which shared strings hold anything, to tell a blank row whose
        // other columns use them.
        const qsizetype count = scanSharedStrings(m_zip, [&](qsizetype item, QStringView text) {
            if (qsizetype(m_blank.size()) <= item)
                m_blank.resize(size_t(item) + 1, true);
            if (m_blank[size_t(item)] && holdsText(text))
                m_blank[size_t(item)] = false;
        });
        m_blank.resize(size_t(count), true);
        m_zip.readXml(sheet, [&](QXmlStreamReader& xml) { readSheet(xml); });
        fillSharedStrings();
        m_zip.checkTheRest();
        // The blank rows out, in place: the records may be most of the memory.
        size_t kept = 0;
        for (size_t r = 0; r < m_records.size(); ++r)
            if (m_content[r]) {
                if (kept != r)
                    m_records[kept] = std::move(m_records[r]);
                ++kept;
            }
        m_records.resize(kept);
        return std::move(m_records);
    }

private:
    enum class Type { Number, Shared, Text };

    void readSheet(QXmlStreamReader& xml) {
        int nextRow = 1;
        int nextColumn = 0;
        int column = 0;
        bool inCell = false;
        Type type = Type::Number;
        QString value;
        while (!xml.atEnd()) {
            const auto token = next(xml);
            if (token == QXmlStreamReader::StartElement) {
                const QStringView name = xml.name();
                if (name == QLatin1String("row")) {
                    if (m_records.size() >= size_t(maxLines))
                        m_zip.refuse(QStringLiteral("lembar kerja ") + limits::tooManyLines());
                    bool ok = false;
                    const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                    if (ok && (r < 1 || r > maxLines))
                        m_zip.damaged();
                    m_records.emplace_back();
                    m_content.push_back(false);
                    m_refsOfRow = m_refs.size();
                    m_records.back().line = ok ? r : nextRow;
                    nextRow = m_records.back().line + 1;
                    nextColumn = 0;
                } else if (name == QLatin1String("c")) {
                    if (m_records.empty())
                        m_zip.damaged();
                    const QXmlStreamAttributes a = xml.attributes();
                    const QStringView ref = a.value(QLatin1String("r"));
                    column = ref.isEmpty() ? nextColumn : columnOf(ref);
                    if (column < 0 || column >= maxColumns)
                        m_zip.damaged();
                    nextColumn = column + 1;
                    const QStringView t = a.value(QLatin1String("t"));
                    type = t == QLatin1String("s") ? Type::Shared
                           : t == QLatin1String("str") || t == QLatin1String("inlineStr") ||
                                   t == QLatin1String("e")
                               ? Type::Text
                               : Type::Number;
                    value.clear();
                    inCell = true;
                } else if (inCell && name == QLatin1String("v")) {
                    value = xml.readElementText();
                } else if (inCell && name == QLatin1String("t")) { // of an inline string
                    value += xml.readElementText();
                }
            } else if (token == QXmlStreamReader::EndElement) {
                const QStringView name = xml.name();
                if (name == QLatin1String("c") && inCell) {
                    endCell(column, type, value);
                    inCell = false;
                } else if (name == QLatin1String("row") && !m_records.empty()) {
                    if (!m_content.back() && m_refs.size() == m_refsOfRow) {
                        m_records.pop_back(); // blank: nothing of it is needed
                        m_content.pop_back();
                    } else {
                        m_records.back().fields.squeeze(); // the list grew a field at a time
                    }
                }
            }
        }
    }

    void endCell(int column, Type type, const QString& value) {
        const size_t record = m_records.size() - 1;
        const bool kept = column < m_room.size();
        if (type == Type::Shared) {
            bool ok = false;
            const uint index = value.toUInt(&ok);
            if (!ok || index >= m_blank.size())
                m_zip.damaged();
            if (kept) {
                setField(column, QString());
                m_refs.push_back({quint32(record), quint32(index), quint32(column)});
            } else if (!m_blank[index]) {
                m_content[record] = true;
            }
            return;
        }
        const QString text = type == Type::Text || value.isEmpty() ? value : numberText(value);
        if (holdsText(text))
            m_content[record] = true;
        if (kept)
            setField(column, text);
    }

    // Sets the field of a kept column, cut to its room.
    void setField(int column, const QString& text) {
        CsvRecord& r = m_records.back();
        while (r.fields.size() <= column)
            r.fields << QString();
        const int room = m_room[column];
        if (text.size() > room) {
            r.fields[column] = text.left(room);
            r.cut |= 1u << column;
        } else {
            r.fields[column] = m_short(text);
            r.cut &= ~(1u << column);
        }
    }

    // Reads the shared strings kept cells use, as far as the largest room
    // and one more, and puts them in their fields: the references in the
    // order of the strings, each string given to its cells as it ends.
    void fillSharedStrings() {
        if (m_refs.empty())
            return;
        std::sort(m_refs.begin(), m_refs.end(), [](const SharedRef& a, const SharedRef& b) {
            return a.string != b.string ? a.string < b.string : a.field < b.field;
        });
        const qsizetype most = *std::max_element(m_room.begin(), m_room.end()) + 1;
        size_t pending = 0; // the first reference not yet given its string
        qsizetype item = -1;
        QString text;
        const auto give = [&] {
            // A string longer than a column's room is cut once for the
            // column, and the cut is shared by its rows.
            int cutField = -1;
            QString cut;
            for (; pending < m_refs.size() && m_refs[pending].string == item; ++pending) {
                const SharedRef& ref = m_refs[pending];
                CsvRecord& r = m_records[ref.record];
                const int room = m_room[qsizetype(ref.field)];
                if (text.size() > room) {
                    if (cutField != int(ref.field)) {
                        cutField = int(ref.field);
                        cut = text.left(room);
                    }
                    r.fields[qsizetype(ref.field)] = cut;
                    r.cut |= 1u << ref.field;
                } else {
                    r.fields[qsizetype(ref.field)] = text;
                }
                if (!m_blank[ref.string])
                    m_content[ref.record] = true;
            }
        };
        scanSharedStrings(m_zip, [&](qsizetype at, QStringView piece) {
            if (at != item) {
                give();
                while (pending < m_refs.size() && m_refs[pending].string < at) {
                    ++pending; // an empty string: its fields are empty already
                }
                item = at;
                text.clear();
            }
            if (pending < m_refs.size() && m_refs[pending].string == at && text.size() < most)
                text += piece.left(most - text.size());
        });
        give();
        m_refs = {};
    }

    Archive& m_zip;
    QList<int> m_room;
    std::vector<bool> m_blank; // of each shared string
    std::vector<CsvRecord> m_records;
    std::vector<bool> m_content; // of each record: a cell holds more than spaces
    std::vector<SharedRef> m_refs;
    ShortTexts m_short;
    size_t m_refsOfRow = 0; // the references made before the row being read
};

} // namespace

std::vector<CsvRecord> readXlsx(const QString& path, const Columns& columns) {
    Archive zip(path);
    return SheetRead(zip, columns).run();
}

std::vector<CsvRecord> readRecords(const QString& path, const Columns& columns) {
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return readXlsx(path, columns);
    return readCsv(path, columns);
}

} // namespace tovarin::sheets
