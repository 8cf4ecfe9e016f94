#include "Fixture.h"
#include "printing/Export.h"
#include "support/Tools.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tovarin;
using sheets::Cell;
using test::TestFolder;

namespace {
// The row that begins with `first`, or an empty row.
sheets::Row rowStarting(const sheets::Sheet& s, const QString& first) {
    for (const sheets::Row& r : s.rows)
        if (!r.empty() && r[0].kind == Cell::Kind::Text && r[0].text == first)
            return r;
    return {};
}

bool hasText(const sheets::Sheet& s, const QString& text) {
    for (const sheets::Row& r : s.rows)
        for (const Cell& c : r)
            if (c.kind == Cell::Kind::Text && c.text.contains(text))
                return true;
    return false;
}

} // namespace

// A document as a spreadsheet holds what the report shows: the heading, each
// group with the report's captions, the records, and the group's totals.
class TestExport : public QObject {
    Q_OBJECT

private slots:
    void classReportAsASheet() {
        TestFolder f;
        test::copyShippedReports(f);
        test::fillCollege(f);
        const auto doc = test::build(f, "Nilai Kelas.rpt",
                                     "{matakuliah.smt}[1]='1' and {mahasiswa.kelas}='MI1A'");
        const sheets::Sheet s = printing::documentSheet(*doc);

        QCOMPARE(s.rows.at(0).at(0).text, doc->letterhead.value("nama"));
        QVERIFY(hasText(s, "RINCIAN NILAI KELAS"));
        // Two courses of semester 1: each with its heading and captions once.
        int captions = 0;
        for (const sheets::Row& r : s.rows)
            captions += !r.empty() && r[0].text == "No" && r[0].bold;
        QCOMPARE(captions, 2);
        // A record: number, NIM as text, marks and the total as numbers.
        bool found = false;
        for (const sheets::Row& r : s.rows) {
            if (r.size() == 10 && r[1].kind == Cell::Kind::Text && r[1].text == "2501002") {
                found = true;
                QCOMPARE(r[0].kind, Cell::Kind::Number);
                QCOMPARE(r[2].text, QString("BUDI O'NEIL"));
                QCOMPARE(r[3].kind, Cell::Kind::Number);
                QCOMPARE(r[7].kind, Cell::Kind::Number);
                QCOMPARE(r[7].decimals, 2);
                QCOMPARE(r[8].kind, Cell::Kind::Text);
                break;
            }
        }
        QVERIFY(found);
        // The group's totals after its records: a label and a number.
        const sheets::Row count = rowStarting(s, "Jumlah mahasiswa:");
        QCOMPARE(count.size(), size_t(2));
        QCOMPARE(count[1].kind, Cell::Kind::Number);
        QCOMPARE(count[1].number, 2.0);
        // Page footers stay out.
        QVERIFY(!hasText(s, "Halaman"));
    }

    // A column's total stands in that column, as on the page: the SKS and
    // the points of a transcript under their captions. The letterhead of a
    // document that is one per student heads the sheet once.
    void totalsStandUnderTheirColumns() {
        TestFolder f;
        test::copyShippedReports(f);
        test::fillCollege(f);
        const auto doc =
            test::build(f, "Nilai Transkrip.rpt", "{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA'");
        const sheets::Sheet s = printing::documentSheet(*doc);
        const sheets::Row captions = rowStarting(s, "No");
        const sheets::Row total = rowStarting(s, "Jumlah");
        QVERIFY(!captions.empty() && !total.empty());
        // One transcript a student, the letterhead once at the top.
        int letterheads = 0;
        for (const sheets::Row& r : s.rows)
            letterheads += !r.empty() && r[0].text == doc->letterhead.value("nama");
        QCOMPARE(letterheads, 1);
        QCOMPARE(s.rows.at(0).at(0).text, doc->letterhead.value("nama"));
        for (const QString& caption : {QString("SKS"), QString("Mutu")}) {
            size_t c = 0;
            while (c < captions.size() && captions[c].text != caption)
                ++c;
            QVERIFY2(c < total.size() && total[c].kind == Cell::Kind::Number, qPrintable(caption));
        }
    }

