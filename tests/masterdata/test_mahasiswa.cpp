/*
 * Tests the student screen on numbering, class placement, saving, renaming, deleting, cancelling,
 * changes made in the grid and statements the database refuses. init makes a fresh folder and
 * fixes the clock but leaves the screen closed, so that a test can store students or set another
 * date before it calls open. The expected student numbers consist of a two-digit year, two digits
 * for the department (01 MI, 02 KA, 03 TK, 04 HT) and a three-digit sequence: 2601001 is MI, 2026,
 * first. Results are compared in the table, in the grid and in the counter labels, since all of
 * these have to agree.
 */
#include "data/Connection.h"
#include "data/Recordset.h"
#include "masterdata/Mahasiswa.h"
#include "masterdata/MahasiswaNumbering.h"
#include "support/Rows.h"
#include "support/TestFolder.h"
#include "support/WindowTest.h"
#include "support/Windows.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QtTest>

#include <memory>

using tovarin::test::TestFolder;
using tovarin::ui::MessageBox;

// A department appears in three forms: its code in the combo box, its full name in the table and
// in LBJurusan, and its code again at the start of the class, as in KA1A. The helpers that look up
// widgets need an open window.
class TestMahasiswa : public tovarin::test::WindowTest {
    Q_OBJECT

    QLabel* label(const char* name) const { return window->findChild<QLabel*>(name); }
    QComboBox* jurusan() const { return window->findChild<QComboBox*>("CBJurusan"); }
    int gridRows() const {
        return window->findChild<tovarin::ui::DataGrid*>("DataGrid1")->model()->rowCount();
    }
    // Typed one character at a time into the widget with the focus, letters
    // beyond ASCII included.
    static void type(const QString& text) {
        // The focus widget is asked for again at each character, so text after a carriage return
        // goes to the widget that the Enter moved to. Other characters carry no key code and count
        // by their text alone, which is how a letter such as é gets through.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(),
                                c == '\r' ? Qt::Key_Return : Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Picks a department from the list with the arrow keys.
    void pick(const QString& code) {
        QComboBox* box = jurusan();
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        // The code has to be in the list: for an unknown one findText gives -1, a position the
        // arrow keys do not lead to.
        const int target = box->findText(code);
        // One key press per step, toward the target. From an empty box at index -1, HT at index 3
        // takes four presses of Down, and the departments on the way are selected in passing.
        while (box->currentIndex() != target)
            QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
    // Writes straight to the table without going through the screen, so it also serves as the
    // other PC in numberTakenOnAnotherPc. The class always ends in 1A, however many students there
    // are, and the first of the six semester columns is 1. The department has to be a known full
    // name, because the result of the lookup is used unchecked.
    void addStudent(const QString& nim, const QString& jurusan, const QString& name = "BUDI") {
        folder->exec(
            "insert into Mahasiswa values (?, ?, ?, ?, 1, 0, 0, 0, 0, 0)",
            {nim, name, jurusan, tovarin::data::departmentByFullName(jurusan)->code + "1A"});
    }
    // Every stored row, "NIM|NamaMhs|Jurusan|Kelas|SMT1 ... SMT6", by NIM.
    QStringList stored() const {
        // The order matters to callers that take the first, the second or the last row: numbers of
        // the same year sort by department and then by sequence.
        return tovarin::test::rows(*folder, "select * from Mahasiswa order by NIM");
    }
    void open() {
        auto* w = new Mahasiswa;
        // Closing the window also deletes it, which lets cancelInEveryMode wait for the window
        // pointer to become null.
        w->setAttribute(Qt::WA_DeleteOnClose);
        showWindow(w);
    }
    // BUDI (2601001) and SITI (2601002) stored, the screen open, BUDI renamed
    // BUDI UTOMO in the grid.
    void renameInTheGrid() {
        addStudent("2601001", "MANAJEMEN INFORMATIKA", "BUDI");
        addStudent("2601002", "MANAJEMEN INFORMATIKA", "SITI");
        open();
        auto* grid = window->findChild<tovarin::ui::DataGrid*>("DataGrid1");
        int row = 0;
        // The row is searched by number, so the test does not depend on the order of the grid. The
        // loop ends only at that number, so the student has to be stored before the screen opens.
        while (grid->model()->index(row, 0).data().toString() != "2601001")
            ++row;
        tovarin::test::editCell(grid, row, 1, "BUDI UTOMO");
    }
    // The messages are checked first, so a rename that failed reports its error text. BUDI has the
    // lower of the two MI numbers and therefore comes first in the stored rows.
    void verifyRenamedInTheGrid() {
        QVERIFY2(MessageBox::messages().isEmpty(), qPrintable(lastMessage()));
        QVERIFY2(stored().first().startsWith("2601001|BUDI UTOMO|"), qPrintable(stored().first()));
    }
    // A student stored, a trigger that refuses `event` on Mahasiswa, the
    // screen open.
    void refuseAndOpen(const QString& event) {
        // The order is essential: the student and the snapshot come before the refusal, because a
        // refused insert would hit addStudent itself.
        addStudent("2601001", "MANAJEMEN INFORMATIKA");
        storedBefore = stored();
        folder->failOn("Mahasiswa", event, "ditolak");
        open();
    }
    // The mode button clicked and the stored student's NIM entered.
    void findTheStudentFor(const char* command) {
        // The number has to be the one refuseAndOpen stored. With Command2 the Enter loads the
        // student for renaming; with Command3 it goes straight on to the delete.
        click(button(command));
        QTRY_VERIFY(box("TNIM")->hasFocus());
        type("2601001\r");
    }
    // Table, grid and department counter are checked one by one, since a counter raised or a row
    // added before the error would leave them out of step.
    void verifyTableAsBefore() {
        QVERIFY2(lastMessage().contains("ditolak"), qPrintable(lastMessage()));
        QCOMPARE(stored(), storedBefore);
        QCOMPARE(gridRows(), 1);
        QCOMPARE(label("LBMI")->text(), QString("1"));
    }
    // Filled by refuseAndOpen and read by verifyTableAsBefore; tests that use neither leave it
    // alone.
    QStringList storedBefore;

    void expectInitial() {
        verifyButtonsAtRest();
        // The casts give the list a single element type, which the compiler cannot work out from
        // line edits and a combo box.
        for (QWidget* w : {static_cast<QWidget*>(box("TNIM")), static_cast<QWidget*>(box("TNama")),
                           static_cast<QWidget*>(jurusan())})
            QVERIFY(!w->isEnabled());
        QCOMPARE(box("TNIM")->text(), QString());
        QCOMPARE(box("TNama")->text(), QString());
        QCOMPARE(jurusan()->currentText(), QString());
        QCOMPARE(label("LBJurusan")->text(), QString());
        QCOMPARE(label("LBKelas")->text(), QString());
    }

private slots:
    void initTestCase() { MessageBox::setRecording(true); }

    void init() {
        folder = std::make_unique<TestFolder>();
        // The fixed date makes new numbers start with 26, whatever day the tests run on.
        tovarin::masterdata::setClock([] { return QDate(2026, 3, 2); });
        MessageBox::clearMessages();
    }

    void cleanup() {
        closeWindow();
        // The clock is shared by the whole process, so the date of one test is taken back before
        // the next one begins.
        tovarin::masterdata::setClock({});
    }

    // Tab and Shift+Tab walk between the department box and the name (the
    // number is made, not typed) in both directions.
    void tabOrderBothWays() {
        open();
        click(button("Command1"));
        QTRY_VERIFY(jurusan()->hasFocus());
        // Picking a department fills in the number, but its box stays disabled and so cannot take
        // the focus when Tab is pressed.
        pick("MI");
        QVERIFY(!box("TNIM")->isEnabled());
        box("TNama")->setFocus();
        QTRY_VERIFY(box("TNama")->hasFocus());
        QTest::keyClick(box("TNama"), Qt::Key_Backtab);
        QTRY_VERIFY(jurusan()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(box("TNama")->hasFocus());
    }

    // The class follows the number of the department's students stored before.
    void placement_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("kelas");
        // The class letter advances after every five students: 4 / 5 = 0 gives A, 5 / 5 = 1 gives
        // B and 10 / 5 = 2 gives C. The counts lie on both sides of each change.
        for (auto [count, kelas] : {std::pair{0, "MI1A"},
                                    {4, "MI1A"},
                                    {5, "MI1B"},
                                    {6, "MI1B"},
                                    {9, "MI1B"},
                                    {10, "MI1C"},
                                    {11, "MI1C"}})
            QTest::addRow("%d stored", count) << count << QString(kelas);
    }
    void placement() {
        QFETCH(int, count);
        QFETCH(QString, kelas);
        // The students are numbered as of 2025, from 2501001 on. With five of them the next number
        // is 2601006: the sequence runs on over the change of year, and the earlier year counts
        // for the class.
        for (int i = 1; i <= count; ++i)
            addStudent(QString("2501%1").arg(i, 3, 10, QChar('0')), "MANAJEMEN INFORMATIKA");
        // A student of another department, who must not raise the MI sequence or the MI count.
        addStudent("2502001", "KOMPUTER AKUNTANSI");
        open();
        QCOMPARE(label("LBMI")->text(), QString::number(count));
        QCOMPARE(label("LBKA")->text(), QString("1"));
        click(button("Command1"));
        QTRY_VERIFY(jurusan()->hasFocus());
        pick("MI");
        QCOMPARE(label("LBJurusan")->text(), QString("MANAJEMEN INFORMATIKA"));
        QCOMPARE(label("LBKelas")->text(), kelas);
        QCOMPARE(box("TNIM")->text(), QString("2601%1").arg(count + 1, 3, 10, QChar('0')));
        QVERIFY(!box("TNIM")->isEnabled());
    }

    void nextNumber_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("nim");
        QTest::addColumn<QString>("kelas");
        // Going from 009 to 010 checks the padding to three digits. The class remains A although
        // the sequence reaches 10, because the class depends on how many students are stored and
        // not on their numbers.
        QTest::newRow("after 009") << "MI" << QStringList{"2601008", "2601009"} << 2026 << "2601010"
                                   << "MI1A";
        QTest::newRow("after 099") << "KA" << QStringList{"2602099"} << 2026 << "2602100"
                                   << "KA1A";
        // 0503017 is followed by 0603018: the year part changes while the sequence goes on.
        QTest::newRow("year change")
            << "TK" << QStringList{"0503016", "0503017"} << 2006 << "0603018"
            << "TK1A";
        QTest::newRow("first of a department") << "HT" << QStringList{} << 2006 << "0604001"
                                               << "HT1A";
    }
    void nextNumber() {
        QFETCH(QString, code);
        QFETCH(QStringList, numbers);
        QFETCH(int, year);
        QFETCH(QString, nim);
        QFETCH(QString, kelas);
        const auto department = tovarin::data::departmentByCode(code);
        for (const QString& n : numbers)
            addStudent(n, department->fullName);
        // An MI student with a high sequence but an early year. For the rows of other departments
        // it must not matter; in the MI row 2601009 still leads to 2601010, so the sequence does
        // not simply follow the highest one stored, which is 050.
        addStudent("0601050", "MANAJEMEN INFORMATIKA");
        // The last day of December still counts for its own year. The year is captured by value
        // because the clock stays set until cleanup, after this function has returned.
        tovarin::masterdata::setClock([year] { return QDate(year, 12, 31); });
        open();
        click(button("Command1"));
        pick(code);
        QCOMPARE(box("TNIM")->text(), nim);
        QCOMPARE(label("LBKelas")->text(), kelas);
    }

    void typedDepartmentCode() {
        open();
        QCOMPARE(jurusan()->count(), 4);
        // The joined texts check the four codes and their order in one comparison: MI, KA, TK, HT.
        QCOMPARE(jurusan()->itemText(0) + jurusan()->itemText(1) + jurusan()->itemText(2) +
                     jurusan()->itemText(3),
                 QString("MIKATKHT"));
        click(button("Command1"));
        QTRY_VERIFY(jurusan()->hasFocus());
        type("ka");
        QCOMPARE(jurusan()->currentText(), QString("KA"));
        // Enter accepts the typed code: the full name and the number appear, and the focus goes to
        // the name.
        type("\r");
        QVERIFY(MessageBox::messages().isEmpty());
        QCOMPARE(label("LBJurusan")->text(), QString("KOMPUTER AKUNTANSI"));
        QCOMPARE(box("TNIM")->text(), QString("2602001"));
        QTRY_VERIFY(box("TNama")->hasFocus());

        jurusan()->setFocus();
        QTRY_VERIFY(jurusan()->hasFocus());
        jurusan()->clearEditText();
        type("xy\r");
        QCOMPARE(lastMessage(), QString("Jurusan tidak terdaftar, harusnya MI, KA, TK atau HT"));
        QTRY_VERIFY(jurusan()->hasFocus());
        // The refused code changes nothing that was accepted before; the label still shows the
        // department KA.
        QCOMPARE(label("LBJurusan")->text(), QString("KOMPUTER AKUNTANSI"));
        QVERIFY(!box("TNIM")->isEnabled());
    }

    void saveBeforeADepartmentIsPicked() {
        open();
        click(button("Command1"));
        // The focus is set directly, past the department box, to reach a save with a name but no
        // department.
        box("TNama")->setFocus();
        QTRY_VERIFY(box("TNama")->hasFocus());
        type("budi");
        click(button("Command1"));
        QCOMPARE(lastMessage(), QString("Data belum lengkap"));
        // The refusal keeps the screen in input mode and the name in its box, so only the missing
        // department has to be added.
        QCOMPARE(button("Command1")->text(), QString("Simpan"));
        QCOMPARE(box("TNama")->text(), QString("BUDI"));
        QVERIFY(stored().isEmpty());
    }

    void insertAndDeleteMoveGridAndCounter() {
        addStudent("2603001", "TEKNIK KOMPUTER");
        open();
        const auto* grid = window->findChild<tovarin::ui::DataGrid*>("DataGrid1");
        QStringList captions;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            captions << grid->model()->headerData(c, Qt::Horizontal).toString();
        // The grid shows class before department, while the table has them the other way round;
        // the rows compared through stored follow the table.
        QCOMPARE(captions, (QStringList{"NIM", "NAMA", "KELAS", "JURUSAN", "SMT1", "SMT2", "SMT3",
                                        "SMT4", "SMT5", "SMT6"}));
        QCOMPARE(label("LBTK")->text(), QString("1"));
        QCOMPARE(gridRows(), 1);

        click(button("Command1"));
        pick("TK");
        box("TNama")->setFocus();
        QTRY_VERIFY(box("TNama")->hasFocus());
        // The accent tests upper-casing beyond ASCII, and the apostrophe tests that a quote in a
        // name reaches the table unharmed. Enter moves the focus to the save button, where a
        // second Enter saves.
        type("andré o'neil\r");
        QTRY_VERIFY(button("Command1")->hasFocus());
        QTest::keyClick(button("Command1"), Qt::Key_Return);
        QVERIFY(MessageBox::messages().isEmpty());
        QCOMPARE(stored().last(), QString("2603002|ANDRÉ O'NEIL|TEKNIK KOMPUTER|TK1A|1|0|0|0|0|0"));
        QCOMPARE(gridRows(), 2);
        QCOMPARE(label("LBTK")->text(), QString("2"));
        expectInitial();
        QTRY_VERIFY(button("Command1")->hasFocus());

        // The same student is refused for deletion first and deleted second, which works only if
        // the "no" left it in the table.
        for (bool yes : {false, true}) {
            click(button("Command3"));
            QVERIFY(!button("Command1")->isEnabled());
            QVERIFY(!button("Command2")->isEnabled());
            QCOMPARE(button("Command4")->text(), QString("&Batal"));
            QTRY_VERIFY(box("TNIM")->hasFocus());
            // Emptied in each round, so the question checked below cannot be the one from the
            // round before.
            MessageBox::clearMessages();
            MessageBox::setNextAnswer(yes ? MessageBox::Answer::Yes : MessageBox::Answer::No);
            type("2603002\r");
            QCOMPARE(lastMessage(), QString("Yakin Data Ini Akan Dihapus...?"));
            QCOMPARE(MessageBox::messages().last().buttons, MessageBox::Buttons::YesNo);
            QCOMPARE(stored().size(), yes ? 1 : 2);
            QCOMPARE(gridRows(), yes ? 1 : 2);
            QCOMPARE(label("LBTK")->text(), yes ? QString("1") : QString("2"));
            expectInitial();
        }
    }

    // The clerk's habit from the other screens: Alt+S on the name, whose
    // save caption has no accelerator here. The name is stored as typed, and
    // each Enter shows where the next one acts, as Tab would.
    void altLetterTypesNothingAndEnterShowsTheFocus() {
        open();
        QTest::keyClick(window, Qt::Key_I, Qt::AltModifier);
        QTRY_VERIFY(jurusan()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), "ka");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(box("TNama")->hasFocus());
        QVERIFY(window->testAttribute(Qt::WA_KeyboardFocusChange));
        QTest::keyClicks(box("TNama"), "budi");
        // In this mode the caption is "Simpan" without an ampersand, so Alt+S belongs to no
        // button. The letter must not end up in the name either.
        QTest::keyClick(box("TNama"), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(box("TNama")->text(), QString("BUDI"));
        // With the attribute taken away, the checks further down pass only if the Enter on the
        // name sets it again.
        window->setAttribute(Qt::WA_KeyboardFocusChange, false); // as after a mouse click
        QTest::keyClick(box("TNama"), Qt::Key_Return);
        QTRY_VERIFY(button("Command1")->hasFocus());
        QStyleOptionButton option;
        // initFrom fills the option from the button's present state, as for painting, and takes
        // the keyboard focus flag from the window attribute. Both flags are needed, since styles
        // may draw the focus frame only when the second is set.
        option.initFrom(button("Command1"));
        QVERIFY(option.state & QStyle::State_HasFocus);
        QVERIFY(option.state & QStyle::State_KeyboardFocusChange);
        QTest::keyClick(button("Command1"), Qt::Key_Return);
        QVERIFY(MessageBox::messages().isEmpty());
        QCOMPARE(stored(), QStringList{"2602001|BUDI|KOMPUTER AKUNTANSI|KA1A|1|0|0|0|0|0"});
    }

    void renameChangesOnlyTheName() {
        addStudent("2601001", "MANAJEMEN INFORMATIKA", "BUDI");
        addStudent("2601002", "MANAJEMEN INFORMATIKA", "SITI");
        const QStringList before = stored();
        open();
        click(button("Command2"));
        QCOMPARE(button("Command2")->text(), QString("Simpan"));
        QVERIFY(!button("Command1")->isEnabled());
        QTRY_VERIFY(box("TNIM")->hasFocus());
        type("2601002\r");
        QCOMPARE(box("TNama")->text(), QString("SITI"));
        QCOMPARE(jurusan()->currentText(), QString("MI"));
        QCOMPARE(label("LBJurusan")->text(), QString("MANAJEMEN INFORMATIKA"));
        QVERIFY(!box("TNIM")->isEnabled());
        QTRY_VERIFY(box("TNama")->hasFocus());

        // An empty name is refused on saving and the screen stays in edit mode, so the test can go
        // on with a proper name.
        box("TNama")->clear();
        click(button("Command2"));
        QCOMPARE(lastMessage(), QString("Data belum lengkap"));
        QCOMPARE(button("Command2")->text(), QString("Simpan"));

        box("TNama")->setFocus();
        QTRY_VERIFY(box("TNama")->hasFocus());
        type("siti nur'aini\r");
        QTRY_VERIFY(button("Command2")->hasFocus());
        QTest::keyClick(button("Command2"), Qt::Key_Return);
        // The expected rows are the old ones with only the name replaced in the second, so a
        // change to number, department, class or semesters would fail the comparison.
        QStringList after = before;
        after[1].replace("SITI", "SITI NUR'AINI");
        QCOMPARE(stored(), after);
        expectInitial();
    }

    void cancelInEveryMode_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("department"); // picked before cancelling, if any
        QTest::newRow("input") << "Command1"
                               << "HT";
        QTest::newRow("edit") << "Command2"
                              << "";
        QTest::newRow("delete") << "Command3"
                                << "";
    }
    void cancelInEveryMode() {
        QFETCH(QString, command);
        QFETCH(QString, department);
        open();
        // The converted name lives until the end of the full statement, long enough for the lookup
        // that uses its pointer.
        click(button(command.toLatin1().constData()));
        QCOMPARE(button("Command4")->text(), QString("&Batal"));
        // setText also works on a disabled box, as the number box is in input mode. It gives the
        // cancel something to clear in all three modes.
        box("TNIM")->setText("2601001");
        if (!department.isEmpty())
            pick(department);
        // The first click cancels and leaves the window open. The button then reads "&Tutup"
        // again, and the second click closes the window.
        click(button("Command4"));
        expectInitial();
        QVERIFY(window->isVisible());
        click(button("Command4"));
        QTRY_VERIFY(!window);
    }

