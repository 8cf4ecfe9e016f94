#include "sheets/Csv.h"
#include "sheets/Sheet.h"
#include "sheets/XlsxRead.h"
#include "support/Tools.h"

#include <xlsxwriter.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tovarin::sheets;

namespace {
QList<QStringList> fieldsOf(const std::vector<CsvRecord>& records) {
    QList<QStringList> out;
    for (const CsvRecord& r : records)
        out << r.fields;
    return out;
}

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
        QCOMPARE(fieldsOf(parseCsv(bytes)), expected);
    }

    void csvQuotesKeepSeparatorsQuotesAndLineBreaks() {
        const auto records =
            parseCsv("\"TK\";\"SITI \"\"UCI\"\"; A\"\r\n\"HT\";\"DUA\r\nBARIS\"\r\nMI;ÉLODIE\r\n");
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
        const auto records = parseCsv("MI;ANI\nKA;\"BU\nTK;CI\n");
        QCOMPARE(records.size(), size_t(2));
        QVERIFY(!records[0].unclosedQuote);
        QVERIFY(records[1].unclosedQuote);
        QCOMPARE(records[1].line, 2);
        QVERIFY(!parseCsv("MI;\"ANI\"\n")[0].unclosedQuote);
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
        QVERIFY_THROWS_EXCEPTION(SheetError, readCsv(path));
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
        QCOMPARE(fieldsOf(readCsv(path))[1], QStringList({"2501001", "ANDI; \"A\"", "83,50"}));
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

        const std::vector<CsvRecord> records = readXlsx(dir.filePath("mhs.xlsx"));
        QCOMPARE(records.size(), std::size_t(3));
        QCOMPARE(records[0].line, 1);
        QCOMPARE(records[0].fields, QStringList({"NIM", "Nama"}));
        QCOMPARE(records[1].line, 2);
        QCOMPARE(records[1].fields, QStringList({"2501001", "ANDI \u00dcMAR", "", "83.5"}));
        QCOMPARE(records[2].line, 4);
        QCOMPARE(records[2].fields, QStringList({"2501002", "80", "1"}));
        // readRecords goes by the name's ending, in any case.
        QVERIFY(QFile::rename(dir.filePath("mhs.xlsx"), dir.filePath("MHS.XLSX")));
        QCOMPARE(fieldsOf(readRecords(dir.filePath("MHS.XLSX"))), fieldsOf(records));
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
            readRecords(path);
            QFAIL("read without an error");
        } catch (const SheetError& e) {
            QCOMPARE(e.file(), path);
            QVERIFY(!e.why().isEmpty());
        }
    }

    void xlsxIntoAFolderThatDoesNotExistFails() {
        QVERIFY_THROWS_EXCEPTION(SheetError, writeXlsx({Sheet{}}, "/nonexistent/folder/x.xlsx"));
    }
};

QTEST_GUILESS_MAIN(TestSheets)
#include "test_sheets.moc"
