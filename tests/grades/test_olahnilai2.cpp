#include "data/Connection.h"
#include "data/History.h"
#include "data/Holds.h"
#include "data/Recordset.h"
#include "grades/ClassSave.h"
#include "grades/OlahNilai2.h"
#include "remedial/RemedialSave.h"
#include "support/Holds.h"
#include "support/Rows.h"
#include "support/TestFolder.h"
#include "support/Waiting.h"
#include "support/Windows.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/MessageBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

using tovarin::test::TestFolder;
using tovarin::ui::Adodc;
using tovarin::ui::DataGrid;
using tovarin::ui::MessageBox;
using namespace tovarin::test;

namespace {
enum Column { Nim, Nama, Kelas, Absen, Tugas, Uts, Uas, Total, Grade, Ket };
}

class TestOlahNilai2 : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> folder;
    QPointer<OlahNilai2> screen;

    QComboBox* combo(const char* name) const { return screen->findChild<QComboBox*>(name); }
    DataGrid* grid() const { return screen->findChild<DataGrid*>("DataGrid1"); }
    Adodc* source() const { return screen->findChild<Adodc*>("Adodc1"); }
    QString jumlah() const { return screen->findChild<QLabel*>("LBJumlah")->text(); }
    QPushButton* button(const char* name) const { return screen->findChild<QPushButton*>(name); }
    QString cell(int row, int column) const { return cellText(grid(), row, column); }
    static QStringList messages() { return messageTexts(); }

    // Picks an entry of a box's list as the operator does with the keyboard:
    // the arrow key onto the entry.
    void pick(const char* box, const QString& entry) {
        QComboBox* c = combo(box);
        const int index = c->findText(entry);
        QVERIFY2(index >= 0, qPrintable(entry));
        c->setFocus();
        c->setCurrentIndex(index - 1);
        QTest::keyClick(c, Qt::Key_Down);
        QCOMPARE(c->currentText(), entry);
    }
    void choose(const QString& lecturer, const QString& course, const QString& kelas) {
        pick("Combo1", lecturer);
        pick("Combo2", course);
        pick("Combo3", kelas);
    }
    // Types into a grid cell and finishes the edit with Enter.
    void type(int row, int column, const QString& keys) { typeCell(grid(), row, column, keys); }
    QStringList rows(const QString& query) const { return tovarin::test::rows(*folder, query); }
    QStringList worksheet(const QString& kelas = "MI1A") const {
        return rows(QString("select NIM, Absen, Tugas, UTS, UAS, Total, Grade, Ket from "
                            "TransNilai where Kelas = '%1' order by NIM")
                        .arg(kelas));
    }
    QStringList nilai() const {
        return rows("select Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, Total, Grade, "
                    "Ket from Nilai order by KodeMK, NIM");
    }

    // Grades of 1101 for MI1A stored already: every mark 0.
    void storeZeroGrades() {
        for (const char* nim : {"2501001", "2501002", "2501003"})
            folder->exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, "
                         "Total, Grade, Ket) values ('MI1A', '1101', ?, 'X', 0, 0, 0, 0, 0, 'E', "
                         "'GAGAL')",
                         {nim});
    }

    void openScreen() {
        screen = new OlahNilai2;
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->show();
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen));
    }

    // Marks of class MI1A typed and computed as the operator would, column by
    // column down the class: 80 in every mark of the first student, 50 and
    // 100 in the second's Absen and UAS.
    void typeClassMarks() {
        for (int column = Absen; column <= Uas; ++column)
            type(0, column, "80");
        type(1, Absen, "50");
        type(1, Uas, "100");
    }