    // A name changed in the grid is stored, whatever the screen does next.
    void gridEditSurvivesAnInsert() {
        renameInTheGrid();
        // A whole insert follows the rename, so a name that was shown in the grid but never
        // written would be lost if the grid were read again.
        click(button("Command1"));
        pick("KA");
        box("TNama")->setText("ANI");
        click(button("Command1"));
        verifyRenamedInTheGrid();
    }
    void gridEditSurvivesACancel() {
        renameInTheGrid();
        click(button("Command2"));
        // Cancelling gives up the mode of the screen, not the change already made in the grid.
        click(button("Command4"));
        verifyRenamedInTheGrid();
    }
    void gridEditSurvivesTheRenameOfAnother() {
        renameInTheGrid();
        click(button("Command2"));
        QTRY_VERIFY(box("TNIM")->hasFocus());
        // The second student is renamed through the boxes while the first was renamed in the grid;
        // both names have to be in the table at the end.
        type("2601002\r");
        box("TNama")->setText("SITI AMINAH");
        click(button("Command2"));
        verifyRenamedInTheGrid();
        QVERIFY(stored()[1].startsWith("2601002|SITI AMINAH|"));
    }

    // A stored student is stored once: when the grid's changed row cannot be
    // stored after the insert, the error is shown and the screen still
    // returns to its initial mode.
    void savedStudentIsNotOfferedForSavingAgain() {
        addStudent("2601001", "MANAJEMEN INFORMATIKA", "BUDI");
        open();
        click(button("Command1"));
        pick("KA");
        auto* grid = window->findChild<tovarin::ui::DataGrid*>("DataGrid1");
        // The appended text makes the row of BUDI the changed one.
        tovarin::test::editCell(grid, 0, 1, " UTOMO", tovarin::test::CellText::Append);
        // Updates are refused only from here on and inserts are not, so the new student is stored
        // and the error comes from the changed grid row alone.
        folder->failOn("Mahasiswa", "update", "ditolak");
        box("TNama")->setText("ANI");
        click(button("Command1"));
        QVERIFY(lastMessage().contains("ditolak"));
        // BUDI and ANI, one row each: the error must not lead to ANI being missing or stored
        // twice.
        QCOMPARE(stored().size(), 2);
        QCOMPARE(stored().last(), QString("2602001|ANI|KOMPUTER AKUNTANSI|KA1A|1|0|0|0|0|0"));
        expectInitial();
        QCOMPARE(label("LBKA")->text(), QString("1"));
    }

