/*
 * Renders the shipped report files to PDF and reads the texts and word positions back out of the
 * finished file, so the path from database and formula to the printed page is covered. The
 * rendering tests call test::build in this process; the later ones start the command-line renderer
 * and judge its exit code, its messages and the files it leaves. Tests work in a fresh folder of
 * their own, except the demo rows, which share one filled by the admin tool. Pages of a PDF are
 * counted from 1, those of a built document from 0.
 */
#include "Fixture.h"
#include "printing/Render.h"
#include "printing/preview/PrintDocument.h"
#include "support/Tools.h"

#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace tovarin;
using test::TestFolder;

namespace {
QString pdfText(const QString& pdf, int page) {
    return test::pdfPageText(pdf, page);
}

int pdfPages(const QString& pdf) {
    return test::pdfPageCount(pdf);
}

QString tool() {
    return test::toolPath("tovarin-report");
}
} // namespace

// The shipped report files render to PDF with the expected texts on the
// expected pages; the command-line renderer exits non-zero on every fault and
// then writes no file.
class TestPdf : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Qt Test runs this slot before the others and skips them all when it fails, so a machine
        // without the tool gives one clear message instead of a failure in each test.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QFAIL("pdftotext is not installed (scripts/setup installs poppler-utils)");
    }

    // pages is the number of pages the whole PDF must have, page the one whose text is read.
    // present and absent are searched as plain substrings with letter case, so a short absent text
    // also forbids longer ones that contain it.
    void shippedReportsHoldTheirTexts_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("remedial list")
            << "wajib remedial.rpt"
            << "{Nilai.Ket}='Kurang' OR {Nilai.Ket}='Gagal'" << 1 << 1
            << QStringList{"AKADEMI",         "DAFTAR MAHASISWA WAJIB REMEDIAL",
                           "Kelas: KA1A",     "Kelas: MI1A",
                           "BUDI O'NEIL",     "AKUNTANSI BIAYA",
                           "GAGAL",           "KURANG",
                           "55,00",           "Jumlah seluruhnya: 3 nilai",
                           "17 Agustus 2026", "Halaman 1 dari 1"}
            << QStringList{"CITRA", "EKO", "CUKUP", "MEMUASKAN"};
        // Each course starts a page of its own. The footer counts twice: Halaman within the course
        // and lembar over the whole run, so the first of two courses reads 1 dari 1 and 1 dari 2.
        // Lower-case field names in the formula are accepted.
        QTest::newRow("class report, first course")
            << "Nilai Kelas.rpt"
            << "{matakuliah.smt}[1]='1' and {mahasiswa.kelas}='MI1A'" << 2 << 1
            << QStringList{"RINCIAN NILAI KELAS",
                           "1101 - ALGORITMA",
                           "ANDI",
                           "BUDI O'NEIL",
                           "85,00",
                           "Jumlah mahasiswa: 2",
                           "Halaman 1 dari 1 (lembar 1 dari 2)"}
            << QStringList{"1102", "CITRA", "STRUKTUR DATA"};
        QTest::newRow("class report, second course")
            << "Nilai Kelas.rpt"
            << "{matakuliah.smt}[1]='1' and {mahasiswa.kelas}='MI1A'" << 2 << 2
            << QStringList{"1102 - BAHASA INGGRIS", "GAGAL", "Halaman 1 dari 1 (lembar 2 dari 2)"}
            << QStringList{"1101 -"};
        // With no record left the report still makes one page with its title and a note, but no
        // count of students.
        QTest::newRow("class report with the class emptied: says so")
            << "Nilai Kelas.rpt"
            << "{matakuliah.smt}[1]='1' and {mahasiswa.kelas}=''" << 1 << 1
            << QStringList{"RINCIAN NILAI KELAS", "Tidak ada data yang sesuai dengan pilihan.",
                           "Halaman 1 dari 1"}
            << QStringList{"ANDI", "Jumlah mahasiswa"};
        // The index [1] takes a field's first character, counted from 1, so '2' picks course codes
        // such as 2101. An average over no marks prints as a dash, and 0,00 must not appear.
        QTest::newRow("remedial results without a mark: no average")
            << "nilai her.rpt"
            << "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI' and {matakuliah.kodemk}[1]='2' and "
               "{matakuliah.smt}[1]='2'"
            << 1 << 1 << QStringList{"DEWI", "Rata-rata nilai remedial: -"} << QStringList{"0,00"};
        QTest::newRow("remedial results with a mark: its average")
            << "nilai her.rpt"
            << "{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA' and {matakuliah.kodemk}[1]='1' and "
               "{matakuliah.smt}[1]='1'"
            << 2 << 2 << QStringList{"ANDI", "Rata-rata nilai remedial: 70,00"} << QStringList{};
        QTest::newRow("student cards of a department")
            << "KTM.rpt"
            << "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'" << 1 << 1
            << QStringList{"KARTU TANDA MAHASISWA", "2502001", "DEWI", "EKO", "KA1A"}
            << QStringList{"ANDI", "MI1A"};
    }
    // Runs one row in a fresh folder: build, write, count pages, read one page. The count is
    // checked before the text is read, since a wrong number of pages would otherwise show up as
    // misleading missing texts.
    void shippedReportsHoldTheirTexts() {
        QFETCH(QString, report);
        QFETCH(QString, formula);
        QFETCH(int, pages);
        QFETCH(int, page);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TestFolder f;
        test::fillCollege(f);
        test::copyShippedReports(f);
        const auto doc = test::build(f, report, formula);
        const QString pdf = f.path() + "/out.pdf";
        printing::writePdf(*doc, pdf);
        QCOMPARE(pdfPages(pdf), pages);
        const QString text = pdfText(pdf, page);
        for (const QString& s : present)
            QVERIFY2(text.contains(s), qPrintable(s + " missing from:\n" + text));
        for (const QString& s : absent)
            QVERIFY2(!text.contains(s), qPrintable(s + " present in:\n" + text));
    }

    // Two lecturers assigned the same course and class (team teaching, or a
    // replaced lecturer whose row was left): each student once, both
    // lecturers named in the heading and over the signature alike.
    void classReportWithTwoLecturers() {
        TestFolder f;
        test::fillCollege(f);
        test::copyShippedReports(f);
        f.exec("insert into Dosen values ('D01', 'IR. SITI'), ('D02', 'DRS. JOKO')");
        // Course 1101 of MI1A has both lecturers, 1102 just D02, so the first page tests the
        // joined names and the second the plain one.
        f.exec("insert into DETAILDOSEN values ('D01', '1101', 'MI1A'), ('D02', '1101', 'MI1A'), "
               "('D02', '1102', 'MI1A')");
        const auto doc = test::build(f, "Nilai Kelas.rpt",
                                     "{matakuliah.smt}[1]='1' and {mahasiswa.kelas}='MI1A'");
        // A plain join would give two students times two lecturers, four rows. Two are expected,
        // with the names in alphabetical order: DRS. JOKO comes first although the code D02 is the
        // higher one.
        QCOMPARE(test::detailValues(*doc, 0, "Nilai.NIM/Dosen.NamaDsn"),
                 (QStringList{"2501001/DRS. JOKO / IR. SITI", "2501002/DRS. JOKO / IR. SITI"}));
        QCOMPARE(test::detailValues(*doc, 1, "Nilai.NIM/Dosen.NamaDsn"),
                 (QStringList{"2501001/DRS. JOKO", "2501002/DRS. JOKO"}));
        const QString pdf = f.path() + "/out.pdf";
        printing::writePdf(*doc, pdf);
        const QString text = pdfText(pdf, 1);
        // The count must stay at 2. The colon marks the name in the heading, the brackets the one
        // over the signature.
        for (const QString& s : {QString("Jumlah mahasiswa: 2"), QString(": DRS. JOKO / IR. SITI"),
                                 QString("(DRS. JOKO / IR. SITI)")})
            QVERIFY2(text.contains(s), qPrintable(s + " missing from:\n" + text));
    }

    // A class of 80 students takes several pages; each page with meetings
    // on it has the row for the meetings' dates under its last student, the
    // number of students and the signature come once, at the end.
    void attendanceListDatesEveryPage() {
        TestFolder f;
        for (int i = 1; i <= 80; ++i)
            f.exec("insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas) values (?, ?, ?, 'MI1A')",
                   {QString::number(2501000 + i), QString("MAHASISWA %1").arg(i),
                    "MANAJEMEN INFORMATIKA"});
        test::copyShippedReports(f);
        const auto doc = test::build(f, "absen kelas.rpt", "{Mahasiswa.Kelas}='MI1A'");
        const QString pdf = f.path() + "/out.pdf";
        printing::writePdf(*doc, pdf);
        const int pages = pdfPages(pdf);
        // A lower bound, since the exact number depends on the report's row heights; three pages
        // give a first, a middle and a last one to check.
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        int students = 0;
        for (int p = 1; p <= pages; ++p) {
            const QString text = pdfText(pdf, p);
            // The match respects case, so the line Jumlah mahasiswa is not counted as a student.
            students += int(text.count("MAHASISWA "));
            QVERIFY2(text.contains("Tanggal pertemuan"), qPrintable(QString::number(p) + text));
            // Comparing with p == pages checks both ways: the text must be on the last page and on
            // none before it.
            QCOMPARE(text.contains("Jumlah mahasiswa: 80"), p == pages);
            QCOMPARE(text.contains("Dosen Pengampu"), p == pages);
        }
        QCOMPARE(students, 80);
    }

    // The card's address comes right below a college name of one line, and
    // below the second line of a name that wraps.
    void cardHeaderAddressFollowsTheName_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("formula");
        QTest::newRow("KTM") << "KTM.rpt"
                             << "{Mahasiswa.NIM}='2501001'";
        QTest::newRow("KPU") << "KPU.rpt"
                             << "{Mahasiswa.NIM}='2501001' and {matakuliah.smt}[1]='1'";
    }
    void cardHeaderAddressFollowsTheName() {
        QFETCH(QString, report);
        QFETCH(QString, formula);
        // The first name fits on one line, the second has to wrap. Each gets its own folder, as
        // the letterhead is written anew.
        for (const QString& name : {QString("AKADEMI NUSANTARA"),
                                    QString("AKADEMI MANAJEMEN INFORMATIKA DAN KOMPUTER NUSANTARA "
                                            "MEDAN UTARA")}) {
            TestFolder f;
            test::fillCollege(f);
            test::copyShippedReports(f);
            // Written after the reports are copied, so this name and address are the ones the
            // header prints.
            test::writeFile(f, "kop.txt",
                            "nama \"" + name + "\"\nalamat \"Jl. Pendidikan\"\nkota \"Medan\"\n");
            const QString pdf = f.path() + "/out.pdf";
            printing::writePdf(*test::build(f, report, formula), pdf);
            const QString boxes = test::pdfPageBoxes(pdf, 1);
            QVERIFY(!boxes.isEmpty());
            // Finds a whole word in the box listing and returns one edge of it in points, counted
            // from the top of the page. When the word occurs more than once the last one counts,
            // and -1 means it was not found.
            auto y = [&boxes](const QString& word, const char* edge) {
                const QRegularExpression re(QString("%1=\"([0-9.]+)\"[^>]*>%2</word>")
                                                .arg(edge, QRegularExpression::escape(word)));
                double last = -1;
                for (const auto& m : re.globalMatch(boxes))
                    last = m.captured(1).toDouble();
                return last;
            };
            // Points: the foot of the name's last word, the top of the address.
            const double nameBottom = y(name.section(' ', -1), "yMax");
            const double address = y("Pendidikan", "yMin");
            // Rules out the -1 first: a missing name fails the first condition and a missing
            // address the second.
            QVERIFY2(nameBottom > 0 && address > nameBottom, qPrintable(name));
            // 2 mm is 2 / 25.4 * 72, about 5.7 points. The limit holds for both names, so the
            // address has to move with the number of lines instead of standing at a fixed place.
            QVERIFY2(address - nameBottom < 2 / 25.4 * 72,
                     qPrintable(QString::number(address - nameBottom)));
        }
    }

    // A name as long as the table holds, without a space to wrap at, shows
    // in full in a box that wraps: set smaller, or broken inside the word.
    void longestNameShowsInFull() {
        TestFolder f;
        test::fillCollege(f);
        test::copyShippedReports(f);
        const QString name(30, QLatin1Char('W'));
        f.exec("update Mahasiswa set NamaMhs = ? where NIM = '2501001'", {name});
        const auto doc = test::build(f, "KTM.rpt", "{Mahasiswa.NIM}='2501001'");
        const QString pdf = f.path() + "/out.pdf";
        printing::writePdf(*doc, pdf);
        // Every piece of it left of the photo box (12 mm margin + 65 mm).
        const QString boxes = test::pdfPageBoxes(pdf, 1);
        QVERIFY(!boxes.isEmpty());
        // Matches words made of W alone and takes their right edge. The pieces are put together in
        // listing order, so a cut-off letter leaves the result shorter than the name.
        const QRegularExpression word("xMax=\"([0-9.]+)\"[^>]*>(W+)</word>");
        QString shown;
        for (const auto& m : word.globalMatch(boxes)) {
            QVERIFY2(m.captured(1).toDouble() <= 77 / 25.4 * 72, qPrintable(m.captured(0)));
            shown += m.captured(2);
        }
        QCOMPARE(shown, name);
    }

    // The demo college through the formulas the print windows build: the
    // texts an office checks by hand on the page it expects them.
    void demoCollegeThroughTheWindows_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // Fills the formula for a department, the first character of the course code and that of
        // the semester. Values go in as they are, so a quote in a department must already be
        // doubled by the caller.
        auto semester = [](const QString& department, const QString& digit, const QString& smt) {
            return QString("{Mahasiswa.Jurusan}='%1' and {matakuliah.kodemk}[1]='%2' and "
                           "{matakuliah.smt}[1]='%3'")
                .arg(department, digit, smt);
        };
        const QStringList letterhead{"AKADEMI MANAJEMEN INFORMATIKA DAN KOMPUTER NUSANTARA"};
        // The absent codes guard the conditions: 2201 and 2401 belong to other semesters, 1301 to
        // another department. The ellipsis would show that a text was cut to fit its box.
        QTest::newRow("exam cards: only the semester's courses of the department")
            << "KPU.rpt" << semester("KOMPUTER AKUNTANSI", "2", "3") << 6 << 1
            << QStringList{"KARTU PESERTA UJIAN",
                           "AHMAD KURNIAWAN",
                           "DEWI WIBOWO",
                           "Semester 3",
                           "2301",
                           "2304",
                           "SISTEM INFORMASI AKUNTANSI"}
            << QStringList{"2201", "2401", "1301", "…"};
        // AHMAD KURNIAWAN, semester 2: B (3 SKS), B (3), C (2), B (2): 28 / 10.
        QTest::newRow("semester report: one student per page, IPS of the semester")
            << "Nilai Semester.rpt" << semester("KOMPUTER AKUNTANSI", "2", "2") << 24 << 1
            << letterhead + QStringList{"KARTU HASIL STUDI", "AHMAD KURNIAWAN", "2201", "2204",
                                        "IPS): 2,80",        "Halaman 1 dari 1"}
            << QStringList{"2101", "DEWI WIBOWO", "dari 24"};
        // Semester 1: C (3), C (3), C (2), C (2) = 20, with semester 2: 48 / 20.
        QTest::newRow("transcript: every course of the student, IPK over all")
            << "Nilai Transkrip.rpt"
            << "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'" << 24 << 1
            << letterhead +
                   QStringList{
                       "TRANSKRIP NILAI AKADEMIK", "AHMAD KURNIAWAN", "2101", "2204", "IPK): 2,40",
                       "Jumlah mata kuliah: 8",    "Halaman 1 dari 1"}
            << QStringList{"DEWI WIBOWO"};
        QTest::newRow("class report: the lecturer of the course and class")
            << "Nilai Kelas.rpt"
            << "{matakuliah.smt}[1]='1' and {mahasiswa.kelas}='MI1A'" << 4 << 1
            << QStringList{"RINCIAN NILAI KELAS", "1101 - PENGANTAR TEKNOLOGI INFORMASI",
                           "Jumlah mahasiswa: 5", "(DRS. BAMBANG SUTRISNO, M.KOM)",
                           "Halaman 1 dari 1 (lembar 1 dari 4)"}
            << QStringList{"Grad…"};
        QTest::newRow("remedial results: every registration, - without a mark")
            << "nilai her.rpt" << semester("TEKNIK KOMPUTER", "3", "1") << 4 << 1
            << QStringList{"3101 - ",      "AHMAD SYAHPUTRA",   "IRFAN RAMADHAN",
                           "EKO PANGESTU", "Jumlah peserta: 3", "Halaman 1 dari 1"}
            << QStringList{};
        QTest::newRow("remedial attendance: date, room and time lines")
            << "peserta her.rpt" << semester("TEKNIK KOMPUTER", "3", "1") << 4 << 1
            << QStringList{"DAFTAR HADIR PESERTA UJIAN REMEDIAL", "Hari / Tanggal", "Ruang",
                           "Waktu", "Jumlah peserta: 3"}
            << QStringList{};
        QTest::newRow("remedial list: the course's semester")
            << "wajib remedial.rpt"
            << "{Nilai.Ket}='Kurang' OR {Nilai.Ket}='Gagal'" << 3 << 1
            << QStringList{"DAFTAR MAHASISWA WAJIB REMEDIAL", "Smt"} << QStringList{};
        QTest::newRow("class attendance: a date under each meeting")
            << "absen kelas.rpt"
            << "{Mahasiswa.Kelas}='MI1A'" << 1 << 1
            << QStringList{"DAFTAR HADIR KULIAH", "Tanggal pertemuan", "Jumlah mahasiswa: 5",
                           "Halaman 1 dari 1"}
            << QStringList{};
        // Nothing matches: letterhead, title, the choice made and the note.
        const QString note = "Tidak ada data yang sesuai dengan pilihan.";
        // The doubled quote stands for one quote inside the formula's text, so the page must show
        // JURUSAN O'NEIL. Code digit 9 and semester 7 match nothing, yet the semester chosen is
        // still printed.
        const QString nothing = semester("JURUSAN O''NEIL", "9", "7");
        // What headings look like when their fields have no value, such as the dash between a
        // course's code and name with nothing on either side.
        const QStringList bare{"KHS  -", "Transkrip  -", "Kelas  -", " - \n"};
        struct Empty {
            const char* report;
            QString formula;
            QStringList texts;
        };
        // texts holds the title and the part of the choice that the report repeats. The last entry
        // expects the title alone, with nothing of its condition on Nilai.Ket.
        const Empty empties[] = {
            {"KPU.rpt", nothing, {"KARTU PESERTA UJIAN", "JURUSAN O'NEIL", "Semester: 7"}},
            {"KPU Her.rpt", nothing, {"KARTU PESERTA UJIAN REMEDIAL", "JURUSAN O'NEIL"}},
            {"Nilai Semester.rpt", nothing, {"KARTU HASIL STUDI", "JURUSAN O'NEIL", "Semester: 7"}},
            {"Nilai Transkrip.rpt",
             "{Mahasiswa.Jurusan}='JURUSAN O''NEIL'",
             {"TRANSKRIP NILAI AKADEMIK", "JURUSAN O'NEIL"}},
            {"Nilai Kelas.rpt",
             "{matakuliah.smt}[1]='1' and {mahasiswa.kelas}='XX9Z'",
             {"RINCIAN NILAI KELAS", "Kelas: XX9Z", "Semester: 1"}},
            {"KTM.rpt",
             "{Mahasiswa.Jurusan}='JURUSAN O''NEIL'",
             {"KARTU TANDA MAHASISWA", "JURUSAN O'NEIL"}},
            {"absen kelas.rpt", "{Mahasiswa.Kelas}='XX9Z'", {"DAFTAR HADIR KULIAH", "Kelas: XX9Z"}},
            {"absen ujian.rpt",
             "{Mahasiswa.Jurusan}='JURUSAN O''NEIL'",
             {"DAFTAR HADIR UJIAN", "JURUSAN O'NEIL"}},
            {"peserta her.rpt", nothing, {"DAFTAR HADIR PESERTA UJIAN REMEDIAL", "JURUSAN O'NEIL"}},
            {"nilai her.rpt", nothing, {"DAFTAR NILAI UJIAN REMEDIAL", "JURUSAN O'NEIL"}},
            {"wajib remedial.rpt", "{Nilai.Ket}='TIDAK ADA'", {"DAFTAR MAHASISWA WAJIB REMEDIAL"}},
        };
        for (const Empty& e : empties)
            QTest::newRow(qPrintable(QString("nothing selected: ") + e.report))
                << e.report << e.formula << 1 << 1 << letterhead + e.texts + QStringList{note}
                << bare;
    }
    void demoCollegeThroughTheWindows() {
        QFETCH(QString, report);
        QFETCH(QString, formula);
        QFETCH(int, pages);
        QFETCH(int, page);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // The demo college is made by the first row and kept for the rest, which only read its
        // records and write demo.pdf over again. A row that changes records would need a folder of
        // its own, or later rows would see the change.
        static TestFolder* demo = nullptr;
        if (!demo) {
            demo = new TestFolder;
            QCOMPARE(test::runTool("tovarin-admin", {"demo", "--dir", demo->path()}), 0);
            test::copyShippedReports(*demo);
        }
        const auto doc = test::build(*demo, report, formula);
        const QString pdf = demo->path() + "/demo.pdf";
        printing::writePdf(*doc, pdf);
        QCOMPARE(pdfPages(pdf), pages);
        const QString text = pdfText(pdf, page);
        for (const QString& s : present)
            QVERIFY2(text.contains(s), qPrintable(s + " missing from:\n" + text));
        for (const QString& s : absent)
            QVERIFY2(!text.contains(s), qPrintable(s + " present in:\n" + text));
    }

    // What the print dialog hands over: a printer and a range of pages.
    void printerGetsTheChosenPages() {
        TestFolder f;
        test::fillCollege(f);
        test::copyShippedReports(f);
        const auto doc = test::build(f, "Nilai Kelas.rpt", "{mahasiswa.kelas}='MI1A'");
        // Without a semester condition the class has three courses, 1101, 1102 and 1201, hence
        // three pages.
        QCOMPARE(doc->pages.size(), size_t(3));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(f.path() + "/dicetak.pdf");
        printer.setPrintRange(QPrinter::PageRange);
        // setFromTo counts from 1 and includes both ends, so 2 to 3 is two pages.
        printer.setFromTo(2, 3);
        printing::printDocument(*doc, printer);
        // The name a print to a file is proposed under, as saving proposes it.
        QCOMPARE(printer.docName(), QString("Rincian Nilai Kelas - MI1A"));
        QCOMPARE(pdfPages(f.path() + "/dicetak.pdf"), 2);
        const QString first = pdfText(f.path() + "/dicetak.pdf", 1);
        // The first printed page is page 2 of the document and keeps its number, lembar 2 dari 3:
        // choosing a range must not renumber the pages.
        QVERIFY2(first.contains("1102 - BAHASA INGGRIS") && first.contains("lembar 2 dari 3"),
                 qPrintable(first));
    }

    // Exit code 1 stands for a fault in the report file, the formula or the database, 2 for a call
    // with wrong arguments. The message is a piece of the output that has to name the cause.
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("withDatabase");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("renders, file name in any letter case")
            << QStringList{"NILAI KELAS.RPT", "--formula", "{mahasiswa.kelas}='MI1A'"} << true << 0
            << "3 halaman";
        // The C++ literal stands for a name with a single leading backslash, which has to find the
        // same file.
        QTest::newRow("program's form of the name")
            << QStringList{"\\KTM.rpt"} << true << 0 << "1 halaman";
        QTest::newRow("missing report file")
            << QStringList{"tidak ada.rpt"} << true << 1 << "Berkas laporan tidak ditemukan";
        QTest::newRow("formula that does not parse")
            << QStringList{"KTM.rpt", "--formula", "{Mahasiswa.Jurusan}='MI"} << true << 1
            << "tanda petik ' tidak ditutup";
        QTest::newRow("formula with an unknown field")
            << QStringList{"KTM.rpt", "--formula", "{Mahasiswa.Prodi}='MI'"} << true << 1
            << "field tidak dikenal: {Mahasiswa.Prodi}";
        // The test writes this file itself; its second line starts with the unknown command urut,
        // which the message quotes with the line number.
        QTest::newRow("faulty report file") << QStringList{"rusak.rpt"} << true << 1
                                            << "rusak.rpt, baris 2: perintah tidak dikenal: urut";
        QTest::newRow("no database")
            << QStringList{"KTM.rpt"} << false << 1 << "Database tidak dapat dibaca";
        // --pdf comes without a value; the test takes care that it stays the last argument.
        QTest::newRow("no output named")
            << QStringList{"KTM.rpt", "--pdf"} << true << 2 << "Pemakaian";
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(bool, withDatabase);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        TestFolder f(QString(), withDatabase);
        if (withDatabase)
            test::fillCollege(f);
        test::copyShippedReports(f);
        test::writeFile(f, "rusak.rpt", "data Mahasiswa\nurut Mahasiswa.NIM\n");
        const QString pdf = f.path() + "/hasil.pdf";
        QStringList all = args;
        all << "--dir" << f.path();
        // A row without --pdf gets a proper output path. The row that passes it bare has it moved
        // behind --dir, because an argument after it could be read as its value and the call would
        // no longer lack one.
        if (!all.contains("--pdf"))
            all << "--pdf" << pdf;
        else
            all.removeAll("--pdf"), all << "--pdf";
        QProcess p;
        p.setWorkingDirectory(f.path());
        p.start(tool(), all);
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY2(out.contains(message), qPrintable(out));
        // The file exists exactly when the run succeeded; a failed run may not leave a partial PDF
        // behind.
        QCOMPARE(QFile::exists(pdf), exitCode == 0);
    }

    // The PDF never takes the place of the database, a report file or the
    // letterhead, not even through a link; only *.pdf names are written.
    void outputNeverReplacesTheSources_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message");
        // The first three rows are refused for the name alone. The two link rows end in .pdf and
        // pass that test, so the renderer has to look at the file behind the link to refuse them.
        QTest::newRow("database") << "DBNILAI.mdb"
                                  << "harus bernama *.pdf";
        QTest::newRow("report file") << "KTM.rpt"
                                     << "harus bernama *.pdf";
        QTest::newRow("letterhead") << "kop.txt"
                                    << "harus bernama *.pdf";
        QTest::newRow("link named .pdf to the database") << "link.pdf"
                                                         << "tidak boleh menimpa";
        QTest::newRow("link named .pdf to a report file") << "kartu.pdf"
                                                          << "tidak boleh menimpa";
    }
    void outputNeverReplacesTheSources() {
        QFETCH(QString, output);
        QFETCH(QString, message);
        // Both outputs lead to the database file, which exists when the tests run on SQLite.
        if (output == "DBNILAI.mdb" || output == "link.pdf")
            TOVARIN_SQLITE_ONLY("a server keeps no database file in the folder");
        TestFolder f;
        test::fillCollege(f);
        test::copyShippedReports(f);
        QFile::link(f.path() + "/KTM.rpt", f.path() + "/kartu.pdf");
        QFile::link(f.path() + "/DBNILAI.mdb", f.path() + "/link.pdf");
        QFile target(f.path() + "/" + output);
        QVERIFY(target.open(QIODevice::ReadOnly));
        // Reading through a link gives the content of the file behind it, so for the link rows
        // this is the source itself.
        const QByteArray before = target.readAll();
        target.close();
        QProcess p;
        p.setWorkingDirectory(f.path());
        // The output is a bare name, and the working directory is the folder, so it means the file
        // read above.
        p.start(tool(), {"KTM.rpt", "--dir", f.path(), "--pdf", output});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 2);
        QVERIFY2(out.contains(message), qPrintable(out));
        // Read again after the run: equal content shows that the refusal came before anything was
        // written to the file.
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), before);
    }

    // A database file without the program's tables is the database's fault.
    void databaseWithoutTheTables() {
        TestFolder f(QString(), false);
        test::copyShippedReports(f);
        // Opening for writing creates a file of zero bytes, which SQLite takes as a valid database
        // without tables. The fault then shows at the first table looked for, not at opening.
        QFile empty(f.path() + "/DBNILAI.mdb");
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QProcess p;
        p.start(tool(), {"KTM.rpt", "--dir", f.path(), "--pdf", f.path() + "/x.pdf"});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(out.contains("Database tidak memiliki tabel Mahasiswa"), qPrintable(out));
    }
};

QTEST_MAIN(TestPdf)
#include "test_pdf.moc"
