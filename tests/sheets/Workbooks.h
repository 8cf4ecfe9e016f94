#pragma once

// Workbooks made member by member with libzip, for the readers' tests and
// benchmark: what a spreadsheet program would never write (a cell in the
// last column, thousands of empty strings, one huge string used by every
// row, a damaged member, a zip bomb) as well as plain sheets of many rows.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <zip.h>

#include <vector>

namespace tovarin::test::workbooks {

struct Member {
    QString name;
    QByteArray bytes;
    bool stored = false; // else deflated
};

// Writes the members into a zip at `path`; false when libzip could not.
inline bool writeZip(const QString& path, const std::vector<Member>& members) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const Member& m : members) {
        zip_source_t* source =
            zip_source_buffer(zip, m.bytes.constData(), zip_uint64_t(m.bytes.size()), 0);
        const zip_int64_t at =
            source ? zip_file_add(zip, m.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (at < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        // zlib's default level, as spreadsheet programs write.
        zip_set_file_compression(zip, zip_uint64_t(at), m.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 6);
    }
    return zip_close(zip) == 0;
}

// The members of a workbook of one sheet: `rows` the inside of its
// <sheetData>, `strings` the <si> items of its shared strings (none: no
// shared strings part).
inline std::vector<Member> workbook(const QByteArray& rows, const QByteArray& strings,
                                    bool storeSheet = false) {
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::vector<Member> members{
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
         "Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + ns +
                                " xmlns:r=\"" + rel +
                                "\"><sheets><sheet name=\"Lembar1\" sheetId=\"1\" "
                                "r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" Type=\"" +
             rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + ns + "><sheetData>" + rows +
             "</sheetData></worksheet>",
         storeSheet}};
    if (!strings.isNull())
        members.push_back(
            {"xl/sharedStrings.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst " + ns + ">" + strings + "</sst>"});
    return members;
}

// A row of shared-string cells from column A: `indexes` of the strings.
inline QByteArray sharedRow(int row, std::initializer_list<int> indexes) {
    QByteArray xml = "<row r=\"" + QByteArray::number(row) + "\">";
    char column = 'A';
    for (int index : indexes)
        xml += QByteArray("<c r=\"") + column++ + QByteArray::number(row) + "\" t=\"s\"><v>" +
               QByteArray::number(index) + "</v></c>";
    return xml + "</row>";
}

// The fields of a member's entries in a zip's bytes: in its central
// directory entry and its local header.
enum class Field { Crc, PackedSize, Size };

// Sets `field` of the member `name` to `value` in both of its headers.
inline bool patch(QByteArray& zip, const QString& name, Field field, quint32 value) {
    const auto le16 = [&](qsizetype at) {
        return quint32(quint8(zip[at])) | quint32(quint8(zip[at + 1])) << 8;
    };
    const auto set32 = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char(value >> (8 * i) & 0xff);
    };
    const QByteArray wanted = name.toUtf8();
    const int offset = field == Field::Crc ? 16 : field == Field::PackedSize ? 20 : 24;
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0;
         at = zip.indexOf("PK\x01\x02", at + 4)) {
        if (zip.mid(at + 46, le16(at + 28)) != wanted)
            continue;
        const qsizetype local = qsizetype(le16(at + 42) | le16(at + 44) << 16);
        set32(at + offset);
        set32(local + offset - 2);
        return true;
    }
    return false;
}

// A shared string item.
inline QByteArray item(const QByteArray& text) {
    return "<si><t>" + text + "</t></si>";
}

} // namespace tovarin::test::workbooks
