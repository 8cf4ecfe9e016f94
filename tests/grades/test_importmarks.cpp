/*
 * Checks that importing a class's marks from a CSV file with the tovarin-admin tool stores the
 * same rows as typing them into the grade screen. Both routes start from the same college data and
 * the same marks in classMI1A, each in its own database, and are compared through nilai. The other
 * test feeds the tool faulty files and expects a message naming the fault and an empty grade
 * table.
 */
#include "grades/OlahNilai2.h"
#include "support/Rows.h"
#include "support/TestFolder.h"
#include "support/Tools.h"
#include "support/Windows.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/MessageBox.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace tovarin::test;
using tovarin::ui::DataGrid;
using tovarin::ui::MessageBox;

namespace {
// The grid shows three columns before the marks, so mark m of a student sits in column Absen + m,
// from 3 to 6.
enum Column { Absen = 3 };

// The marks are in the order Absen, Tugas, UTS, UAS, which both the CSV columns and the grid
// columns follow.
struct Student {
    const char* nim;
    const char* name;
    int marks[4];
};
// MI1A's students and their marks; 50, 80, 82, 36 is exactly 60 ("C").
const Student classMI1A[] = {{"2501001", "AGUS", {85, 80, 75, 90}},
                             {"2501002", "MA'RUF", {50, 80, 82, 36}},
                             {"2501003", "CITRA", {0, 0, 0, 100}}};

// The quote in MA'RUF goes in as a bound value. Student 2501099 belongs to MI1B and gives the
// bad-line test a NIM that exists but is in the wrong class.
void fillCollege(const TestFolder& f) {
    f.exec("insert into Dosen (KodeDsn, NamaDsn) values ('D01', 'ANDI WIJAYA')");
    f.exec(
        "insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values ('1101', 'ALGORITMA', 3, '1')");
    f.exec("insert into DETAILDOSEN (KodeDsn, KodeMK, Kelas) values ('D01', '1101', 'MI1A')");
    for (const Student& s : classMI1A) {
        f.exec("insert into Mahasiswa values (?, ?, 'MANAJEMEN INFORMATIKA', 'MI1A', 1, 0, 0, 0, "
               "0, 0)",
               {s.nim, s.name});
        f.exec("insert into TransNilai (NIM, NamaMhs, Kelas) values (?, ?, 'MI1A')",
               {s.nim, s.name});
    }
    f.exec(
        "insert into Mahasiswa values ('2501099', 'LAIN', 'MANAJEMEN INFORMATIKA', 'MI1B', 1, 0, "
        "0, 0, 0, 0)");
}

// Every stored grade with the kind of each value, as the office's tools see it.
QStringList nilai(const TestFolder& f) {
    // On the file, how the engine holds the numbers too (a server's are numeric).
    return rows(f, QStringLiteral("select Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, "
                                  "Total, Grade, Ket, %1 as Kinds from Nilai order by NIM")
                       .arg(TestFolder::onServer() ? "''" : "typeof(Absen) || typeof(Total)"));
}

// Returns the tool's exit code: 0 when stored, 1 when refused. Opening the file for writing
// empties it, so a second call replaces the first CSV. The class is passed in lower case although
// it is stored as MI1A, so the tool has to match it regardless of case.
int importMarks(const TestFolder& f, const QByteArray& csv, QString* output = nullptr) {
    const QString path = f.path() + "/nilai.csv";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(csv);
    file.close();
    return runTool("tovarin-admin",
                   {"import-marks", path, "--kodemk", "1101", "--kelas", "mi1a", "--dir", f.path()},
                   output);
}

// Has a header line and CRLF line ends, while the short files in the tests have neither; the tool
// must take both forms.
QByteArray classCsv() {
    QByteArray csv = "NIM;Absen;Tugas;UTS;UAS\r\n";
    for (const Student& s : classMI1A)
        csv += QByteArray(s.nim) + ';' + QByteArray::number(s.marks[0]) + ';' +
               QByteArray::number(s.marks[1]) + ';' + QByteArray::number(s.marks[2]) + ';' +
               QByteArray::number(s.marks[3]) + "\r\n";
    return csv;
}
} // namespace

// A lecturer's spreadsheet of marks stores what typing the same marks into
// the grade screen stores.
class TestImportMarks : public QObject {
    Q_OBJECT

