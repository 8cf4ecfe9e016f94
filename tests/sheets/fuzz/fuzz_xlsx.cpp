// libFuzzer target: the workbook reader. An input that begins as a zip
// ("PK") is read as the workbook file itself, its container and every
// member; any other input is a worksheet's XML and, after a NUL byte, its
// shared strings, packed into a sound workbook, so that the XML reading is
// reached past the CRC checks. It is also read as CSV. Any input is read or
// refused with SheetError, and what is read keeps to the columns and their
// room.

#include "sheets/Csv.h"
#include "sheets/Sheet.h"
#include "sheets/Workbooks.h"
#include "sheets/XlsxRead.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

using namespace tovarin::sheets;
namespace wb = tovarin::test::workbooks;

namespace {

const Columns columns{{12, 40, 8}};

void check(const std::vector<CsvRecord>& records) {
    for (const CsvRecord& r : records) {
        if (r.line < 1 || r.line > maxLines || r.fields.size() > qsizetype(columns.room.size()))
            std::abort();
        for (qsizetype f = 0; f < r.fields.size(); ++f)
            if (r.fields[f].size() > columns.room[size_t(f)])
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path =
        QDir::temp().filePath(QStringLiteral("fuzz_xlsx.%1.xlsx").arg(getpid()));
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (input.startsWith("PK")) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(input) != input.size())
            std::abort();
        f.close();
    } else {
        const qsizetype nul = input.indexOf('\0');
        std::vector<wb::Member> members = wb::workbook(QByteArray(), QByteArray(""));
        for (wb::Member& m : members)
            if (m.name == QLatin1String("xl/worksheets/sheet1.xml"))
                m.bytes = nul < 0 ? input : input.left(nul);
            else if (m.name == QLatin1String("xl/sharedStrings.xml"))
                m.bytes = nul < 0 ? QByteArray() : input.mid(nul + 1);
        if (!wb::writeZip(path, members))
            std::abort();
    }
    try {
        check(readXlsx(path, columns));
    } catch (const SheetError&) {
    }
    try {
        check(parseCsv(input, columns));
    } catch (const SheetError&) {
    }
    return 0;
}
