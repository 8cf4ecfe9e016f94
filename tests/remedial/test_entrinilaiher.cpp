/*
 * Drives the remedial mark entry window through its widgets, by key presses and clicks, and then
 * reads the database to see what a save really stored. A case types a course code and Enter, fills
 * grid rows with a NIM and a mark, and presses a button; the marks land in NilaiHer and the totals
 * in Nilai. The expected totals all follow from 70% of the remedial mark plus 30% of the total
 * stored before. Look-up has to come first, since a save only takes marks for the course that was
 * looked up. The test folder and the window are shared by the helpers and set up afresh for each
 * case.
 */
#include "Fixture.h"
#include "remedial/EntriNilaiHer.h"
#include "support/Rows.h"
#include "support/WindowTest.h"
#include "support/Windows.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/MessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace remedialtest;
using namespace tovarin::test;
using tovarin::test::TestFolder;
using tovarin::ui::DataGrid;
using tovarin::ui::MessageBox;

// Qt Test calls init and cleanup around each test function and around each row of its _data
// function, so no case sees the marks or totals left by another. Within one case the state does
// carry over, which the tests that save twice depend on.
class TestEntriNilaiHer : public tovarin::test::WindowTest {
    Q_OBJECT

    QLineEdit* codeBox() const { return window->findChild<QLineEdit*>("TxtKodeMK"); }
    // The keys are added to what the box already holds, so a caller clears or selects the old code
    // first, unless a save has just emptied the box. The look-up starts at Enter; typing alone
    // does not change the course shown.
    void enterCode(const QString& code) {
        QTest::keyClicks(codeBox(), code);
        QTest::keyClick(codeBox(), Qt::Key_Return);
    }
    // A NIM and, when given, its mark, in one grid row.
    void enterRow(int row, const QString& nim, const QString& mark) {
        // A QCOMPARE that fails in this helper returns from the helper only; the calling test runs
        // on, though it is already marked as failed.
        typeCell(grid(), row, 1, nim);
        // An accepted NIM sends the cursor past the name in column 2 to the mark in column 3. A
        // refused NIM leaves it in column 1, so a test of an unknown NIM has to call typeCell
        // itself.
        QCOMPARE(grid()->Col(), 3);
        // With no mark the row keeps its NIM alone, which is how a test makes a row that a save
        // must skip.
        if (!mark.isEmpty())
            typeCell(grid(), row, 3, mark);
    }
    // A column name cannot be a bound parameter, so it is put into the query text; the NIM and the
    // course code are bound.
    QVariant stored(const char* column, const QString& nim, const QString& code = "1101") const {
        return scalar(*folder,
                      QString("select %1 from Nilai where NIM = ? and KodeMK = ?").arg(column),
                      {nim, code});
    }
    // Counts the stored marks of every course and student, so 0 proves that nothing was written
    // anywhere, not just for the course in use.
    int marks() const { return scalar(*folder, "select count(*) from NilaiHer").toInt(); }

private slots:
    // The tests read the window's answers back from the recorded messages.
    void initTestCase() { MessageBox::setRecording(true); }

    void init() {
        folder = std::make_unique<TestFolder>();
        addStudent(*folder, "2501001", "ANDI SAPUTRA");
        addStudent(*folder, "2501002", "BUDI WIJAYA");
        addStudent(*folder, "2501003", "CITRA DEWI");
        addCourse(*folder, "1101", "PENGANTAR TEKNOLOGI INFORMASI");
        addCourse(*folder, "1102", "STATISTIKA");
        addCourse(*folder, "1103", "BAHASA INDONESIA");
        // The totals lie on both sides of the limit of 60. In 1101 the totals 50 and 45 fail and
        // 75 does not; in 1102 the 45 fails; in 1103 the total is exactly 60, which does not count
        // as failing.
        addGrade(*folder, "2501001", "1101", 50);
        addGrade(*folder, "2501002", "1101", 45);
        addGrade(*folder, "2501003", "1101", 75);
        addGrade(*folder, "2501001", "1102", 45);
        addGrade(*folder, "2501001", "1103", 60);
        // The recorded messages outlive a test, so they are emptied here; otherwise a check for no
        // message at all would see those of an earlier case.
        MessageBox::clearMessages();
        showWindow(new EntriNilaiHer, "TxtKodeMK");
    }