    // Cards repeat the letterhead, the card's title and its labels on each
    // card: the sheet has them once, and the photo box's placeholder not at
    // all; every card's values are there.
    void cardsAsASheet_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("KTM") << "KTM.rpt"
                             << "{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA'"
                             << "KARTU TANDA MAHASISWA"
                             << QStringList{"2501001", "2501002", "2501003", "CITRA"};
        QTest::newRow("KPU") << "KPU.rpt"
                             << "{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA' and "
                                "{matakuliah.kodemk}[1]='1' and {matakuliah.smt}[1]='1'"
                             << "KARTU PESERTA UJIAN"
                             << QStringList{"2501001", "2501003", "ALGORITMA", "BAHASA INGGRIS"};
        QTest::newRow("KPU Her") << "KPU Her.rpt"
                                 << "{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA' and "
                                    "{matakuliah.kodemk}[1]='1' and {matakuliah.smt}[1]='1'"
                                 << "KARTU PESERTA UJIAN REMEDIAL"
                                 << QStringList{"2501001", "2501002", "BAHASA INGGRIS"};
    }
    void cardsAsASheet() {
        QFETCH(QString, report);
        QFETCH(QString, formula);
        QFETCH(QString, title);
        QFETCH(QStringList, values);
        TestFolder f;
        test::copyShippedReports(f);
        test::fillCollege(f);
        const auto doc = test::build(f, report, formula);
        const sheets::Sheet s = printing::documentSheet(*doc);
        auto count = [&s](const QString& text) {
            int n = 0;
            for (const sheets::Row& r : s.rows)
                for (const Cell& c : r)
                    n += c.kind == Cell::Kind::Text && c.text == text;
            return n;
        };
        QCOMPARE(count(doc->letterhead.value("nama")), 1);
        QCOMPARE(count(doc->letterhead.value("alamat") + " - " + doc->letterhead.value("kota")), 1);
        QCOMPARE(count(title), 1);
        QVERIFY(!hasText(s, "Foto"));
        for (const QString& v : values)
            QVERIFY2(hasText(s, v), qPrintable(v));
    }

    // On each page of a long class its date row, in the sheet once, after
    // the last student.
    void footerRepeatedOnPagesComesOnce() {
        TestFolder f;
        for (int i = 1; i <= 80; ++i)
            f.exec("insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas) values (?, ?, ?, 'MI1A')",
                   {QString::number(2501000 + i), QString("MAHASISWA %1").arg(i), "MI"});
        test::copyShippedReports(f);
        const auto doc = test::build(f, "absen kelas.rpt", "{Mahasiswa.Kelas}='MI1A'");
        QVERIFY(doc->pages.size() > 2);
        const sheets::Sheet s = printing::documentSheet(*doc);
        int dates = 0, row = 0, last = 0, dateRow = 0;
        for (const sheets::Row& r : s.rows) {
            ++row;
            if (!r.empty() && r[0].text == "Tanggal pertemuan")
                ++dates, dateRow = row;
            if (r.size() > 1 && r[1].text == "2501080")
                last = row;
        }
        QCOMPARE(dates, 1);
        QVERIFY(dateRow > last);
    }

    void emptySelectionGivesTheHeadingAndTheNote() {
        TestFolder f;
        test::copyShippedReports(f);
        test::fillCollege(f);
        const auto doc = test::build(f, "Nilai Kelas.rpt",
                                     "{matakuliah.smt}[1]='9' and {mahasiswa.kelas}='ZZ1Z'");
        const sheets::Sheet s = printing::documentSheet(*doc);
        QVERIFY(hasText(s, "RINCIAN NILAI KELAS"));
        QVERIFY(hasText(s, "Tidak ada data yang sesuai dengan pilihan."));
    }

    void xlsxOfTheClassReport() {
        TestFolder f;
        test::copyShippedReports(f);
        test::fillCollege(f);
        const auto doc = test::build(f, "Nilai Kelas.rpt",
                                     "{matakuliah.smt}[1]='1' and {mahasiswa.kelas}='MI1A'");
        QTemporaryDir dir;
        const QString path = dir.filePath("nilai kelas.xlsx");
        printing::writeXlsx(*doc, path);
        const QString sheet = test::zipMember(path, "xl/worksheets/sheet1.xml");
        const QString strings = test::zipMember(path, "xl/sharedStrings.xml");
        QVERIFY2(!sheet.isEmpty(), "unzip must be installed");
        for (const char* caption : {"NIM", "Nama Mahasiswa", "Absen", "Total", "Grade"})
            QVERIFY2(strings.contains(QString(">%1<").arg(caption)), caption);
        QVERIFY(strings.contains(">2501001<")); // the NIM as text
        QVERIFY(sheet.contains("<v>"));         // numbers as numbers
    }

    // A workbook prints from a spreadsheet program as the page prints: the
    // report's paper and orientation, one page wide, the table's captions
    // atop every printed page.
    void xlsxPrintsAsThePage_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("pageSetup");
        QTest::newRow("A4 portrait") << "Nilai Kelas.rpt"
                                     << "{matakuliah.smt}[1]='1' and {mahasiswa.kelas}='MI1A'"
                                     << "<pageSetup paperSize=\"9\" fitToHeight=\"0\"";
        QTest::newRow("A4 landscape") << "absen kelas.rpt"
                                      << "{Mahasiswa.Kelas}='MI1A'"
                                      << "<pageSetup paperSize=\"9\" fitToHeight=\"0\" "
                                         "orientation=\"landscape\"";
        QTest::newRow("F4") << "Nilai Transkrip.rpt"
                            << "{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA'"
                            << "<pageSetup paperSize=\"14\" fitToHeight=\"0\"";
    }
    void xlsxPrintsAsThePage() {
        QFETCH(QString, report);
        QFETCH(QString, formula);
        QFETCH(QString, pageSetup);
        TestFolder f;
        test::copyShippedReports(f);
        test::fillCollege(f);
        const auto doc = test::build(f, report, formula);
        QTemporaryDir dir;
        const QString path = dir.filePath("laporan.xlsx");
        printing::writeXlsx(*doc, path);
        const QString sheet = test::zipMember(path, "xl/worksheets/sheet1.xml");
        QVERIFY2(sheet.contains(pageSetup), qPrintable(sheet.right(400)));
        QVERIFY(sheet.contains("<pageSetUpPr fitToPage=\"1\"/>"));
        // The repeated row is the one of the table's captions.
        const sheets::Sheet s = printing::documentSheet(*doc);
        int captions = -1;
        for (int r = 0; r < int(s.rows.size()) && captions < 0; ++r)
            if (!doc->report.columns.empty() &&
                s.rows[size_t(r)].size() == doc->report.columns.size() &&
                s.rows[size_t(r)][0].bold &&
                s.rows[size_t(r)][0].text == doc->report.columns.front().caption)
                captions = r;
        const QString book = test::zipMember(path, "xl/workbook.xml");
        if (captions < 0) {
            QVERIFY(!book.contains("_xlnm.Print_Titles"));
            return;
        }
        QVERIFY2(book.contains(QString("!$%1:$%1</definedName>").arg(captions + 1)),
                 qPrintable(book));
    }
};

QTEST_MAIN(TestExport)
#include "test_export.moc"