    // The three-digit sequence of a department is used up: the department
    // field says so, and the student cannot be saved.
    void usedUpSequence() {
        // The 999 belongs to 2025, yet it uses up the sequence for 2026 as well, because a new
        // year does not start again at 001.
        addStudent("2501999", "MANAJEMEN INFORMATIKA");
        open();
        click(button("Command1"));
        pick("MI");
        QCOMPARE(lastMessage(),
                 QString("Nomor urut mahasiswa jurusan MANAJEMEN INFORMATIKA sudah habis: 001 "
                         "sampai 999 sudah terpakai, untuk semua angkatan"));
        QCOMPARE(box("TNIM")->text(), QString());
        QCOMPARE(label("LBKelas")->text(), QString());
        QVERIFY(!box("TNIM")->isEnabled());
        // A name alone must not be enough: without a number the save is refused and the table
        // keeps its single row.
        box("TNama")->setText("BUDI");
        click(button("Command1"));
        QCOMPARE(lastMessage(), QString("Data belum lengkap"));
        QCOMPARE(stored().size(), 1);

        pick("KA"); // another department numbers as usual
        QCOMPARE(box("TNIM")->text(), QString("2602001"));
        QCOMPARE(label("LBKelas")->text(), QString("KA1A"));
    }

    // Another PC stores students of the department between the pick and the
    // save: this clerk's student gets the next free number, placed by the
    // students stored before it, and the clerk is told; no number is stored twice.
    void numberTakenOnAnotherPc_data() {
        // The saved row is given as number, name, department and class; an empty text means that
        // nothing may be stored.
        QTest::addColumn<QStringList>("takenMeanwhile");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("message");
        QTest::newRow("the number shown")
            << QStringList{"2601002"} << "2601003|BUDI|MANAJEMEN INFORMATIKA|MI1A"
            << "NIM 2601002 sudah dipakai di komputer lain; "
               "mahasiswa BUDI disimpan dengan NIM 2601003, kelas MI1A";
        // One student before the pick and four after it make five, so the sixth opens class B as
        // number 2601006.
        QTest::newRow("into the next class")
            << QStringList{"2601002", "2601003", "2601004", "2601005"}
            << "2601006|BUDI|MANAJEMEN INFORMATIKA|MI1B"
            << "NIM 2601002 sudah dipakai di komputer lain; mahasiswa BUDI disimpan dengan NIM "
               "2601006, kelas MI1B";
        // With 2601999 taken no three-digit sequence is left, so the save is given up instead of
        // moving to a new number.
        QTest::newRow("the last numbers") << QStringList{"2601002", "2601999"} << QString()
                                          << "NIM 2601002 sudah dipakai di komputer lain dan "
                                             "nomor urut mahasiswa jurusan MANAJEMEN INFORMATIKA "
                                             "sudah habis; data tidak disimpan";
    }
    void numberTakenOnAnotherPc() {
        QFETCH(QStringList, takenMeanwhile);
        QFETCH(QString, saved);
        QFETCH(QString, message);
        addStudent("2601001", "MANAJEMEN INFORMATIKA", "ANI");
        open();
        click(button("Command1"));
        pick("MI");
        QCOMPARE(box("TNIM")->text(), QString("2601002"));
        // Stored after the pick, so the screen still shows 2601002 when the save begins. The name
        // LAIN keeps these rows out of the query for BUDI below.
        for (const QString& nim : takenMeanwhile)
            addStudent(nim, "MANAJEMEN INFORMATIKA", "LAIN");
        box("TNama")->setFocus();
        QTRY_VERIFY(box("TNama")->hasFocus());
        type("budi\r");
        QTest::keyClick(button("Command1"), Qt::Key_Return);
        QCOMPARE(lastMessage(), message);
        const QStringList rows = tovarin::test::rows(
            *folder, "select NIM, NamaMhs, Jurusan, Kelas from Mahasiswa where NamaMhs = 'BUDI'");
        QCOMPARE(rows, saved.isEmpty() ? QStringList() : QStringList{saved});
        // The query returns a row only for a number that occurs more than once, so an empty result
        // means there are no duplicates.
        QCOMPARE(tovarin::test::rows(*folder, "select count(*) from Mahasiswa group by NIM "
                                              "having count(*) > 1"),
                 QStringList());
    }