    void cleanup() { closeWindow(); }

    void courseLookUp_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("failing students") << "1101" << QString() << " PENGANTAR TEKNOLOGI INFORMASI"
                                          << QStringList{"2501001", "2501002"};
        // The course exists, so its name is shown, but its one total of 60 is not below the limit
        // and the list stays empty.
        QTest::newRow("no total below 60") << "1103"
                                           << "Data tidak ditemukan"
                                           << " BAHASA INDONESIA" << QStringList{};
        // The name and the student expected here belong to 1102, looked up just before: an unknown
        // code leaves the previous course on display.
        QTest::newRow("unknown course") << "1109"
                                        << "Kode Mata Kuliah tidak terdaftar"
                                        << " STATISTIKA" << QStringList{"2501001"};
    }
    void courseLookUp() {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, name);
        QFETCH(QStringList, listed);
        // The letter is dropped and the digits are kept, so "1a1" leaves "11".
        QTest::keyClicks(codeBox(), "1a1");
        QCOMPARE(codeBox()->text(), QString("11"));
        codeBox()->clear();
        // A course shown before: an unknown code keeps it, another replaces it.
        enterCode("1102");
        // Enter leaves the code in the box; without this the next code would be typed behind it.
        codeBox()->clear();
        MessageBox::clearMessages();
        // The box takes four characters, so the added 9 must not arrive: "11019" stays "1101", and
        // that is the code looked up.
        enterCode(code + "9");
        QCOMPARE(codeBox()->text(), code);
        QCOMPARE(lastMessage(), message);
        QCOMPARE(label("LblNamaMk"), name);
        QStringList nims;
        for (int i = 0; i < list()->count(); ++i)
            nims << list()->item(i)->text();
        // Sorted so that the check does not depend on the order in which the window lists the
        // students.
        nims.sort();
        QCOMPARE(nims, listed);
        // An empty message stands for a successful look-up, which moves on to the NIM column of
        // the grid. After either message the focus returns to the code box for another try.
        if (message.isEmpty()) {
            QTRY_VERIFY(grid()->hasFocus());
            QCOMPARE(grid()->Col(), 1);
        } else {
            QTRY_VERIFY(codeBox()->hasFocus());
        }
    }

    // The stored total is weighted again at every save; the grade follows the
    // remedial bands while the row still fails.
    void savingTwiceWeightsTheTotalAgain() {
        // Both passes enter the same mark of 80. The first gives 0.7 x 80 + 0.3 x 50 = 71; the
        // second starts from that 71 and gives 56 + 21.3 = 77.3.
        for (const double expected : {71.0, 77.3}) {
            enterCode("1101");
            enterRow(0, "2501001", "80");
            QCOMPARE(cellText(grid(), 0, 2), QString("ANDI SAPUTRA"));
            QCOMPARE(label("LblJumlah"), QString("1"));
            // After the mark in row 0 the cursor goes to the NIM column of the next row, ready for
            // another student.
            QCOMPARE(grid()->Row(), 1);
            QCOMPARE(grid()->Col(), 1);
            click("CmdSimpan");
            QCOMPARE(stored("Total", "2501001").toDouble(), expected);
            QCOMPARE(stored("Grade", "2501001").toString(), QString("C"));
            QCOMPARE(stored("Ket", "2501001").toString(), QString("CUKUP"));
            // Still 1 after the second pass: saving the same student and course again does not add
            // a second mark.
            QCOMPARE(marks(), 1);
            // Another course's failing row is regraded too.
            QCOMPARE(stored("Grade", "2501001", "1102").toString(), QString("D"));
            QCOMPARE(stored("Ket", "2501001", "1102").toString(), QString("GAGAL"));

            // A finished save empties the whole window, which is why the second pass can type its
            // code without clearing the box.
            QVERIFY(codeBox()->text().isEmpty());
            QVERIFY(label("LblNamaMk").isEmpty());
            QVERIFY(label("LblJumlah").isEmpty());
            QCOMPARE(list()->count(), 0);
            QCOMPARE(cellText(grid(), 0, 1), QString());
            // The emptied grid still has its 15 numbered rows; row index 14 shows number 15.
            QCOMPARE(cellText(grid(), 14, 0), QString("15"));
            QTRY_VERIFY(codeBox()->hasFocus());
        }
        // The mark is kept as typed; only the total in Nilai is weighted.
        QCOMPARE(scalar(*folder, "select Nilai from NilaiHer where KodeMK = '1101' and NIM = "
                                 "'2501001'")
                     .toInt(),
                 80);
        // Nothing has cleared the messages since init, so this covers both saves: a successful
        // save is silent.
        QCOMPARE(MessageBox::messages().size(), 0);
    }

    // A mark above 100 is answered and stays in its cell to be corrected,
    // but whatever the operator does next, no mark above 100 is stored and
    // no total is computed from one.
    void aMarkAbove100IsNeverStored_data() {
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("expected"); // 2501002's remedial mark, if any
        // An empty expected value means that 2501002 has no row in NilaiHer, since a query without
        // a result reads as an empty string.
        QTest::newRow("Simpan at once") << "simpan" << QString();
        QTest::newRow("arrow up") << "up" << QString();
        QTest::newRow("mouse on another row") << "mouse" << QString();
        QTest::newRow("corrected") << "retype"
                                   << "90";
    }
    void aMarkAbove100IsNeverStored() {
        QFETCH(QString, then);
        QFETCH(QString, expected);
        enterCode("1101");
        enterRow(0, "2501001", "80");
        enterRow(1, "2501002", "150");
        // The refusal does not move the cursor on or wipe the cell: 150 stays in row 1 for the
        // operator to correct.
        QCOMPARE(lastMessage(), QString("Nilai maksimal adalah 100"));
        QCOMPARE(cellText(grid(), 1, 3), QString("150"));
        QCOMPARE(grid()->Row(), 1);
        DataGrid* g = grid();
        if (then == "up") {
            QTest::keyClick(g, Qt::Key_Up);
        } else if (then == "mouse") {
            // Any other row would do; index 5 is an empty one. An item view takes its mouse events
            // on the viewport, so the click goes there and not to the grid itself.
            const QRect r = g->visualRect(g->model()->index(5, 1));
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        } else if (then == "retype") {
            typeCell(g, 1, 3, "90");
        }
        // Leaving the cell by key or mouse gives up the refused mark. The other two cases stay out
        // of this check: one goes straight to the button with 150 in the cell, the other now holds
        // 90.
        if (then != "simpan" && then != "retype")
            QTRY_COMPARE(cellText(grid(), 1, 3), QString()); // back to what it held
        click("CmdSimpan");
        QVERIFY(scalar(*folder, "select count(*) from NilaiHer where Nilai > 100").toInt() == 0);
        // A total computed from 150 would show up here: 0.7 x 150 + 0.3 x 45 = 118.5.
        QVERIFY(scalar(*folder, "select count(*) from Nilai where Total > 100").toInt() == 0);
        QCOMPARE(scalar(*folder, "select Nilai from NilaiHer where NIM = '2501002'").toString(),
                 expected);
        // Without an accepted mark the total stays at 45; corrected to 90 it becomes 63 + 13.5 =
        // 76.5.
        QCOMPARE(stored("Total", "2501002").toDouble(), expected.isEmpty() ? 45.0 : 76.5);
        // The sound row is stored in each of the cases, 56 + 15 = 71, so one refused mark does not
        // hold back the others.
        QCOMPARE(stored("Total", "2501001").toDouble(), 71.0);
    }

    // The window is modal: coming back to it from another program leaves the
    // course and the marks typed into the grid.
    void comingBackFromAnotherProgramKeepsTheMarks() {
        enterCode("1101");
        enterRow(0, "2501001", "80");
        activateFromAnotherWindow(window);
        QCOMPARE(codeBox()->text(), QString("1101"));
        QCOMPARE(cellText(grid(), 0, 3), QString("80"));
        click("CmdSimpan");
        QCOMPARE(marks(), 1);
    }

    // A student who did not fail, or is not in the list, is still given the mark.
    void rowWithoutMarkIsSkipped() {
        enterCode("1101");
        // 2501003 passed with 75 and is not in the list of failing students, yet the mark counts:
        // 63 + 22.5 = 85.5.
        enterRow(0, "2501003", "90");
        enterRow(1, "2501002", QString());
        click("CmdSimpan");
        QCOMPARE(stored("Total", "2501003").toDouble(), 85.5);
        QCOMPARE(stored("Total", "2501002").toDouble(), 45.0);
        QCOMPARE(scalar(*folder, "select count(*) from NilaiHer where NIM = '2501002'").toInt(), 0);
        QCOMPARE(marks(), 1);
    }

    // A NIM that is no student stays in its row; saved, it gets no mark
    // and is named, and the other rows are stored.
    void unknownNimStaysInItsRow() {
        enterCode("1101");
        // Typed without enterRow, which expects the cursor to move on to the mark column.
        typeCell(grid(), 0, 1, "2509999");
        QCOMPARE(lastMessage(), QString("NIM Tidak Terdaftar"));
        QCOMPARE(grid()->Col(), 1);
        QCOMPARE(cellText(grid(), 0, 1), QString("2509999"));
        QVERIFY(cellText(grid(), 0, 2).isEmpty());
        // The row gets a mark as well, so that it is turned down for its NIM and not skipped as a
        // row without a mark.
        typeCell(grid(), 0, 3, "80");
        enterRow(1, "2501002", "70");
        // The count goes by filled rows, so the row with the unknown NIM is included.
        QCOMPARE(label("LblJumlah"), QString("2"));
        click("CmdSimpan");
        // Grid row 0 is named by the number the operator sees, No. 1, and a carriage return parts
        // the lines.
        QCOMPARE(lastMessage(),
                 QString("Baris berikut tidak disimpan:\rNo. 1: NIM 2509999 tidak terdaftar"));
        QCOMPARE(scalar(*folder, "select group_concat(NIM) from NilaiHer").toString(),
                 QString("2501002"));
        // 0.7 x 70 + 0.3 x 45 = 49 + 13.5 = 62.5.
        QCOMPARE(stored("Total", "2501002").toDouble(), 62.5);
    }

    // The count starts at the first row: a row 2 alone leaves it empty.
    void saveNeedsCodeAndLeadingRows() {
        enterCode("1101");
        enterRow(1, "2501001", "80");
        QVERIFY(label("LblJumlah").isEmpty());
        click("CmdSimpan");
        QCOMPARE(lastMessage(), QString("Data Belum Lengkap"));
        QTRY_VERIFY(codeBox()->hasFocus());
        QCOMPARE(marks(), 0);
        QCOMPARE(stored("Total", "2501001").toDouble(), 50.0);

        // Filling the first row joins it to the second, entered earlier, and the count goes from
        // empty to 2.
        enterRow(0, "2501002", "70");
        QCOMPARE(label("LblJumlah"), QString("2"));
        // The rows are now complete, so the missing code alone is what stops this save.
        codeBox()->clear();
        click("CmdSimpan");
        QCOMPARE(lastMessage(), QString("Data Belum Lengkap"));
        QCOMPARE(marks(), 0);
    }

    // The marks go to the course the window shows: a code typed over after
    // its look-up (another course, none) stores nothing and keeps the rows;
    // looked up with Enter, the code takes them.
    void onlyTheCourseShownTakesTheMarks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("total"); // 2501001's total in the typed course afterwards
        // 2501001 has 45 in 1102, hence 56 + 13.5 = 69.5.
        QTest::newRow("another course") << "1102" << 69.5;
        // A negative total marks the case in which nothing may be stored even after Enter, as the
        // code belongs to no course.
        QTest::newRow("no course") << "1109" << -1.0;
    }
    void onlyTheCourseShownTakesTheMarks() {
        QFETCH(QString, typed);
        QFETCH(double, total);
        enterCode("1101");
        enterRow(0, "2501001", "80");
        codeBox()->setFocus();
        // Selecting the text lets the new code replace the old one without Enter, so the box says
        // one course while the window still shows 1101.
        QTest::keyClick(codeBox(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(codeBox(), typed);
        QCOMPARE(codeBox()->text(), typed);
        click("CmdSimpan");
        QCOMPARE(lastMessage(), QString("Kode Mata Kuliah %1 belum dicari: tekan Enter di kotak "
                                        "Kode Mata Kuliah, lalu simpan lagi.")
                                    .arg(typed));
        QTRY_VERIFY(codeBox()->hasFocus());
        QCOMPARE(marks(), 0);
        QCOMPARE(stored("Total", "2501001").toDouble(), 50.0);
        QCOMPARE(cellText(grid(), 0, 1), QString("2501001"));
        QCOMPARE(cellText(grid(), 0, 3), QString("80"));

        // The look-up keeps the rows already typed, so the second click can store them without any
        // retyping.
        QTest::keyClick(codeBox(), Qt::Key_Return);
        click("CmdSimpan");
        if (total < 0) {
            QCOMPARE(marks(), 0);
            return;
        }
        QCOMPARE(scalar(*folder, "select KodeMK from NilaiHer").toString(), typed);
        QCOMPARE(stored("Total", "2501001", typed).toDouble(), total);
        // The course looked up first keeps its 50, although the marks were typed while it was
        // shown.
        QCOMPARE(stored("Total", "2501001").toDouble(), 50.0);
    }

    // A save the engine refuses stores nothing and keeps the rows for another try.
    void refusedSaveKeepsTheRows() {
        enterCode("1101");
        enterRow(0, "2501001", "80");
        // The engine now refuses any update of Grade in Nilai. That no mark and no new total
        // remain afterwards shows that the save is undone as a whole.
        folder->failOn("Nilai", "update of Grade", "ditolak");
        MessageBox::clearMessages();
        click("CmdSimpan");
        QCOMPARE(MessageBox::messages().size(), 1);
        QVERIFY(lastMessage().contains("ditolak"));
        QCOMPARE(marks(), 0);
        QCOMPARE(stored("Total", "2501001").toDouble(), 50.0);
        QCOMPARE(cellText(grid(), 0, 1), QString("2501001"));
        QCOMPARE(cellText(grid(), 0, 3), QString("80"));
        QCOMPARE(codeBox()->text(), QString("1101"));

        folder->stopFailing();
        click("CmdSimpan");
        // 71 means the total was weighted once, from 50. Had the refused save left its total
        // behind, this one would give 77.3.
        QCOMPARE(stored("Total", "2501001").toDouble(), 71.0);
    }

    // The keyboard alone: Alt+S stores the marks from the grid, Alt+B empties
    // it, Escape closes the window from the course code.
    void theKeyboardAlone_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("fromBox"); // else from the grid
        QTest::addColumn<int>("marksStored");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier) << false << 1 << false;
        QTest::newRow("Alt+B") << int(Qt::Key_B) << int(Qt::AltModifier) << false << 0 << false;
        QTest::newRow("Alt+T") << int(Qt::Key_T) << int(Qt::AltModifier) << true << 0 << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << true << 0 << true;
    }
    void theKeyboardAlone() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, fromBox);
        QFETCH(int, marksStored);
        QFETCH(bool, closed);
        enterCode("1101");
        enterRow(0, "2501001", "80");
        // The two widget classes have no common pointer type for the conditional operator, so one
        // side is cast to QWidget.
        QWidget* target = fromBox ? static_cast<QWidget*>(codeBox()) : grid();
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(window->isVisible(), !closed);
        // A window closed with a mark typed in drops it without storing it.
        QTRY_COMPARE(marks(), marksStored);
        if (!closed)
            QTRY_COMPARE(cellText(grid(), 0, 1), QString());
    }

    // Cancelling clears less than a save does: the code and the list of failing students stay,
    // while the name, the count and the rows go.
    void batalKeepsTheCourse() {
        enterCode("1101");
        enterRow(0, "2501001", "80");
        click("CmdBatal");
        QCOMPARE(codeBox()->text(), QString("1101"));
        QCOMPARE(list()->count(), 2);
        QVERIFY(label("LblNamaMk").isEmpty());
        QVERIFY(label("LblJumlah").isEmpty());
        QCOMPARE(cellText(grid(), 0, 1), QString());
        // The grid's working table is put back to 15 blank rows, not left empty.
        QCOMPARE(scalar(*folder, "select count(*) from TRNilaiHer").toInt(), 15);
        QTRY_VERIFY(codeBox()->hasFocus());
        QCOMPARE(marks(), 0);
    }

    // A working table that cannot be emptied after a save (the database
    // gone at that moment) is emptied before the next course: the saved
    // marks are never stored for another course. The clerk is told that the
    // marks are stored, never that nothing was.
    void savedMarksLeftInTheTableGoBeforeTheNextCourse_data() {
        QTest::addColumn<bool>("linkLost");
        QTest::newRow("emptying refused") << false;
        QTest::newRow("link lost while emptying") << true;
    }
    void savedMarksLeftInTheTableGoBeforeTheNextCourse() {
        QFETCH(bool, linkLost);
        if (linkLost && !TestFolder::onServer())
            QSKIP("a link that can be lost is the server's");
        enterCode("1101");
        enterRow(0, "2501001", "80");
        // Both ways make the delete on the working table fail, which comes after the marks are
        // stored: the count of 1 below depends on that order.
        if (linkLost)
            cutLinkOn(*folder, "TRNilaiHer", "delete");
        else
            folder->failOn("TRNilaiHer", "delete", "ditolak");
        click("CmdSimpan");
        QCOMPARE(marks(), 1);
        QVERIFY2(lastMessage().contains("Nilai her telah tersimpan."), qPrintable(lastMessage()));
        QVERIFY2(!lastMessage().contains("tidak ada yang disimpan", Qt::CaseInsensitive),
                 qPrintable(lastMessage()));
        QVERIFY(linkLost || lastMessage().contains("ditolak"));
        QVERIFY(codeBox()->text().isEmpty());
        // The fault is lifted before the next look-up, since that look-up has to do the emptying
        // that failed.
        if (linkLost)
            keepLinkOn(*folder, "TRNilaiHer");
        else
            folder->stopFailing();
        MessageBox::clearMessages();
        enterCode("1102");
        QCOMPARE(MessageBox::messages().size(), 0);
        for (int row = 0; row < 15; ++row)
            QCOMPARE(cellText(grid(), row, 1), QString());
        QCOMPARE(scalar(*folder, "select count(*) from TRNilaiHer where NIM <> ''").toInt(), 0);
        // If the old row were still in the working table, this click would give 2501001's 80 to
        // course 1102.
        click("CmdSimpan");
        QCOMPARE(scalar(*folder, "select count(*) from NilaiHer where KodeMK = '1102'").toInt(), 0);
    }
};

QTEST_MAIN(TestEntriNilaiHer)
#include "test_entrinilaiher.moc"
