/*
 * Drives the lecturer screen through its buttons, boxes and grid, then checks both what it shows
 * and what the tables hold. init builds a fresh folder with courses, students, lecturers and
 * assignments, empties the recorded messages and only then opens the screen; cleanup closes it
 * again. The tests type in lower case in many places and query in upper case, so they also cover
 * the conversion of the input. Slots with a _data partner run once for each row that the partner
 * adds.
 */
#include "data/Connection.h"
#include "data/Recordset.h"
#include "masterdata/Dosen.h"
#include "support/Rows.h"
#include "support/TestFolder.h"
#include "support/WindowTest.h"
#include "support/Windows.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/MessageBox.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

using tovarin::data::Connection;
using tovarin::data::Recordset;
using tovarin::test::TestFolder;
using tovarin::ui::DataGrid;
using tovarin::ui::MessageBox;
using namespace tovarin::test;

// In input mode the assignments are typed into the grid; in edit mode they go through Text3 to
// Text6. The button that started a mode is also the one that saves it, so two clicks on Command1
// or Command2 mean start and save.
class TestDosen : public tovarin::test::WindowTest {
    Q_OBJECT

    QString cell(int row, int column) const { return cellText(grid(), row, column); }
    // A line of the grid as "Nomor Kode Nama SKS Kelas".
    QString line(int row) const {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << cell(row, c);
        // Empty cells still bring their separators: a blank first line reads "1" and four spaces,
        // and a line that lacks only its class ends in one space.
        return cells.join(' ');
    }
    // Types into the grid's current cell and commits it with Enter.
    void typeCell(const QString& text) { typeIntoCurrentCell(grid(), text); }
    // Rows of a query on a connection of its own, one text per row.
    QStringList rows(const QString& sql) const {
        // The full qualification is needed, because inside the class the plain name rows finds
        // this member instead of the free function.
        return tovarin::test::rows(*folder, sql, {}, QLatin1Char(' '));
    }
    // Sorted by course and class, so a comparison does not depend on the order in which a save
    // writes the rows. The code goes into the SQL text as given, and callers pass it in its stored
    // upper-case form.
    QStringList assignmentsOf(const QString& kode) const {
        return rows(QStringLiteral("select KodeMK, Kelas from DETAILDOSEN where KodeDsn = '%1' "
                                   "order by KodeMK, Kelas")
                        .arg(kode));
    }
    // The state after opening, after a finished save and after a delete that was answered. The box
    // name is passed as the failure message, so a failing loop step tells which box it was.
    void verifyIdle() const {
        verifyButtonsAtRest();
        for (const char* t : {"Text1", "Text2"}) {
            QVERIFY2(!box(t)->isEnabled(), t);
            QVERIFY2(box(t)->text().isEmpty(), t);
        }
    }
    // Leaves the screen in edit mode with the lecturer loaded and the focus on the name. The code
    // has to be that of a stored lecturer. The focus is polled rather than checked once, since it
    // may arrive only after further events have been processed.
    void startEdit(const QString& kode) {
        click("Command2");
        QTRY_VERIFY(box("Text1")->hasFocus());
        enter("Text1", kode);
        QTRY_VERIFY(box("Text2")->hasFocus());
    }

private slots:
    // Switched on once for the whole run; init only empties the list between tests.
    void initTestCase() { MessageBox::setRecording(true); }

