#include "sheets/Csv.h"
#include "sheets/Sheet.h"
#include "sheets/Workbooks.h"
#include "sheets/XlsxRead.h"
#include "support/Tools.h"

#include <xlsxwriter.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tovarin::sheets;
namespace wb = tovarin::test::workbooks;

namespace {
// Five columns of room enough for any field of these cases.
const Columns wide{{100, 100, 100, 100, 100}};

QList<QStringList> fieldsOf(const std::vector<CsvRecord>& records) {
    QList<QStringList> out;
    for (const CsvRecord& r : records)
        out << r.fields;
    return out;
}

// Writes `members` as a workbook in `dir`; its path.
QString writeWorkbook(const QTemporaryDir& dir, const std::vector<wb::Member>& members) {
    const QString path = dir.filePath("buku.xlsx");
    if (!wb::writeZip(path, members))
        qFatal("libzip could not write %s", qPrintable(path));
    return path;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// The reason a read of `path` is refused with, or "" when it is read.
QString refusal(const QString& path, const Columns& columns) {
    try {
        readRecords(path, columns);
        return QString();
    } catch (const SheetError& e) {
        if (e.file() != path)
            return QStringLiteral("the refusal names another file: ") + e.file();
        return e.why();
    }
}

// Two columns, as the student import reads them.
const Columns two{{20, 40}};

} // namespace

class TestSheets : public QObject {
    Q_OBJECT

private slots:
    void csvDialectsReadTheSameRecords_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray bom("\xEF\xBB\xBF");
        QTest::newRow("comma, LF") << QByteArray("MI,ANDI\nKA,O'NEIL\n");
        QTest::newRow("semicolon, CRLF") << QByteArray("MI;ANDI\r\nKA;O'NEIL\r\n");
        QTest::newRow("byte-order mark") << bom + "MI;ANDI\r\nKA;O'NEIL\r\n";
        QTest::newRow("quoted fields") << QByteArray("\"MI\",\"ANDI\"\r\n\"KA\",\"O'NEIL\"");
        QTest::newRow("blank lines, no final line end")
            << QByteArray("MI;ANDI\r\n\r\n;\r\nKA;O'NEIL");
    }
    void csvDialectsReadTheSameRecords() {
        QFETCH(QByteArray, bytes);
        const QList<QStringList> expected{{"MI", "ANDI"}, {"KA", "O'NEIL"}};
        QCOMPARE(fieldsOf(parseCsv(bytes, wide)), expected);
    }

    void csvQuotesKeepSeparatorsQuotesAndLineBreaks() {
        const auto records = parseCsv(
            "\"TK\";\"SITI \"\"UCI\"\"; A\"\r\n\"HT\";\"DUA\r\nBARIS\"\r\nMI;ÉLODIE\r\n", wide);
        QCOMPARE(records.size(), size_t(3));
        QCOMPARE(records[0].fields, QStringList({"TK", "SITI \"UCI\"; A"}));
        QCOMPARE(records[1].fields, QStringList({"HT", "DUA\nBARIS"}));
        QCOMPARE(records[2].fields, QStringList({"MI", "ÉLODIE"}));
        // Line numbers count the lines of the file, also inside quotes.
        QCOMPARE(records[1].line, 2);
        QCOMPARE(records[2].line, 4);
    }

    // A quote still open at the end of the file runs to the end: the record
    // says so, where it began.
    void csvQuoteLeftOpenIsMarked() {
        const auto records = parseCsv("MI;ANI\nKA;\"BU\nTK;CI\n", wide);
        QCOMPARE(records.size(), size_t(2));
        QVERIFY(!records[0].unclosedQuote);
        QVERIFY(records[1].unclosedQuote);
        QCOMPARE(records[1].line, 2);
        QVERIFY(!parseCsv("MI;\"ANI\"\n", wide)[0].unclosedQuote);
    }