private slots:
    void initTestCase() { MessageBox::setRecording(true); }

    void init() {
        folder = std::make_unique<TestFolder>();
        folder->exec("insert into Dosen (KodeDsn, NamaDsn) values ('D01', 'ANDI WIJAYA'), "
                     "('D02', 'SITI RAHAYU')");
        folder->exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values "
                     "('1101', 'ALGORITMA', 3, '1'), ('1102', 'BASIS DATA', 3, '1')");
        folder->exec("insert into DETAILDOSEN (KodeDsn, KodeMK, Kelas) values "
                     "('D01', '1101', 'MI1A'), ('D01', '1101', 'MI1B'), ('D01', '1102', 'MI1A')");
        for (const auto& [nim, name, kelas] :
             {std::tuple{"2501001", "AGUS", "MI1A"}, std::tuple{"2501002", "MA'RUF", "MI1A"},
              std::tuple{"2501003", "CITRA", "MI1A"}, std::tuple{"2501004", "DEWI", "MI1B"}}) {
            folder->exec("insert into Mahasiswa (NIM, NamaMhs, Kelas) values (?, ?, ?)",
                         {nim, name, kelas});
            folder->exec("insert into TransNilai (NIM, NamaMhs, Kelas) values (?, ?, ?)",
                         {nim, name, kelas});
        }
        MessageBox::clearMessages();
        openScreen();
    }

    void cleanup() {
        delete screen;
        folder.reset();
    }

    void opensWithTheLecturersAndAnEmptyGrid() {
        QCOMPARE(screen->windowTitle(), QString("Pengolahan Nilai"));
        QCOMPARE(combo("Combo1")->count(), 2);
        QCOMPARE(combo("Combo1")->itemText(0), QString("D01     ANDI WIJAYA"));
        QCOMPARE(combo("Combo1")->currentText(), QString());
        QStringList captions;
        for (int c = 0; c < grid()->model()->columnCount(); ++c)
            captions << grid()->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, QStringList({"NIM", "Nama Mahasiswa", "Kelas", "Absen", "Tugas", "UTS",
                                        "UAS", "Total", "Grade", "Ket"}));
        QCOMPARE(grid()->model()->rowCount(), 0);
        QCOMPARE(jumlah(), QString());
        QTRY_VERIFY(combo("Combo1")->hasFocus());
    }

    void eachChoiceFillsTheNextBoxAndTheClassFillsTheGrid() {
        folder->exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, "
                     "Total, Grade, Ket) values ('MI1A', '1102', '2501001', 'AGUS', 90, 90, 90, "
                     "90, 90, 'A', 'MEMUASKAN')");
        pick("Combo1", "D01     ANDI WIJAYA");
        QCOMPARE(combo("Combo2")->count(), 3); // one entry per class a course is taught to
        pick("Combo2", "1101     ALGORITMA");
        QCOMPARE(combo("Combo3")->count(), 2);
        QCOMPARE(combo("Combo3")->itemText(1), QString("MI1B"));
        pick("Combo3", "MI1A");
        QCOMPARE(jumlah(), QString("3"));
        QCOMPARE(cell(1, Nama), QString("MA'RUF"));
        QCOMPARE(cell(1, Kelas), QString()); // the worksheet has no class column to show
        QCOMPARE(cell(1, Grade), QString("-"));

        // Stored grades of the course and class are shown instead, with their class.
        pick("Combo2", "1102     BASIS DATA");
        pick("Combo3", "MI1A");
        QCOMPARE(jumlah(), QString("1"));
        QCOMPARE(cell(0, Kelas), QString("MI1A"));
        QCOMPARE(cell(0, Total), QString("90"));
    }

    // A lecturer code may be shorter than three characters: the blanks that
    // follow it in the entry are not part of it.
    void aShortLecturerCodeFindsItsCourses() {
        folder->exec("insert into Dosen (KodeDsn, NamaDsn) values ('D3', 'BUDI SANTOSO')");
        folder->exec("insert into DETAILDOSEN (KodeDsn, KodeMK, Kelas) values "
                     "('D3', '1102', 'MI1B')");
        screen->close();
        openScreen();
        pick("Combo1", "D3     BUDI SANTOSO");
        QCOMPARE(combo("Combo2")->count(), 1);
        pick("Combo2", "1102     BASIS DATA");
        QCOMPARE(combo("Combo3")->count(), 1);
        pick("Combo3", "MI1B");
        QCOMPARE(jumlah(), QString("1"));
    }

    // The keyboard alone: an arrow key picks each box's first entry, Tab
    // walks the boxes, the two buttons and into the grid, and marks typed down
    // a column move from student to student.
    void aClassByKeyboardAlone() {
        QTRY_VERIFY(combo("Combo1")->hasFocus());
        const char* boxes[] = {"Combo1", "Combo2", "Combo3"};
        const QString first[] = {"D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A"};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(combo(boxes[i])->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(combo(boxes[i])->currentText(), first[i]);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(jumlah(), QString("3"));
        QVERIFY(button("CmdSimpanData")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(button("CmdTutup")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(grid()->hasFocus());
        for (int i = 0; i < int(Uas); ++i)
            QTest::keyClick(grid(), Qt::Key_Right);
        for (const char* mark : {"90", "60", "75"}) {
            QTest::keyClicks(grid(), QString(mark).left(1));
            QTest::keyClicks(grid()->focusWidget(), QString(mark).mid(1));
            QTest::keyClick(grid()->focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(!grid()->isEditing());
        }
        QCOMPARE(worksheet(),
                 QStringList({"2501001|0|0|0|90|36|E|GAGAL", "2501002|0|0|0|60|24|E|GAGAL",
                              "2501003|0|0|0|75|30|E|GAGAL"}));
        QVERIFY(messages().isEmpty());

        // Shift+Tab walks the same order back: from the grid to "Simpan", and
        // on round to the grid again.
        const char* back[] = {"CmdTutup", "CmdSimpanData", "Combo3",   "Combo2",
                              "Combo1",   "CmdBatal",      "DataGrid1"};
        for (const char* name : back) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QWidget* focus = QApplication::focusWidget();
            while (focus && focus->objectName().isEmpty())
                focus = focus->parentWidget();
            QCOMPARE(focus ? focus->objectName() : QString(), QString(name));
        }
    }

    // The window is modal: coming back to it from another program is no new
    // activation, so the class stays shown with the marks typed into it.
    void comingBackFromAnotherProgramKeepsTheClass() {
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        typeClassMarks();
        const QStringList typed = worksheet();
        activateFromAnotherWindow(screen);
        QCOMPARE(worksheet(), typed);
        QCOMPARE(grid()->model()->rowCount(), 3);
        QCOMPARE(cell(1, Total), QString("45"));
        QCOMPARE(jumlah(), QString("3"));
    }

    void markAbove100WarnsAndStays_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("warned");
        QTest::newRow("105") << "105" << true;
        QTest::newRow("100") << "100" << false;
    }
    void markAbove100WarnsAndStays() {
        QFETCH(QString, typed);
        QFETCH(bool, warned);
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        type(0, Absen, typed);
        QCOMPARE(cell(0, Absen), typed);
        if (warned) {
            QCOMPARE(messages(), QStringList{"Nilai maksimal adalah 100"});
            QCOMPARE(source()->currentRow(), 0);
            QCOMPARE(cell(0, Grade), QString("-"));
            QCOMPARE(worksheet()[0], QString("2501001|0|0|0|0|0|-|-"));
        } else {
            QVERIFY(messages().isEmpty());
            QCOMPARE(cell(0, Total), QString("10"));
            QCOMPARE(source()->currentRow(), 1);
            QCOMPARE(grid()->Row(), 1);
            QCOMPARE(grid()->Col(), int(Absen));
            QCOMPARE(worksheet()[0], QString("2501001|100|0|0|0|10|E|GAGAL"));
        }
    }

    // The refused mark may stay in its cell to be corrected, but however the
    // row is left, no table ever holds it and no total is computed from it.
    void aMarkAbove100NeverReachesATable_data() {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("storedGrades"); // the class's grades are in Nilai already
        QTest::addColumn<QString>("first");     // the first student's row afterwards
        const QString untouched = "2501001|0|0|0|0|0|-|-";
        QTest::newRow("arrow down") << "down" << false << untouched;
        QTest::newRow("mouse on another row") << "mouse" << false << untouched;
        QTest::newRow("Enter again") << "enter" << false << untouched;
        QTest::newRow("Tugas typed next") << "tugas" << false << "2501001|0|50|0|0|10|E|GAGAL";
        QTest::newRow("Tab, then closed") << "tab" << false << untouched;
        QTest::newRow("closed") << "close" << false << untouched;
        QTest::newRow("Simpan") << "simpan" << false << untouched;
        QTest::newRow("clicked and retyped") << "retype" << false << "2501001|50|0|0|0|5|E|GAGAL";
        QTest::newRow("stored grades, arrow down")
            << "down" << true << "2501001|70|70|70|70|70|C|CUKUP";
        QTest::newRow("stored grades, closed")
            << "close" << true << "2501001|70|70|70|70|70|C|CUKUP";
    }
    void aMarkAbove100NeverReachesATable() {
        QFETCH(QString, then);
        QFETCH(bool, storedGrades);
        QFETCH(QString, first);
        if (storedGrades)
            folder->exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, "
                         "Total, Grade, Ket) values ('MI1A', '1101', '2501001', 'AGUS', 70, 70, "
                         "70, 70, 70, 'C', 'CUKUP'), ('MI1A', '1101', '2501002', 'MA''RUF', 0, 0, "
                         "0, 0, 0, 'E', 'GAGAL')");
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        type(0, Absen, "105");
        QCOMPARE(messages(), QStringList{"Nilai maksimal adalah 100"});
        QCOMPARE(cell(0, Absen), QString("105"));
        DataGrid* g = grid();
        auto clickCell = [&](int row, int column) {
            const QRect r = g->visualRect(g->model()->index(row, column));
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        };
        if (then == "down") {
            QTest::keyClick(g, Qt::Key_Down);
        } else if (then == "mouse") {
            clickCell(2, Uts);
        } else if (then == "enter") {
            QTest::keyClick(g, Qt::Key_Return);
        } else if (then == "tugas") {
            type(0, Tugas, "50");
        } else if (then == "tab") {
            QTest::keyClick(g, Qt::Key_Tab);
            QVERIFY(!g->hasFocus());
            screen->close();
        } else if (then == "close") {
            screen->close();
        } else if (then == "simpan") {
            QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
        } else if (then == "retype") {
            // Typed at once: the cell opens with the first digit, as it does
            // for a key typed on any cell, however soon after the click.
            clickCell(0, Absen);
            for (const char c : {'5', '0'})
                QTest::keyClick(g->isEditing() ? g->focusWidget() : g, c);
            QTest::keyClick(g->isEditing() ? g->focusWidget() : g, Qt::Key_Return);
            QTRY_VERIFY(!g->isEditing());
        }
        if (then == "down" || then == "mouse")
            QTRY_COMPARE(cell(0, Absen), storedGrades ? QString("70") : QString("0"));
        for (const char* table : {"TransNilai", "Nilai"})
            QCOMPARE(rows(QString("select NIM from %1 where Absen > 100 or Tugas > 100 or "
                                  "UTS > 100 or UAS > 100 or Total > 100")
                              .arg(table)),
                     QStringList());
        if (storedGrades || then == "simpan")
            QCOMPARE(rows("select NIM, Absen, Tugas, UTS, UAS, Total, Grade, Ket from Nilai "
                          "where NIM = '2501001'"),
                     QStringList{first});
        else
            QCOMPARE(worksheet()[0], first);
    }

    void onlyDigitsReachACell_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");
        QTest::newRow("letters") << "8a5b"
                                 << "85";
        QTest::newRow("minus and point") << "7-.5"
                                         << "75";
        QTest::newRow("nothing but") << "x-."
                                     << "0";
    }
    void onlyDigitsReachACell() {
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        DataGrid* g = grid();
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, Tugas));
        for (const QChar c : typed)
            QTest::keyClick(g->isEditing() ? g->focusWidget() : g, c.toLatin1());
        QTest::keyClick(g->isEditing() ? g->focusWidget() : g, Qt::Key_Return);
        QTRY_COMPARE(this->cell(0, Tugas), cell);
    }

    void saveInsertsTheClassThenUpdatesIt() {
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        typeClassMarks();
        QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
        QVERIFY(messages().isEmpty());
        QCOMPARE(nilai(), QStringList({"MI1A|1101|2501001|AGUS|80|80|80|80|80|B|BAIK",
                                       "MI1A|1101|2501002|MA'RUF|50|0|0|100|45|D|KURANG",
                                       "MI1A|1101|2501003|CITRA|0|0|0|0|0|-|-"}));
        for (const QString& row : worksheet())
            QVERIFY2(row.endsWith("|0|0|0|0|0|-|-"), qPrintable(row));
        QCOMPARE(worksheet("MI1B"), QStringList{"2501004|0|0|0|0|0|-|-"});
        for (const char* box : {"Combo1", "Combo2", "Combo3"})
            QCOMPARE(combo(box)->currentText(), QString());
        QCOMPARE(combo("Combo1")->count(), 2);
        QCOMPARE(grid()->model()->rowCount(), 0);
        QCOMPARE(jumlah(), QString());
        QTRY_VERIFY(combo("Combo1")->hasFocus());

        // The class again: its stored rows are shown, changed and written over.
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        QCOMPARE(jumlah(), QString("3"));
        QCOMPARE(cell(0, Kelas), QString("MI1A"));
        type(2, Uas, "90");
        QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
        QCOMPARE(nilai(), QStringList({"MI1A|1101|2501001|AGUS|80|80|80|80|80|B|BAIK",
                                       "MI1A|1101|2501002|MA'RUF|50|0|0|100|45|D|KURANG",
                                       "MI1A|1101|2501003|CITRA|0|0|0|90|36|E|GAGAL"}));
    }

    // While the clerk types into the stored class, another PC folds a
    // remedial mark into a row the clerk does not touch: the save keeps the
    // remedial total and grade instead of writing back the row as it was
    // read, and stores the clerk's own change.
    void aRemedialTotalStoredMeanwhileStays() {
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        typeClassMarks();
        QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        QCOMPARE(cell(1, Total), QString("45"));
        {
            tovarin::data::Connection other;
            other.Open(folder->connectionString());
            tovarin::data::Recordset lookup;
            tovarin::remedial::saveRemedialMarks(other, lookup, "1101", {{"2501002", "80"}});
        }
        type(2, Uas, "90");
        QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
        QVERIFY(messages().isEmpty());
        QCOMPARE(rows("select NIM, Absen, Tugas, UTS, UAS, Grade, Ket from Nilai order by NIM"),
                 QStringList({"2501001|80|80|80|80|B|BAIK", "2501002|50|0|0|100|C|CUKUP",
                              "2501003|0|0|0|90|E|GAGAL"}));
        QCOMPARE(scalar(*folder, "select Total from Nilai where NIM = '2501002'").toDouble(), 69.5);
        QCOMPARE(scalar(*folder, "select Total from Nilai where NIM = '2501003'").toDouble(), 36.0);
    }

    // A remedial save elsewhere regraded the row the clerk is typing in: the
    // mark is refused, the clerk told in Indonesian what happened and what to
    // do, the statement only in the lines for the administrator.
    void aRowRegradedElsewhereIsToldWithoutItsStatement() {
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        typeClassMarks();
        QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        QCOMPARE(cell(1, Total), QString("45")); // as the grid read it
        {
            tovarin::data::Connection other;
            other.Open(folder->connectionString());
            tovarin::data::Recordset lookup;
            tovarin::remedial::saveRemedialMarks(other, lookup, "1101", {{"2501002", "80"}});
        }
        type(1, Tugas, "70");
        QCOMPARE(messages().size(), 1);
        const QString admin = "\r\rKeterangan untuk administrator:\r";
        QCOMPARE(messages()[0].section(admin, 0, 0),
                 QString("Baris ini telah diubah atau dihapus di tempat lain; data dibaca "
                         "ulang.\rPeriksa baris itu, lalu ulangi perubahan Anda."));
        QVERIFY2(messages()[0].section(admin, 1).startsWith("update "), qPrintable(messages()[0]));
        QCOMPARE(rows("select Tugas, Total, Grade from Nilai where NIM = '2501002'"),
                 QStringList{"0|69.5|C"});
    }

    // The last student's row: a mark typed there has no next row to move
    // to, so the grid stays on it; the next cells of that row take their
    // marks as any other row does (a mark equal to the one the cell held
    // included), and "Simpan" stores them.
    void theLastRowTakesEveryMark_data() {
        QTest::addColumn<bool>("storedGrades");
        QTest::newRow("worksheet") << false;
        QTest::newRow("stored grades") << true;
    }
    void theLastRowTakesEveryMark() {
        QFETCH(bool, storedGrades);
        if (storedGrades)
            storeZeroGrades();
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        type(2, Absen, "80");
        QCOMPARE(grid()->Row(), 2);
        QCOMPARE(source()->currentRow(), 2);
        const QString table = storedGrades ? "Nilai" : "TransNilai";
        QCOMPARE(rows("select Absen, Total from " + table + " where NIM = '2501003'"),
                 QStringList{"80|8"}); // written at once, as when the grid moves on
        type(2, Tugas, "0");           // the mark the cell held
        type(2, Uts, "70");
        type(2, Uas, "90");
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(" / ")));
        QCOMPARE(cell(2, Total), QString("65"));
        type(1, Uas, "50"); // and back up the class
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(" / ")));
        QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(" / ")));
        QCOMPARE(rows("select NIM, Absen, Tugas, UTS, UAS, Total, Grade, Ket from Nilai "
                      "order by NIM"),
                 QStringList({"2501001|0|0|0|0|0|" + QString(storedGrades ? "E|GAGAL" : "-|-"),
                              "2501002|0|0|0|50|20|E|GAGAL", "2501003|80|0|70|90|65|C|CUKUP"}));
    }

    // "Simpan" stores the grid under the entries picked, and only then.
    // Text typed over a box since (marks typed on past the grid, which Tab
    // leaves for "Batal" and the boxes; a code typed; another entry's text)
    // is refused naming the box: the grid and the worksheet stay as they
    // are, and once the entries are picked again the class is stored.
    void aSaveStoresOnlyUnderTheEntriesPicked_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("box");
        const QString picked = "%1 harus dipilih dari daftarnya; \"%2\" tidak dipilih dari daftar.";
        QTest::newRow("marks typed on past the grid")
            << "past the grid" << picked.arg("Dosen", "70") << "Combo1";
        QTest::newRow("a course code typed")
            << "Combo2 14" << picked.arg("Mata Kuliah", "14") << "Combo2";
        QTest::newRow("another course's entry typed")
            << "Combo2 1102     BASIS DATA" << picked.arg("Mata Kuliah", "1102     BASIS DATA")
            << "Combo2";
        QTest::newRow("another class typed")
            << "Combo3 MI1B" << picked.arg("Kelas", "MI1B") << "Combo3";
        QTest::newRow("the lecturer typed")
            << "Combo1 D02" << picked.arg("Dosen", "D02") << "Combo1";
    }
    void aSaveStoresOnlyUnderTheEntriesPicked() {
        QFETCH(QString, how);
        QFETCH(QString, told);
        QFETCH(QString, box);
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        typeClassMarks();
        if (how == "past the grid") {
            DataGrid* g = grid();
            g->setFocus();
            g->setCurrentIndex(g->model()->index(2, Absen));
            QTRY_VERIFY(g->hasFocus());
            for (const QString keys : {"80", "75", "70", "65"}) {
                for (const QChar c : keys)
                    QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            QCOMPARE(combo("Combo1")->currentText(), QString("70"));
            QCOMPARE(combo("Combo2")->currentText(), QString("65"));
        } else {
            QComboBox* c = combo(qPrintable(how.section(' ', 0, 0)));
            c->setFocus();
            QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(c, how.section(' ', 1));
        }
        const QStringList typed = worksheet();
        QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
        QCOMPARE(messages(), QStringList{told});
        QVERIFY(nilai().isEmpty());
        QCOMPARE(worksheet(), typed);
        QCOMPARE(grid()->model()->rowCount(), 3);
        QCOMPARE(cell(1, Total), QString("45"));
        QCOMPARE(jumlah(), QString("3"));
        QTRY_VERIFY(combo(qPrintable(box))->hasFocus());

        // Picked again, and saved by its letter from the grid.
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        grid()->setFocus();
        QTRY_VERIFY(grid()->hasFocus());
        QTest::keyClick(grid(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(
            rows("select KodeMK, Kelas, NIM, Total from Nilai order by NIM"),
            QStringList({"1101|MI1A|2501001|80", "1101|MI1A|2501002|45",
                         QString("1101|MI1A|2501003|") + (how == "past the grid" ? "8" : "0")}));
        QCOMPARE(messages().size(), 1);
    }

    // A mark typed again as the cell held it changes nothing of its row: a
    // remedial total folded into a stored row before the class was read stays
    // through the grid's write and the save; another mark, or a mark typed
    // into a reset worksheet row, computes the row.
    void aMarkTypedAgainKeepsTheRowsResults_data() {
        QTest::addColumn<bool>("storedGrades");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // the second student's row, Total Grade Ket
        QTest::newRow("the same Absen") << true << int(Absen) << "50"
                                        << "50|69.5|C|CUKUP";
        QTest::newRow("the same UAS") << true << int(Uas) << "100"
                                      << "50|69.5|C|CUKUP";
        QTest::newRow("the same, with a leading zero") << true << int(Absen) << "050"
                                                       << "50|69.5|C|CUKUP";
        QTest::newRow("another Absen") << true << int(Absen) << "60"
                                       << "60|46|D|KURANG";
        QTest::newRow("zero into a reset worksheet row") << false << int(Tugas) << "0"
                                                         << "0|0|E|GAGAL";
    }
    void aMarkTypedAgainKeepsTheRowsResults() {
        QFETCH(bool, storedGrades);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        if (storedGrades) {
            choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
            typeClassMarks();
            QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
            tovarin::data::Connection other;
            other.Open(folder->connectionString());
            tovarin::data::Recordset lookup;
            tovarin::remedial::saveRemedialMarks(other, lookup, "1101", {{"2501002", "80"}});
        }
        const int before =
            scalar(*folder, "select coalesce(max(Nomor), 0) from RiwayatNilai").toInt();
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        type(1, column, typed);
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(" / ")));
        QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(" / ")));
        QCOMPARE(rows("select Absen, Total, Grade, Ket from Nilai where NIM = '2501002'"),
                 QStringList{stored});
        // Nothing this window wrote changed a total without a mark.
        QCOMPARE(scalar(*folder,
                        "select count(*) from RiwayatNilai where Nomor > ? and Aksi = 'UBAH' and "
                        "AbsenLama = AbsenBaru and TugasLama = TugasBaru and UTSLama = UTSBaru "
                        "and UASLama = UASBaru and TotalLama <> TotalBaru",
                        {before})
                     .toInt(),
                 0);
    }

    void cancelKeepsTheWorksheetMarks() {
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        typeClassMarks();
        const QStringList typed = worksheet();
        QCOMPARE(typed[1], QString("2501002|50|0|0|100|45|D|KURANG"));
        QTest::mouseClick(button("CmdBatal"), Qt::LeftButton);
        QCOMPARE(worksheet(), typed);
        QVERIFY(nilai().isEmpty());
        for (const char* box : {"Combo1", "Combo2", "Combo3"})
            QCOMPARE(combo(box)->currentText(), QString());
        QCOMPARE(jumlah(), QString());
        QTRY_VERIFY(combo("Combo1")->hasFocus());
        // Another course of the class without stored grades shows them again.
        choose("D01     ANDI WIJAYA", "1102     BASIS DATA", "MI1A");
        QCOMPARE(cell(1, Total), QString("45"));
    }

    void saveWithoutAClassIsRefused() {
        pick("Combo1", "D01     ANDI WIJAYA");
        pick("Combo2", "1101     ALGORITMA");
        QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
        QCOMPARE(messages(), QStringList{"Data belum lengkap"});
        QVERIFY(nilai().isEmpty());
    }

    // A class whose choice failed (an engine error taking it) is no class
    // chosen: the save asks for one instead of storing the rows still shown
    // under the class now in the box.
    void aClassWhoseChoiceFailedIsNotSaved() {
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        typeClassMarks();
        folder->failOn("KunciKerja", "insert", "ditolak", "new.Apa = 'Kelas MI1B'");
        pick("Combo3", "MI1B");
        QCOMPARE(messages().size(), 1);
        QVERIFY2(messages()[0].contains("ditolak"), qPrintable(messages()[0]));
        QCOMPARE(jumlah(), QString());
        QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
        QCOMPARE(messages().last(), QString("Data belum lengkap"));
        QVERIFY(nilai().isEmpty());
        QCOMPARE(worksheet("MI1B"), QStringList{"2501004|0|0|0|0|0|-|-"});
    }

    void engineErrorPartWayThroughASaveStoresNothing() {
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        typeClassMarks();
        const QStringList typed = worksheet();
        folder->failOn("Nilai", "insert", "disk penuh", "new.NIM = '2501003'");
        QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
        QCOMPARE(messages().size(), 1);
        QVERIFY(messages()[0].contains("disk penuh"));
        QVERIFY(nilai().isEmpty());
        QCOMPARE(worksheet(), typed);
        QCOMPARE(combo("Combo3")->currentText(), QString("MI1A"));
        QCOMPARE(jumlah(), QString("3"));
    }

    // In a class with stored grades the marks typed reach Nilai as the grid
    // moves on: a save that then fails (another PC holds the table past the
    // wait) says so instead of claiming that nothing was stored. The
    // worksheet of a new class is no stored grade: nothing was.
    void aFailedSaveTellsWhatTheGridStored_data() {
        QTest::addColumn<bool>("storedGrades");
        QTest::addColumn<QString>("told");
        QTest::newRow("worksheet") << false
                                   << "Database sedang dipakai program lain (terkunci). Tidak "
                                      "ada yang disimpan.\r";
        QTest::newRow("stored grades")
            << true
            << "Database sedang dipakai program lain (terkunci). Nilai yang sudah Anda ketik di "
               "tabel telah tersimpan, tetapi kelas ini belum selesai disimpan: klik \"Simpan\" "
               "lagi.\r";
    }
    void aFailedSaveTellsWhatTheGridStored() {
        QFETCH(bool, storedGrades);
        QFETCH(QString, told);
        if (storedGrades)
            storeZeroGrades();
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        type(0, Absen, "80");
        {
            HeldElsewhere other(*folder, "Nilai", HeldElsewhere::How::Writing, -1);
            QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
            other.release();
        }
        QCOMPARE(messages().size(), 1);
        QVERIFY2(messages()[0].startsWith(told), qPrintable(messages()[0]));
        QCOMPARE(rows("select Absen from Nilai where NIM = '2501001'"),
                 storedGrades ? QStringList{"80"} : QStringList());
        QCOMPARE(worksheet()[0], storedGrades ? QString("2501001|0|0|0|0|0|-|-")
                                              : QString("2501001|80|0|0|0|8|E|GAGAL"));
        QCOMPARE(combo("Combo3")->currentText(), QString("MI1A"));
    }

    // A PC holds the rows it works in: a course's stored grades with their
    // course and class, a worksheet with its class (every course of the class
    // types into it). Work on other rows of the class goes on elsewhere, and a
    // save leaves a worksheet another PC is typing into as it is. Looking is
    // never refused: rows held elsewhere open read-only, saying who holds
    // them, and nothing typed or saved reaches them. A hold whose program has
    // stopped renewing it (killed, PC off) is taken over.
    void aClassHeldOnAnotherPc_data() {
        QTest::addColumn<QStringList>("stored"); // courses of MI1A with stored grades
        QTest::addColumn<QStringList>("held");   // what the other PC holds
        QTest::addColumn<int>("beatSecondsAgo");
        QTest::addColumn<QString>("refusedBy"); // empty: not refused
        const QString grades1101 = "Kelas MI1A mata kuliah 1101";
        const QString grades1102 = "Kelas MI1A mata kuliah 1102";
        const QStringList worksheet1102{"Kelas MI1A", grades1102};
        QTest::newRow("another course's stored grades open there")
            << QStringList{"1101", "1102"} << QStringList{grades1102} << 5 << QString();
        QTest::newRow("another course typed into the worksheet there")
            << QStringList{"1101"} << worksheet1102 << 5 << QString();
        QTest::newRow("the same stored grades open there")
            << QStringList{"1101"} << QStringList{grades1101} << 5 << grades1101;
        QTest::newRow("the worksheet, for another course, open there")
            << QStringList{} << worksheet1102 << 5 << QString("Kelas MI1A");
        QTest::newRow("the same stored grades, their program gone")
            << QStringList{"1101"} << QStringList{grades1101}
            << 2 * tovarin::data::holds::staleAfterSeconds() << QString();
        QTest::newRow("the worksheet, nothing held there")
            << QStringList{} << QStringList{} << 5 << QString();
    }
    void aClassHeldOnAnotherPc() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, held);
        QFETCH(int, beatSecondsAgo);
        QFETCH(QString, refusedBy);
        for (const QString& kodeMK : stored)
            for (const char* nim : {"2501001", "2501002", "2501003"})
                folder->exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, "
                             "UAS, Total, Grade, Ket) values ('MI1A', ?, ?, 'X', 0, 0, 0, 0, 0, "
                             "'E', 'GAGAL')",
                             {kodeMK, nim});
        // What the other PC has typed into the worksheet so far.
        folder->exec("update TransNilai set UAS = 55 where Kelas = 'MI1A'");
        for (const QString& what : held)
            holdElsewhere(*folder, what, beatSecondsAgo);
        const QStringList theirs = rows("select Apa, Program from KunciKerja order by Apa");
        const QStringList before = nilai();
        const QStringList typedSoFar = worksheet();
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        QCOMPARE(jumlah(), QString("3"));
        QCOMPARE(cell(0, Nim), QString("2501001"));
        if (!refusedBy.isEmpty()) {
            QCOMPARE(messages().size(), 1);
            const QString told = messages()[0];
            QVERIFY2(told.startsWith(heldRefusalStart(refusedBy)) &&
                         told.endsWith(" detik.\rKelas ini dibuka hanya untuk dilihat."),
                     qPrintable(told));
            const QString shown = cell(0, Absen);
            grid()->setFocus();
            grid()->setCurrentIndex(grid()->model()->index(0, Absen));
            QTest::keyClicks(grid(), "80");
            QVERIFY(!grid()->isEditing());
            QTest::keyClick(grid(), Qt::Key_Return);
            QCOMPARE(cell(0, Absen), shown);
            QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
            QCOMPARE(messages(), (QStringList{told, told}));
            QCOMPARE(nilai(), before);
            QCOMPARE(worksheet(), typedSoFar);
            QCOMPARE(rows("select Apa, Program from KunciKerja order by Apa"), theirs);
            return;
        }
        QVERIFY2(messages().isEmpty(), qPrintable(lastMessage()));
        // Held: the stored grades of 1101 and nothing else of the class, or
        // the worksheet and its course.
        const QStringList ours = stored.isEmpty()
                                     ? QStringList{"Kelas MI1A", "Kelas MI1A mata kuliah 1101"}
                                     : QStringList{"Kelas MI1A mata kuliah 1101"};
        QCOMPARE(tovarin::test::rows(*folder,
                                     "select Apa from KunciKerja where Program = ? order by Apa",
                                     {tovarin::data::holds::instanceId()}),
                 ours);
        type(0, Absen, "80");
        QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
        QVERIFY2(messages().isEmpty(), qPrintable(lastMessage()));
        // The worksheet's UAS of 55 comes with it.
        QCOMPARE(rows("select Absen, Total from Nilai where KodeMK = '1101' and NIM = '2501001'"),
                 QStringList{stored.isEmpty() ? "80|30" : "80|8"});
        const bool typedThere = held.contains("Kelas MI1A") &&
                                beatSecondsAgo < tovarin::data::holds::staleAfterSeconds();
        if (typedThere)
            QCOMPARE(worksheet(), typedSoFar);
        else
            QCOMPARE(worksheet()[0], QString("2501001|0|0|0|0|0|-|-"));
        const QStringList left =
            beatSecondsAgo < tovarin::data::holds::staleAfterSeconds() ? theirs : QStringList{};
        QCOMPARE(rows("select Apa, Program from KunciKerja order by Apa"), left);
    }

    // A PC that did not answer for too long (frozen, off the network) has
    // had its class taken over by another: at its next step it is told who
    // has the class now, nothing of it is written, and its grid stays
    // read-only until the class is picked again. The save refuses as well,
    // inside its own transaction.
    void aClassTakenOverMeanwhile_data() {
        QTest::addColumn<bool>("typing"); // the next step: typing a mark, or "Simpan"
        QTest::newRow("typing a mark") << true;
        QTest::newRow("saving") << false;
    }
    void aClassTakenOverMeanwhile() {
        QFETCH(bool, typing);
        storeZeroGrades();
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        type(0, Absen, "80");
        QCOMPARE(rows("select Absen from Nilai where NIM = '2501001'"), QStringList{"80"});
        // Another PC found the hold stale and took the class over.
        folder->exec("delete from KunciKerja");
        holdElsewhere(*folder, "Kelas MI1A mata kuliah 1101");
        if (typing)
            type(1, Absen, "70");
        else
            QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
        QCOMPARE(messages().size(), 1);
        const QString told = messages()[0];
        QVERIFY2(told.startsWith("Kelas MI1A mata kuliah 1101 kini dikerjakan oleh SITI di TU-PC3 "
                                 "sejak ") &&
                     told.endsWith("tabel ini hanya dapat dilihat sampai kelas itu dipilih lagi."),
                 qPrintable(told));
        QVERIFY(grid()->isReadOnly());
        QCOMPARE(rows("select NIM, Absen from Nilai order by NIM"),
                 (QStringList{"2501001|80", "2501002|0", "2501003|0"}));
        QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
        QCOMPARE(messages().size(), 2);
        QCOMPARE(rows("select NIM, Absen from Nilai order by NIM"),
                 (QStringList{"2501001|80", "2501002|0", "2501003|0"}));
        QCOMPARE(rows("select Program from KunciKerja"), QStringList{"program lain"});
        // The save's own check: the rows of a class another PC holds now.
        std::vector<tovarin::grades::GradeRow> mine = othersRows();
        tovarin::data::Recordset stored;
        tovarin::data::Connection c;
        c.Open(folder->connectionString());
        QVERIFY_THROWS_EXCEPTION(tovarin::data::holds::Refused,
                                 tovarin::grades::saveClass(c, stored, "MI1A", "1101", mine, {},
                                                            tovarin::grades::SaveKind::Updated, {},
                                                            {"Kelas MI1A mata kuliah 1101"}));
        QCOMPARE(rows("select NIM, Absen, UAS from Nilai order by NIM"),
                 (QStringList{"2501001|80|0", "2501002|0|0", "2501003|0|0"}));
    }

    // Another PC's save of the class, as SITI: every student of MI1A with 70
    // in UAS.
    static std::vector<tovarin::grades::GradeRow> othersRows() {
        std::vector<tovarin::grades::GradeRow> rows;
        for (const char* nim : {"2501001", "2501002", "2501003"}) {
            tovarin::grades::GradeRow row;
            row.nim = nim;
            row.namaMhs = "LAIN";
            row.absen = row.tugas = row.uts = 0;
            row.uas = row.total = 70;
            row.grade = "C";
            row.ket = "CUKUP";
            rows.push_back(row);
        }
        return rows;
    }
    void saveAsAnotherPc(std::optional<tovarin::grades::SaveKind> read) const {
        tovarin::data::history::setOperator("SITI");
        tovarin::data::Connection c;
        c.Open(folder->connectionString());
        tovarin::data::Recordset stored;
        tovarin::grades::saveClass(c, stored, "MI1A", "1101", othersRows(), {}, read);
        tovarin::data::history::setOperator({});
    }
    QStringList othersStored() const {
        return rows("select NIM, UAS, NamaMhs from Nilai where KodeMK = '1101' and Kelas = 'MI1A' "
                    "order by NIM");
    }

    // The class was stored by another PC (a hold taken over, the import tool)
    // while this clerk typed its marks: the save stores nothing, keeps the
    // other PC's rows, and tells the clerk whose save came first.
    void aSaveAfterAnotherPcStoredTheClass() {
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        typeClassMarks();
        saveAsAnotherPc(std::nullopt);
        QTest::mouseClick(button("CmdSimpanData"), Qt::LeftButton);
        const QStringList shown = messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(
            shown[0].startsWith("Nilai mata kuliah 1101 kelas MI1A sudah diubah oleh SITI pada "),
            qPrintable(shown[0]));
        QVERIFY2(shown[0].endsWith(" di komputer lain selagi Anda mengisinya.\rNilai yang Anda "
                                   "ketik TIDAK disimpan; pilih kelas itu lagi untuk melihat nilai "
                                   "yang tersimpan."),
                 qPrintable(shown[0]));
        QCOMPARE(othersStored(),
                 (QStringList{"2501001|70|LAIN", "2501002|70|LAIN", "2501003|70|LAIN"}));
    }

    // Two PCs save the same new class at once: the second waits for the
    // first, then is refused; one set of rows is stored.
    void twoSavesOfANewClassAtOnce() {
        tovarin::data::Connection first;
        first.Open(folder->connectionString());
        tovarin::data::Transaction open(first);
        tovarin::data::Recordset stored;
        std::vector<tovarin::grades::GradeRow> mine = othersRows();
        for (auto& row : mine)
            row.uas = row.total = 90;
        tovarin::grades::saveClass(first, stored, "MI1A", "1101", mine, {},
                                   tovarin::grades::SaveKind::Inserted);
        bool refused = false;
        const tovarin::test::OtherPc other = tovarin::test::whileHeld(open, [&] {
            try {
                saveAsAnotherPc(tovarin::grades::SaveKind::Inserted);
            } catch (const tovarin::data::holds::Refused&) {
                refused = true;
            }
        });
        QVERIFY(other.waited);
        QVERIFY2(other.failure.isEmpty(), qPrintable(other.failure));
        QVERIFY(refused);
        QCOMPARE(othersStored(),
                 (QStringList{"2501001|90|LAIN", "2501002|90|LAIN", "2501003|90|LAIN"}));
    }

    // A class whose grades are final in the current period opens read only,
    // saying who validated it and when; one that is not says its state.
    void aFinalClassOpensReadOnly() {
        storeZeroGrades();
        folder->exec("insert into StatusNilai (Periode, KodeMK, Kelas, Status, DisahkanOleh, "
                     "DisahkanPada) select Kode, '1101', 'MI1A', 'Final', 'RINA', '2027-01-04 "
                     "10:00:00' from Periode where Aktif = 1");
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1B");
        QCOMPARE(screen->findChild<QLabel*>("LblStatus")->text(), QString("Status nilai: Draf"));
        QVERIFY(button("CmdSimpanData")->isEnabled());
        choose("D01     ANDI WIJAYA", "1101     ALGORITMA", "MI1A");
        QCOMPARE(screen->findChild<QLabel*>("LblStatus")->text(),
                 QString("Nilai kelas ini sudah final, disahkan oleh RINA pada 2027-01-04 "
                         "10:00:00."));
        QVERIFY(!button("CmdSimpanData")->isEnabled());
        grid()->setFocus();
        grid()->setCurrentIndex(grid()->model()->index(0, Uas));
        QTRY_VERIFY(grid()->hasFocus());
        QTest::keyClicks(grid(), "90");
        QTest::keyClick(grid(), Qt::Key_F2);
        QVERIFY(!grid()->isEditing());
        QTest::keyClick(grid(), Qt::Key_Return);
        QCOMPARE(cell(0, Uas), QString("0"));
        QCOMPARE(rows("select distinct UAS from Nilai"), QStringList{"0"});
    }
};

QTEST_MAIN(TestOlahNilai2)
#include "test_olahnilai2.moc"