    // The database itself refuses a number stored twice, whoever stores it.
    void numberStoredTwiceIsRefused() {
        addStudent("2601001", "MANAJEMEN INFORMATIKA");
        // Only the number is repeated and the name differs, so it is the number that causes the
        // refusal.
        QVERIFY_THROWS_EXCEPTION(tovarin::data::DbError,
                                 addStudent("2601001", "MANAJEMEN INFORMATIKA", "SITI"));
    }

    // A statement the engine rejects is shown; the table and grid stay as they were.
    void engineErrorLeavesTheTableOnInsert() {
        refuseAndOpen("insert");
        click(button("Command1"));
        pick("MI");
        box("TNama")->setText("SITI");
        click(button("Command1"));
        // The caption shows that input mode is kept, so the entry is still there for another try.
        QCOMPARE(button("Command1")->text(), QString("Simpan"));
        verifyTableAsBefore();
    }
    void engineErrorLeavesTheTableOnUpdate() {
        refuseAndOpen("update");
        findTheStudentFor("Command2");
        // The refused update comes after the student was found, so the new name is in the box but
        // must not reach the table or the grid.
        box("TNama")->setText("SITI");
        click(button("Command2"));
        QCOMPARE(button("Command2")->text(), QString("Simpan"));
        verifyTableAsBefore();
    }
    void engineErrorLeavesTheTableOnDelete() {
        refuseAndOpen("delete");
        // No further click is needed, since Enter on the number already leads to the delete that
        // the database refuses.
        findTheStudentFor("Command3");
        verifyTableAsBefore();
    }
};

// Supplies main with a widget application, which the key and focus tests need. The moc file
// follows because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestMahasiswa)
#include "test_mahasiswa.moc"