    // Texts that a spreadsheet program would run as a formula are written
    // so that it reads them as text; numbers, negative ones too, stay numbers.
    void csvTextsAreNeverFormulas_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("equals") << "=CMD|' /C CALC'!A0" << QByteArray("'=CMD|' /C CALC'!A0");
        QTest::newRow("hyperlink") << "=HYPERLINK(\"http://x\";\"klik\")"
                                   << QByteArray("\"'=HYPERLINK(\"\"http://x\"\";\"\"klik\"\")\"");
        QTest::newRow("plus") << "+1+1" << QByteArray("'+1+1");
        QTest::newRow("minus") << "-2+3" << QByteArray("'-2+3");
        QTest::newRow("at") << "@SUM(A1)" << QByteArray("'@SUM(A1)");
        QTest::newRow("tab") << "\t=1+1" << QByteArray("'\t=1+1");
        QTest::newRow("carriage return") << "\r=1+1" << QByteArray("\"'\r=1+1\"");
        QTest::newRow("a lone dash: nothing to show") << "-" << QByteArray("-");
        QTest::newRow("a name") << "ANDI" << QByteArray("ANDI");
    }
    void csvTextsAreNeverFormulas() {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        Sheet s;
        s.rows.push_back({Cell::ofText(text), Cell::ofNumber(-2.5, 1)});
        QCOMPARE(csvText(s), written + ";-2,5\r\n");
    }

    void csvThatIsNotUtf8IsRefused() {
        QTemporaryDir dir;
        const QString path = dir.filePath("latin1.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("MI;J\xC9R\xD4ME\r\n");
        f.close();
        QVERIFY_THROWS_EXCEPTION(SheetError, readCsv(path, wide));
    }

    void csvWrittenForAnIndonesianSpreadsheet() {
        Sheet s;
        s.rows.push_back({Cell::ofText("NIM"), Cell::ofText("Nama"), Cell::ofText("Total")});
        s.rows.push_back(
            {Cell::ofText("2501001"), Cell::ofText("ANDI; \"A\""), Cell::ofNumber(83.5, 2)});
        QTemporaryDir dir;
        const QString path = dir.filePath("x.csv");
        writeCsv({s}, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(),
                 QByteArray("\xEF\xBB\xBFNIM;Nama;Total\r\n2501001;\"ANDI; \"\"A\"\"\";83,50\r\n"));
        // What is written reads back.
        QCOMPARE(fieldsOf(readCsv(path, wide))[1],
                 QStringList({"2501001", "ANDI; \"A\"", "83,50"}));
    }

    void xlsxKeepsNumbersAsNumbersAndCodesAsText() {
        Sheet s;
        s.name = "Nilai Kelas";
        s.rows.push_back({Cell::ofText("NILAI KELAS MI1A", true)});
        s.rows.push_back({Cell::ofText("NIM"), Cell::ofText("Total")});
        s.rows.push_back({Cell::ofText("2501001"), Cell::ofNumber(83.5, 2)});
        QTemporaryDir dir;
        const QString path = dir.filePath("nilai.xlsx");
        writeXlsx({s}, path);
        const QString sheet = tovarin::test::zipMember(path, "xl/worksheets/sheet1.xml");
        const QString strings = tovarin::test::zipMember(path, "xl/sharedStrings.xml");
        QVERIFY2(!sheet.isEmpty(), "unzip must be installed");
        QVERIFY(strings.contains("2501001"));
        QVERIFY(strings.contains("NILAI KELAS MI1A"));
        QVERIFY(!sheet.contains("<v>2501001</v>")); // the NIM is a shared string
        QVERIFY(sheet.contains(QRegularExpression("<c r=\"B3\"[^>]*><v>83.5</v>"))); // a number
        QVERIFY(tovarin::test::zipMember(path, "xl/styles.xml").contains("formatCode=\"0.00\""));
        QVERIFY(tovarin::test::zipMember(path, "xl/workbook.xml").contains("name=\"Nilai Kelas\""));
        // Nothing is left beside the workbook.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"nilai.xlsx"}));
    }

    // The workbook stores texts that look like formulas as texts, never as
    // formulas, and without the apostrophe the CSV needs.
    void xlsxStoresFormulaLikeTextsAsText() {
        Sheet s;
        const QStringList texts{"=1+1", "+1+1", "-2+3", "@SUM(A1)"};
        Row row;
        for (const QString& t : texts)
            row.push_back(Cell::ofText(t));
        s.rows.push_back(row);
        QTemporaryDir dir;
        const QString path = dir.filePath("nama.xlsx");
        writeXlsx({s}, path);
        const QString sheet = tovarin::test::zipMember(path, "xl/worksheets/sheet1.xml");
        const QString strings = tovarin::test::zipMember(path, "xl/sharedStrings.xml");
        QVERIFY2(!sheet.isEmpty(), "unzip must be installed");
        QVERIFY(!sheet.contains("<f>"));
        QCOMPARE(sheet.count("t=\"s\""), texts.size());
        for (const QString& t : texts)
            QVERIFY2(strings.contains("<t>" + t + "</t>"), qPrintable(strings));
    }

    // A workbook is a file to pass on: it gets the permissions of any new
    // file the program writes, as the CSV beside it does.
    void xlsxIsReadableLikeTheCsv() {
        QTemporaryDir dir;
        writeXlsx({Sheet{}}, dir.filePath("nilai.xlsx"));
        writeCsv({Sheet{}}, dir.filePath("nilai.csv"));
        QCOMPARE(QFile::permissions(dir.filePath("nilai.xlsx")),
                 QFile::permissions(dir.filePath("nilai.csv")));
    }

    // A workbook as a spreadsheet program saves it: numbers typed into the
    // NIM column, a gap between cells, a formula with its value, a boolean, a
    // second sheet that is not read, and an empty row between the lines.
    void xlsxReadsTheFirstSheetAsRecords() {
        QTemporaryDir dir;
        const QByteArray path = dir.filePath("mhs.xlsx").toUtf8();
        lxw_workbook* book = workbook_new(path.constData());
        lxw_worksheet* first = workbook_add_worksheet(book, "Mahasiswa");
        lxw_worksheet* second = workbook_add_worksheet(book, "Lain");
        worksheet_write_string(first, 0, 0, "NIM", nullptr);
        worksheet_write_string(first, 0, 1, "Nama", nullptr);
        worksheet_write_number(first, 1, 0, 2501001, nullptr);
        worksheet_write_string(first, 1, 1, "ANDI \xc3\x9cMAR", nullptr);
        worksheet_write_number(first, 1, 3, 83.5, nullptr);    // column C stays empty
        worksheet_write_number(first, 3, 0, 2501002, nullptr); // row 3 is empty
        worksheet_write_formula_num(first, 3, 1, "=40+40", nullptr, 80);
        worksheet_write_boolean(first, 3, 2, 1, nullptr);
        worksheet_write_string(second, 0, 0, "tidak dibaca", nullptr);
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);

        const std::vector<CsvRecord> records = readXlsx(dir.filePath("mhs.xlsx"), wide);
        QCOMPARE(records.size(), std::size_t(3));
        QCOMPARE(records[0].line, 1);
        QCOMPARE(records[0].fields, QStringList({"NIM", "Nama"}));
        QCOMPARE(records[1].line, 2);
        QCOMPARE(records[1].fields, QStringList({"2501001", "ANDI \u00dcMAR", "", "83.5"}));
        QCOMPARE(records[2].line, 4);
        QCOMPARE(records[2].fields, QStringList({"2501002", "80", "1"}));
        // readRecords goes by the name's ending, in any case.
        QVERIFY(QFile::rename(dir.filePath("mhs.xlsx"), dir.filePath("MHS.XLSX")));
        QCOMPARE(fieldsOf(readRecords(dir.filePath("MHS.XLSX"), wide)), fieldsOf(records));
    }

    // What is not a sound workbook is refused with the file's name, never
    // read as an empty sheet or a crash.
    void xlsxThatIsNoWorkbookIsRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CSV text") << QByteArray("MI;ANI\nKA;BUDI\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("end of a zip only")
            << QByteArray("PK\x05\x06\0\0\0\0\x01\0\x01\0\x2e\0\0\0\xff\xff\0\0\0\0", 22);
        Sheet s;
        s.rows.push_back({Cell::ofText("2501001"), Cell::ofNumber(80)});
        QTemporaryDir dir;
        writeXlsx({s}, dir.filePath("ok.xlsx"));
        QFile f(dir.filePath("ok.xlsx"));
        f.open(QIODevice::ReadOnly);
        const QByteArray whole = f.readAll();
        QTest::newRow("cut short") << whole.left(whole.size() / 2);
        QByteArray scrambled = whole;
        for (qsizetype i = 40; i < scrambled.size() / 2; i += 7)
            scrambled[i] = char(scrambled[i] ^ 0x5a);
        QTest::newRow("scrambled") << scrambled;
    }
    void xlsxThatIsNoWorkbookIsRefused() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("data.xlsx");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        try {
            readRecords(path, wide);
            QFAIL("read without an error");
        } catch (const SheetError& e) {
            QCOMPARE(e.file(), path);
            QVERIFY(!e.why().isEmpty());
        }
    }

    // Only the columns read are made: a cell in the last column (XFD) or
    // far to the right makes no field, but a row it is the only cell of is
    // not blank; cells beyond the last kept one are never padded.
    void xlsxKeepsOnlyTheColumnsRead() {
        QByteArray rows;
        for (int r = 1; r <= 3000; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
                    "\" t=\"s\"><v>0</v></c><c r=\"B" + QByteArray::number(r) +
                    "\" t=\"inlineStr\"><is><t>ANDI " + QByteArray::number(r) +
                    "</t></is></c><c r=\"XFD" + QByteArray::number(r) + "\"><v>1</v></c></row>";
        rows += "<row r=\"3001\"><c r=\"XFD3001\" t=\"s\"><v>1</v></c></row>"; // only far right
        rows += "<row r=\"3002\"><c r=\"Q3002\" t=\"s\"><v>2</v></c></row>";   // a blank text
        rows += "<row r=\"3003\"><c r=\"A3003\"><v>2501001</v></c></row>";
        QTemporaryDir dir;
        const QString path = writeWorkbook(
            dir, wb::workbook(rows, wb::item("MI") + wb::item("CATATAN") + wb::item("   ")));
        const std::vector<CsvRecord> records = readXlsx(path, two);
        QCOMPARE(records.size(), size_t(3002));
        QCOMPARE(records[0].fields, QStringList({"MI", "ANDI 1"}));
        QCOMPARE(records[2999].fields, QStringList({"MI", "ANDI 3000"}));
        QCOMPARE(records[3000].line, 3001);
        QCOMPARE(records[3000].fields, QStringList());
        QCOMPARE(records[3001].line, 3003);
        QCOMPARE(records[3001].fields, QStringList({"2501001"}));
        for (const CsvRecord& r : records)
            QCOMPARE(r.cut, 0u);
    }

    // A workbook of many empty strings, and of one huge string every row
    // uses: only the strings a kept cell uses are read, each no further than
    // its column's room; a longer one is cut and marked as such.
    void xlsxSharedStringsAreReadAsFarAsTheColumnsNeed_data() {
        QTest::addColumn<int>("emptyStrings");
        QTest::addColumn<int>("hugeLength");
        QTest::newRow("200,000 empty strings") << 200000 << 10;
        QTest::newRow("a string of 3 million characters in every row") << 0 << 3000000;
        QTest::newRow("both") << 50000 << 1000000;
    }
    void xlsxSharedStringsAreReadAsFarAsTheColumnsNeed() {
        QFETCH(int, emptyStrings);
        QFETCH(int, hugeLength);
        QByteArray strings = wb::item("MI") + wb::item(QByteArray(hugeLength, 'X'));
        for (int i = 0; i < emptyStrings; ++i)
            strings += "<si/>";
        strings += wb::item("ANDI");
        const int andi = 2 + emptyStrings;
        QByteArray rows;
        const int rowCount = 2000;
        for (int r = 1; r <= rowCount; ++r)
            rows += wb::sharedRow(r, {0, r % 2 ? 1 : andi, 1});
        QTemporaryDir dir;
        const std::vector<CsvRecord> records =
            readXlsx(writeWorkbook(dir, wb::workbook(rows, strings)), two);
        QCOMPARE(records.size(), size_t(rowCount));
        const QString huge(hugeLength, QLatin1Char('X'));
        for (const CsvRecord& r : records) {
            const bool usesHuge = r.line % 2;
            QCOMPARE(r.fields.size(), 2);
            QCOMPARE(r.fields[0], QString("MI"));
            QCOMPARE(r.fields[1], usesHuge ? huge.left(40) : QString("ANDI"));
            QCOMPARE(r.isCut(1), usesHuge && hugeLength > 40);
            QVERIFY(!r.isCut(0) && !r.isCut(2));
        }
    }

    // A member whose bytes do not match its CRC is refused, naming the
    // member, whether the sheet read or a part that is not read.
    void xlsxWithABadCrcIsRefused_data() {
        QTest::addColumn<bool>("storeSheet");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QByteArray>("changed"); // a text changed in the file; else the CRC
        QTest::newRow("the sheet stored, a byte of it changed")
            << true << "xl/worksheets/sheet1.xml" << QByteArray("2501001");
        QTest::newRow("the sheet deflated, its CRC changed")
            << false << "xl/worksheets/sheet1.xml" << QByteArray();
        QTest::newRow("the shared strings, its CRC changed")
            << false << "xl/sharedStrings.xml" << QByteArray();
        QTest::newRow("a part not read, its CRC changed")
            << false << "[Content_Types].xml" << QByteArray();
    }
    void xlsxWithABadCrcIsRefused() {
        QFETCH(bool, storeSheet);
        QFETCH(QString, member);
        QFETCH(QByteArray, changed);
        QTemporaryDir dir;
        const QString path = writeWorkbook(
            dir, wb::workbook("<row r=\"1\"><c r=\"A1\"><v>2501001</v></c><c r=\"B1\" "
                              "t=\"s\"><v>0</v></c></row>",
                              wb::item("ANDI"), storeSheet));
        QCOMPARE(readXlsx(path, two).size(), size_t(1)); // sound, it reads
        QByteArray bytes = bytesOf(path);
        if (!changed.isEmpty()) {
            QVERIFY(bytes.contains("<v>" + changed));
            bytes.replace("<v>" + changed, "<v>" + QByteArray(changed).replace('1', '7'));
        } else {
            QVERIFY(wb::patch(bytes, member, wb::Field::Crc, 0x12345678));
        }
        writeBytes(path, bytes);
        QCOMPARE(refusal(path, two),
                 "bukan buku kerja .xlsx yang utuh: bagian " + member + " rusak (CRC tidak cocok)");
    }

    // What would take more memory or time than any sheet is refused before
    // it is unpacked, naming what is too large.
    void xlsxZipBombsAreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("packed a thousand times")
            << "ratio"
            << "bagian xl/media/isi.bin dimampatkan lebih dari 100 kali";
        QTest::newRow("a member saying it unpacks to 2 GB")
            << "member"
            << "bagian xl/media/isi.bin lebih besar dari 1024 MB setelah dibuka";
        QTest::newRow("members unpacking to 2.7 GB together")
            << "total"
            << "isi buku kerja lebih besar dari 2048 MB setelah dibuka";
        QTest::newRow("5,000 members") << "members"
                                       << "buku kerja berisi lebih dari 4096 bagian";
        QTest::newRow("a text of 5 MB")
            << "token"
            << "bagian xl/worksheets/sheet1.xml berisi satu unsur lebih besar dari 4 MB";
        QTest::newRow("a member unpacking to more than it says")
            << "understated"
            << "bukan buku kerja .xlsx yang utuh: bagian xl/media/isi.bin rusak";
    }
    void xlsxZipBombsAreRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        std::vector<wb::Member> members = wb::workbook(wb::sharedRow(1, {0, 0}), wb::item("MI"));
        if (kind == "token") // stored: it is not packed at all
            members = wb::workbook("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                                       QByteArray(5 << 20, 'A') + "</t></is></c></row>",
                                   QByteArray(), true);
        else if (kind == "ratio")
            members.push_back({"xl/media/isi.bin", QByteArray(16 << 20, '\0')});
        else if (kind == "members")
            for (int i = 0; i < 5000; ++i)
                members.push_back({QString("xl/media/%1.bin").arg(i), "x"});
        else
            for (int i = 0; i < (kind == "total" ? 3 : 1); ++i)
                members.push_back({i ? QString("xl/media/%1.bin").arg(i) : "xl/media/isi.bin",
                                   QByteArray(1 << 20, 'x'), true});
        QTemporaryDir dir;
        const QString path = writeWorkbook(dir, members);
        QByteArray bytes = bytesOf(path);
        if (kind == "member") {
            QVERIFY(wb::patch(bytes, "xl/media/isi.bin", wb::Field::Size, 2000u << 20));
        } else if (kind == "total") {
            for (const char* m : {"xl/media/isi.bin", "xl/media/1.bin", "xl/media/2.bin"})
                QVERIFY(wb::patch(bytes, m, wb::Field::Size, 900u << 20));
        } else if (kind == "understated") {
            QVERIFY(wb::patch(bytes, "xl/media/isi.bin", wb::Field::Size, 1000));
        }
        writeBytes(path, bytes);
        QVERIFY2(refusal(path, two).startsWith(why), qPrintable(refusal(path, two)));
    }

    // Only the columns read are kept of a CSV line too, each field cut to
    // its room and marked; a line of spaces and separators is blank, a line
    // whose only text is in a column not read is not.
    void csvKeepsOnlyTheColumnsRead() {
        const QByteArray far = QByteArray(16383, ';');
        const QByteArray csv = "MI;ANDI" + far + "X\n" + far + "CATATAN\n" + far + "  \n" +
                               "KA;\"" + QByteArray(100000, 'B') + "\";C\n\"\";\"  \"\nTK\n";
        const std::vector<CsvRecord> records = parseCsv(csv, two);
        QCOMPARE(records.size(), size_t(4));
        QCOMPARE(records[0].fields, QStringList({"MI", "ANDI"}));
        QCOMPARE(records[1].fields, QStringList({"", ""}));
        QCOMPARE(records[1].line, 2);
        QCOMPARE(records[2].line, 4);
        QCOMPARE(records[2].fields, QStringList({"KA", QString(40, 'B')}));
        QVERIFY(records[2].isCut(1) && !records[2].isCut(0));
        QCOMPARE(records[3].fields, QStringList({"TK"}));
        for (size_t r : {0, 1, 3})
            QCOMPARE(records[r].cut, 0u);
    }

    // A sheet of more lines than a worksheet has rows is refused.
    void sheetsOfMoreLinesThanAWorksheetAreRefused() {
        QTemporaryDir dir;
        const QString csv = dir.filePath("banyak.csv");
        writeBytes(csv, QByteArray("MI;A\n").repeated(maxLines + 1));
        QCOMPARE(refusal(csv, two),
                 "berisi lebih dari 1.048.576 baris; terlalu banyak untuk dibaca");
        writeBytes(csv, QByteArray("MI;A\n").repeated(maxLines) + "\n;\n");
        QCOMPARE(readCsv(csv, two).size(), size_t(maxLines));
        const QString xlsx =
            writeWorkbook(dir, wb::workbook(wb::sharedRow(1048577, {0}), wb::item("MI")));
        QCOMPARE(refusal(xlsx, two), "bukan buku kerja .xlsx yang utuh");
    }

    // Workbooks as LibreOffice saves them from CSV files (the seeds of the
    // reader's fuzz target): shared strings with preserved spaces, an
    // emoji, a line break, numbers with and without decimals, empty cells.
    void xlsxReadsWorkbooksLibreOfficeSaved_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::newRow("students") << "mahasiswa.xlsx"
                                  << QList<QStringList>{{"Jurusan", "Nama"},
                                                        {"MI", "ANDI"},
                                                        {"KA", "SITI NUR \U0001F600"},
                                                        {"TK", "O'NEIL, B"},
                                                        {"HT", "  "}};
        QTest::newRow("marks") << "nilai.xlsx"
                               << QList<QStringList>{{"NIM", "Absen", "Tugas", "UTS", "UAS"},
                                                     {"2501001", "80", "75", "90", "85"},
                                                     {"2501002", "70", "", "60", "100"},
                                                     {"2501003", "0", "0", "0", "0"}};
        QTest::newRow("mixed") << "campur.xlsx"
                               << QList<QStringList>{
                                      {"Kode", "Teks", "Angka", "Pecahan", "Benar"},
                                      {"MI", "dua\nbaris", "12345678901", "3.25", "1"},
                                      {"", "", "", "-0.5", "0"},
                                      {"KARANTINA HEWAN DAN TUMBUHAN", "tanda \"petik\"", "1e+20"}};
    }
    void xlsxReadsWorkbooksLibreOfficeSaved() {
        QFETCH(QString, file);
        QFETCH(QList<QStringList>, records);
        const QString path =
            qEnvironmentVariable("TOVARIN_SOURCE_DIR") + "/tests/sheets/fuzz/seeds/" + file;
        QCOMPARE(fieldsOf(readXlsx(path, wide)), records);
    }

    void xlsxIntoAFolderThatDoesNotExistFails() {
        QVERIFY_THROWS_EXCEPTION(SheetError, writeXlsx({Sheet{}}, "/nonexistent/folder/x.xlsx"));
    }
};

QTEST_GUILESS_MAIN(TestSheets)
#include "test_sheets.moc"