    // The rows have to be in the tables before the screen is created, because the tests expect it
    // to show them as soon as it is open.
    void init() {
        folder = std::make_unique<TestFolder>();
        const QList<QVariantList> courses{{"1101", "ALGORITMA", 3},
                                          {"1102", "BASIS DATA", 3},
                                          {"1103", "STATISTIKA", 2},
                                          {"1104", "BAHASA INGGRIS", 2}};
        // The list binds to the three placeholders in order: code, name and SKS.
        for (const QVariantList& c : courses)
            folder->exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values (?, ?, ?, '1')",
                         c);
        // These students supply the classes MI1A and MI1B. No row here has the class TK1A, which
        // is why gridRefusesWhatIsNotRegistered can use it as an unknown one.
        folder->exec("insert into Mahasiswa (NIM, NamaMhs, Kelas) values "
                     "('2501001', 'ANDI', 'MI1A'), ('2501002', 'BUDI', 'MI1A'), "
                     "('2501003', 'CITRA', 'MI1B')");
        folder->exec("insert into Dosen (KodeDsn, NamaDsn) values ('D01', 'BAMBANG'), "
                     "('D02', 'SRI')");
        // D01 has course 1101 in two classes, and D02 has 1101 in MI1A as well. Deleting by course
        // can so be seen to take both classes, and deleting for D01 to spare an equal row of D02.
        folder->exec("insert into DETAILDOSEN (KodeDsn, KodeMK, Kelas) values "
                     "('D01', '1101', 'MI1A'), ('D01', '1101', 'MI1B'), ('D01', '1102', 'MI1A'), "
                     "('D02', '1101', 'MI1A')");
        // The message list is shared by all tests of the run, and many of them compare it as a
        // whole, so a leftover message would make the next test fail.
        MessageBox::clearMessages();
        showWindow(new Dosen);
    }

    void cleanup() { closeWindow(); }

    void opensWithTenNumberedLines() {
        QCOMPARE(window->windowTitle(), QString("Data Dosen"));
        verifyIdle();
        QCOMPARE(grid()->model()->rowCount(), 10);
        for (int row = 0; row < 10; ++row)
            QCOMPARE(line(row), QString::number(row + 1) + "    ");
        QStringList captions;
        for (int c = 0; c < 5; ++c)
            captions << grid()->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, QStringList({"Nomor", "Kode", "Nama", "SKS", "Kelas"}));
        // Number, name and SKS cannot be typed over; that leaves code and class as the columns a
        // clerk fills in.
        for (int c : {0, 2, 3})
            QVERIFY(!(grid()->model()->flags(grid()->model()->index(0, c)) & Qt::ItemIsEditable));
        // The blank lines exist in the table TRDosen too, one row for each grid line.
        QCOMPARE(rows("select count(*) from TRDosen"), QStringList({"10"}));
        // The reference lists, as their tables hold them.
        auto* lecturers = window->findChild<DataGrid*>("DataGrid2");
        QCOMPARE(lecturers->model()->rowCount(), 2);
        // Both indexes count from zero: the second lecturer, second column.
        QCOMPARE(lecturers->model()->index(1, 1).data().toString(), QString("SRI"));
        QCOMPARE(window->findChild<DataGrid*>("DataGrid3")->model()->rowCount(), 4);
    }

    void registeredCodeIsRefusedInInputMode() {
        click("Command1");
        QTRY_VERIFY(box("Text1")->hasFocus());
        QVERIFY(!box("Text2")->isEnabled());
        // What Text2 shows each time it changes, with the messages shown so far.
        QStringList seen;
        // Each entry is the text, a slash and the number of messages so far. "BAMBANG/0" followed
        // by "/1" proves the order: the name of the owner appears before the message, and is
        // cleared only after it.
        connect(box("Text2"), &QLineEdit::textChanged, this, [&](const QString& text) {
            seen << QStringLiteral("%1/%2").arg(text).arg(MessageBox::messages().size());
        });
        // The box is emptied and keeps the focus after the refusal, so the clerk can type another
        // code at once.
        enter("Text1", "d01");
        QCOMPARE(messages(), QStringList({"Kode Dosen Sudah Terdaftar"}));
        QCOMPARE(seen, QStringList({"BAMBANG/0", "/1"}));
        QCOMPARE(box("Text1")->text(), QString());
        QTRY_VERIFY(box("Text1")->hasFocus());
        QVERIFY(!box("Text2")->isEnabled());
    }

    // The second click asks for a save while no code has been entered. The screen has to refuse
    // it, stay in edit mode and leave the stored names alone.
    void editSavedBeforeALecturerIsFound() {
        click("Command2");
        click("Command2");
        QCOMPARE(messages(), QStringList({"Data Belum Lengkap...!"}));
        QCOMPARE(button("Command2")->text(), QString("&Simpan"));
        QCOMPARE(rows("select NamaDsn from Dosen where KodeDsn = 'D01'"), QStringList({"BAMBANG"}));
    }

    void deleteTakesTheAssignments_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteTakesTheAssignments() {
        QFETCH(bool, yes);
        // Read in rowid order with all columns, so the "no" case would also notice rows that were
        // deleted and written again in another order.
        const QStringList before = rows("select * from DETAILDOSEN order by rowid");
        click("Command3");
        QTRY_VERIFY(box("Text1")->hasFocus());
        // The answer has to be set before Enter is sent, because the question comes up while that
        // key is being handled.
        MessageBox::setNextAnswer(yes ? MessageBox::Answer::Yes : MessageBox::Answer::No);
        enter("Text1", "d01");
        QCOMPARE(messages(), QStringList({"Yakin data akan di hapus"}));
        QCOMPARE(MessageBox::messages()[0].title, QString("Konfirmasi"));
        QCOMPARE(MessageBox::messages()[0].buttons, MessageBox::Buttons::YesNo);
        if (yes) {
            QCOMPARE(rows("select KodeDsn from Dosen"), QStringList({"D02"}));
            // Three of the four seeded assignments belong to D01 and go with it; the remaining row
            // is that of D02.
            QCOMPARE(rows("select KodeDsn, KodeMK, Kelas from DETAILDOSEN"),
                     QStringList({"D02 1101 MI1A"}));
        } else {
            QCOMPARE(rows("select KodeDsn from Dosen order by KodeDsn"),
                     QStringList({"D01", "D02"}));
            QCOMPARE(rows("select * from DETAILDOSEN order by rowid"), before);
        }
        verifyIdle();
    }

    // The lecturer goes with all of its assignments or, on an engine error,
    // not at all.
    void failedDeleteRemovesNothing() {
        // From here on the database refuses to delete assignments, with "ditolak" as its error
        // text. The snapshots below are taken before the click, so they show the state the failed
        // delete has to preserve.
        folder->failOn("DETAILDOSEN", "delete", "ditolak");
        const QStringList lecturers = rows("select * from Dosen order by rowid");
        const QStringList assignments = rows("select * from DETAILDOSEN order by rowid");
        click("Command3");
        MessageBox::setNextAnswer(MessageBox::Answer::Yes);
        enter("Text1", "d01");
        // The first message is the question, the second the error from the database.
        QCOMPARE(messages().size(), 2);
        QVERIFY(messages()[1].contains("ditolak"));
        QCOMPARE(rows("select * from Dosen order by rowid"), lecturers);
        QCOMPARE(rows("select * from DETAILDOSEN order by rowid"), assignments);
    }

    void gridLineIsCompletedFromTheTables() {
        click("Command1");
        enter("Text1", "d03");
        QTRY_VERIFY(box("Text2")->hasFocus());
        // This is the lecturer's name; that a seeded student is called ANDI too plays no part.
        enter("Text2", "andi");
        QTRY_VERIFY(grid()->hasFocus());
        QCOMPARE(grid()->Row(), 0);
        QCOMPARE(grid()->Col(), 1);

        // The code alone fills in name and SKS from MataKuliah, and the current cell jumps from
        // column 1 to column 4, over the two columns that cannot be edited. The expected text ends
        // in a space because the class is still empty.
        typeCell("1102");
        QCOMPARE(line(0), QString("1 1102 BASIS DATA 3 "));
        QCOMPARE(grid()->Col(), 4);
        typeCell("mi1b");
        QVERIFY(messages().isEmpty());
        QCOMPARE(line(0), QString("1 1102 BASIS DATA 3 MI1B"));
        QCOMPARE(rows("select Kode, Kelas from TRDosen where Nomor = 1"),
                 QStringList({"1102 MI1B"}));
        // With the class accepted, the current cell moves on to the code column of the next line,
        // so lines can be typed one after another.
        QCOMPARE(grid()->Row(), 1);
        QCOMPARE(grid()->Col(), 1);
    }

    // The column is where the current cell has to stay after the refusal: 1 for the code, 4 for
    // the class. An empty class means that none is typed.
    void gridRefusesWhatIsNotRegistered_data() {
        QTest::addColumn<QString>("kode");
        QTest::addColumn<QString>("kelas");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("leftOut");
        QTest::newRow("course") << "9999"
                                << ""
                                << "Kode mata kuliah tidak terdaftar" << 1
                                << "No. 1: kode mata kuliah 9999 tidak terdaftar";
        QTest::newRow("class") << "1101"
                               << "TK1A"
                               << "Kelas tidak terdaftar" << 4
                               << "No. 1: kelas TK1A tidak terdaftar (mata kuliah 1101)";
    }
    void gridRefusesWhatIsNotRegistered() {
        QFETCH(QString, kode);
        QFETCH(QString, kelas);
        QFETCH(QString, message);
        QFETCH(int, column);
        click("Command1");
        enter("Text1", "d03");
        enter("Text2", "andi");
        typeCell(kode);
        // After a refused code the current cell is still in the code column, so a class typed now
        // would land there as another code.
        if (!kelas.isEmpty())
            typeCell(kelas);
        QCOMPARE(messages(), QStringList({message}));
        QCOMPARE(grid()->Row(), 0);
        QCOMPARE(grid()->Col(), column);

        // The refused line is not stored with the lecturer; the clerk is told.
        QFETCH(QString, leftOut);
        // The current cell stayed on the refused line, so the test moves to the second line itself
        // and fills it with a valid course and class. The save then has one good and one bad line
        // to tell apart.
        grid()->setCurrentIndex(grid()->model()->index(1, 1));
        typeCell("1103");
        typeCell("MI1B");
        click("Command1");
        QCOMPARE(assignmentsOf("D03"), QStringList({"1103 MI1B"}));
        // The save goes through in spite of the bad line, and the message names that line by its
        // number and reason after a carriage return.
        QCOMPARE(messages().last(), "Baris berikut tidak disimpan:\r" + leftOut);
        verifyIdle();
    }

    void newLecturerIsSavedWithItsLines() {
        click("Command1");
        enter("Text1", "d03");
        enter("Text2", "andi");
        typeCell("1101");
        typeCell("mi1a");
        // No move is needed before this code: the accepted class above has already taken the
        // current cell to the second line.
        typeCell("1103");
        typeCell("MI1B");
        click("Command1");
        QVERIFY(messages().isEmpty());
        QCOMPARE(rows("select NamaDsn from Dosen where KodeDsn = 'D03'"), QStringList({"ANDI"}));
        QCOMPARE(assignmentsOf("D03"), QStringList({"1101 MI1A", "1103 MI1B"}));
        verifyIdle();
        // After the save the grid is back to ten blank numbered lines.
        for (int row = 0; row < 10; ++row)
            QCOMPARE(line(row), QString::number(row + 1) + "    ");
    }

    void editAddsThroughTheEntryBoxes() {
        startEdit("d01");
        QCOMPARE(box("Text2")->text(), QString("BAMBANG"));
        QVERIFY(!box("Text1")->isEnabled());
        // In edit mode the grid holds just the three assignments of D01, without the blank lines
        // of input mode.
        QCOMPARE(grid()->model()->rowCount(), 3);
        QVERIFY(button("CmdTambahData")->isEnabled());
        QVERIFY(button("CmdHapusData")->isEnabled());

        click("CmdTambahData");
        // Adding and removing exclude each other: starting one disables the button of the other.
        QVERIFY(!button("CmdHapusData")->isEnabled());
        QTRY_VERIFY(box("Text3")->hasFocus());
        // The x does not get into the box, which leaves 1104. Enter then looks the course up and
        // fills name and SKS.
        enter("Text3", "11x04");
        QCOMPARE(box("Text3")->text(), QString("1104"));
        QCOMPARE(box("Text4")->text(), QString("BAHASA INGGRIS"));
        QCOMPARE(box("Text5")->text(), QString("2"));
        QTRY_VERIFY(box("Text6")->hasFocus());
        enter("Text6", "mi1a");
        QVERIFY(messages().isEmpty());
        // Enter on the class appends the line as number 4 and empties the four boxes for a further
        // entry.
        QCOMPARE(grid()->model()->rowCount(), 4);
        QCOMPARE(line(3), QString("4 1104 BAHASA INGGRIS 2 MI1A"));
        for (const char* t : {"Text3", "Text4", "Text5", "Text6"})
            QVERIFY2(box(t)->text().isEmpty(), t);
        QTRY_VERIFY(box("Text3")->hasFocus());
        QCOMPARE(assignmentsOf("D01").size(), 3); // not stored before the save

        // The name is set without key events, so it stays exactly as written here.
        box("Text2")->setText("BAMBANG S");
        click("Command2");
        QVERIFY(messages().isEmpty());
        QCOMPARE(rows("select NamaDsn from Dosen where KodeDsn = 'D01'"),
                 QStringList({"BAMBANG S"}));
        // The three old assignments plus the added one, each stored once; a save that wrote the
        // old ones a second time would show up here.
        QCOMPARE(assignmentsOf("D01"),
                 QStringList({"1101 MI1A", "1101 MI1B", "1102 MI1A", "1104 MI1A"}));
        QCOMPARE(assignmentsOf("D02"), QStringList({"1101 MI1A"}));
        verifyIdle();
    }

    void removingACourseRemovesEveryClassOfIt() {
        startEdit("d01");
        click("CmdHapusData");
        QVERIFY(!button("CmdTambahData")->isEnabled());
        QTRY_VERIFY(box("Text3")->hasFocus());
        enter("Text3", "1101");
        QCOMPARE(messages(), QStringList({"yakin akan dihapus"}));
        // No save is clicked before this check: unlike an added line, a removal reaches the table
        // at once. Both classes of 1101 go, and the same course of D02 stays.
        QCOMPARE(assignmentsOf("D01"), QStringList({"1102 MI1A"}));
        QCOMPARE(assignmentsOf("D02"), QStringList({"1101 MI1A"}));
        QCOMPARE(grid()->model()->rowCount(), 1);
        // One of three lines is left, and it is renumbered to 1.
        QCOMPARE(line(0), QString("1 1102 BASIS DATA 3 MI1A"));
        QVERIFY(box("Text3")->text().isEmpty());
    }

    // An engine error in the middle of a save leaves the lecturer and its
    // assignments as they were, and the screen in its mode.
    void failedSaveStoresNothing_data() {
        QTest::addColumn<bool>("edit");
        QTest::newRow("input") << false;
        QTest::newRow("edit") << true;
    }
    void failedSaveStoresNothing() {
        QFETCH(bool, edit);
        // The condition limits the refusal to course 1103. The row for 1101 is accepted, so in
        // input mode a save that was not undone as a whole could leave the new lecturer or the
        // first assignment behind.
        folder->failOn("DETAILDOSEN", "insert", "ditolak", "new.KodeMK = '1103'");
        const QStringList lecturers = rows("select * from Dosen order by rowid");
        const QStringList assignments = rows("select * from DETAILDOSEN order by rowid");
        const char* save = edit ? "Command2" : "Command1";
        if (edit) {
            startEdit("d01");
            // The new name has to be undone together with the refused assignment, which the
            // comparison of the Dosen rows checks.
            box("Text2")->setText("LAIN");
            click("CmdTambahData");
            enter("Text3", "1103");
            enter("Text6", "MI1A");
        } else {
            // This click starts input mode; the click on the same button after the branches is the
            // save.
            click(save);
            enter("Text1", "d03");
            enter("Text2", "andi");
            typeCell("1101");
            typeCell("MI1A");
            typeCell("1103");
            typeCell("MI1B");
        }
        click(save);
        QCOMPARE(messages().size(), 1);
        QVERIFY(messages()[0].contains("ditolak"));
        QCOMPARE(rows("select * from Dosen order by rowid"), lecturers);
        QCOMPARE(rows("select * from DETAILDOSEN order by rowid"), assignments);
        // The caption still offers the save, so the clerk can correct the entry and try again.
        QCOMPARE(button(save)->text(), QString("&Simpan"));
    }
};

// The macro supplies main and the application object. The moc file is included after it because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestDosen)
#include "test_dosen.moc"