    // The class's marks typed into the grade screen and saved.
    void typedAndSaved(QStringList& saved) {
        TestFolder f;
        fillCollege(f);
        auto* screen = new OlahNilai2;
        screen->show();
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen));
        auto pick = [&](const char* box, const QString& entry) {
            auto* c = screen->findChild<QComboBox*>(box);
            c->setFocus();
            // Selects the entry before the wanted one so that the arrow key makes the real choice,
            // as an operator would. For the first entry this sets index -1, meaning nothing
            // selected.
            c->setCurrentIndex(c->findText(entry) - 1);
            QTest::keyClick(c, Qt::Key_Down);
        };
        pick("Combo1", "D01     ANDI WIJAYA");
        pick("Combo2", "1101     ALGORITMA");
        pick("Combo3", "MI1A");
        auto* g = screen->findChild<DataGrid*>("DataGrid1");
        for (int row = 0; row < 3; ++row)
            for (int m = 0; m < 4; ++m)
                typeCell(g, row, Absen + m, QString::number(classMI1A[row].marks[m]));
        QTest::mouseClick(screen->findChild<QPushButton*>("CmdSimpanData"), Qt::LeftButton);
        // The screen goes before the folder whose database it uses, which is destroyed at the end
        // of this function.
        delete screen;
        saved = nilai(f);
    }

private slots:
    void initTestCase() { MessageBox::setRecording(true); }

    void importEqualsTypingIntoTheGradeScreen() {
        QStringList typed;
        typedAndSaved(typed);
        // A failed check inside typedAndSaved returns from that function alone and leaves the list
        // empty, so the size is checked before typed[1] is read.
        QCOMPARE(typed.size(), 3);
        // 5 + 16 + 24.6 + 14.4 makes exactly 60, though binary fractions cannot hold the last two
        // terms exactly; the total must still be stored as 60.
        QVERIFY2(typed[1].contains("|60|C|CUKUP|"), qPrintable(typed[1]));

        TestFolder f;
        fillCollege(f);
        QString output;
        QCOMPARE(importMarks(f, classCsv(), &output), 0);
        QCOMPARE(nilai(f), typed);
        // A second import of the stored class writes over it, as a second save does.
        QCOMPARE(importMarks(f, "2501003;10;10;10;10\n", &output), 0);
        QVERIFY(output.contains("diubah"));
        QVERIFY(nilai(f)[2].startsWith("MI1A|1101|2501003|CITRA|10|10|10|10|10|E|GAGAL"));
        QCOMPARE(nilai(f)[0], typed[0]);
    }

    void badLinesAreNamedAndNothingIsStored_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("named");
        QTest::newRow("NIM of another class")
            << QByteArray("2501099;1;2;3;4\n") << "baris 1: NIM 2501099";
        // The students' own lines are valid; the fault is that 2501002 is absent while the class
        // has no stored grades yet.
        QTest::newRow("a first import without the whole class")
            << QByteArray("2501001;1;2;3;4\n2501003;1;2;3;4\n")
            << "seluruh 3 mahasiswa kelas; belum ada: 2501002";
        QTest::newRow("unknown NIM")
            << QByteArray("2501001;1;2;3;4\n9999999;1;2;3;4\n") << "baris 2: NIM 9999999";
        QTest::newRow("mark above 100")
            << QByteArray("2501001;1;2;3;101\n") << "baris 1: nilai UAS";
        // The comma is a decimal sign here, not a separator, and marks must be whole numbers.
        QTest::newRow("mark with decimals")
            << QByteArray("2501001;1;2,5;3;4\n") << "baris 1: nilai tugas";
        QTest::newRow("negative mark")
            << QByteArray("2501001;-1;2;3;4\n") << "baris 1: nilai absen";
        QTest::newRow("missing mark")
            << QByteArray("2501001;1;2;3\n") << "baris 1: harus berisi NIM dan empat";
        QTest::newRow("NIM twice") << QByteArray("2501001;1;2;3;4\n2501001;5;6;7;8\n")
                                   << "baris 2: NIM 2501001 sudah ada di baris 1";
    }
    void badLinesAreNamedAndNothingIsStored() {
        QFETCH(QByteArray, csv);
        QFETCH(QString, named);
        TestFolder f;
        fillCollege(f);
        QString output;
        QCOMPARE(importMarks(f, csv, &output), 1);
        QVERIFY2(output.contains(named), qPrintable(output));
        // Holds for files with a good first line as well: valid lines are not stored when a later
        // one fails.
        QVERIFY(nilai(f).isEmpty());
    }
};

// Unlike the lifecycle tests, this one shows a real window and needs a full GUI application.
QTEST_MAIN(TestImportMarks)
#include "test_importmarks.moc"
