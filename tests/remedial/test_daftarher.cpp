/*
 * Drives the window for remedial exam registration by keystrokes and clicks, and checks both what
 * it shows and what reaches PesertaHer. Before each test, init() stores two students, four courses
 * and their grades in a fresh folder and then opens the window. A typical test looks a student up
 * with enterNim(), types course codes into the grid and presses CmdSimpan. The grid goes with the
 * working table TRDaftarher, which holds 15 rows even when no code is entered. Messages are
 * recorded, so a test reads them back with lastMessage().
 */
#include "Fixture.h"
#include "remedial/DaftarHer.h"
#include "shell/core/Module1.h"
#include "support/Rows.h"
#include "support/WindowTest.h"
#include "support/Windows.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/MessageBox.h"

#include <QApplication>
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

class TestDaftarHer : public tovarin::test::WindowTest {
    Q_OBJECT

    QLineEdit* nimBox() const { return window->findChild<QLineEdit*>("TxtNIM"); }
    // Types at the cursor without clearing the box first, so a test that changes the student calls
    // clear() beforehand. An empty string presses Enter alone on what the box already holds.
    void enterNim(const QString& nim) {
        QTest::keyClicks(nimBox(), nim);
        QTest::keyClick(nimBox(), Qt::Key_Return);
    }
    // Counts one row per registered code, so a student saved with two codes gives 2.
    int registrations(const QString& nim) const {
        return scalar(*folder, "select count(*) from PesertaHer where Nim = ?", {nim}).toInt();
    }
    // Empty means 15 rows that hold nothing but their line number, 1 to 15, in column 0. The
    // working table is counted as well, since its rows have to be there for the next codes.
    void verifyEmptyGrid() {
        QCOMPARE(grid()->model()->rowCount(), 15);
        for (int row = 0; row < 15; ++row) {
            QCOMPARE(cellText(grid(), row, 0), QString::number(row + 1));
            for (int column = 1; column < 4; ++column)
                QVERIFY2(cellText(grid(), row, column).isEmpty(), qPrintable(QString::number(row)));
        }
        QCOMPARE(scalar(*folder, "select count(*) from TRDaftarher").toInt(), 15);
    }

private slots:
    void initTestCase() { MessageBox::setRecording(true); }

    // QtTest runs this before each test and each data row, so no registration carries over from
    // one case to the next.
    void init() {
        folder = std::make_unique<TestFolder>();
        addStudent(*folder, "2501001", "ANDI SAPUTRA");
        // The apostrophe has to come through the look-up unharmed; studentWithoutFailedCourse()
        // compares the label with it.
        addStudent(*folder, "2501002", "MA'RUF HAKIM", "MI1B");
        // The first entry spells out std::pair so that the type of the whole list can be deduced;
        // the others take it over.
        for (const auto& [code, name] : {std::pair{"1101", "PENGANTAR TEKNOLOGI INFORMASI"},
                                         {"1102", "ALGORITMA DAN PEMROGRAMAN I"},
                                         {"1103", "MATEMATIKA DISKRIT"},
                                         {"1104", "BAHASA INDONESIA"}})
            addCourse(*folder, code, name);
        // Of these totals the window lists 52.5 and 38 as failed but not 60. So 2501001 has two
        // failed courses, 1101 and 1103, and 2501002 has none. Nobody has a grade for 1102.
        // Changing a total here changes the list counts expected below.
        addGrade(*folder, "2501001", "1101", 52.5);
        addGrade(*folder, "2501001", "1103", 38);
        addGrade(*folder, "2501001", "1104", 60);
        addGrade(*folder, "2501002", "1101", 60);
        // The record outlives a single test, so it is emptied here; otherwise lastMessage() could
        // return one from the test before.
        MessageBox::clearMessages();
        showWindow(new DaftarHer, "TxtNIM");
    }

    // QtTest calls this after a failed test too, so the window and the folder go in either case.
    void cleanup() { closeWindow(); }

    void opensWithAnEmptyGrid() {
        QCOMPARE(window->windowTitle(), QString("Pendaftaran Ujian Her"));
        QCOMPARE(grid()->model()->headerData(2, Qt::Horizontal).toString(), QString("Nama"));
        verifyEmptyGrid();
        // The two counters start differently: the one for failed courses shows 0, the one for
        // typed codes shows nothing.
        QCOMPARE(label("JmlList"), QString("0"));
        QVERIFY(label("JmlKode").isEmpty());
    }

    void nimMustHaveSevenDigits() {
        // Eight keys are typed, but the two letters are not taken, which leaves the six digits
        // 250100, one short.
        QTest::keyClicks(nimBox(), "25a01x00");
        QCOMPARE(nimBox()->text(), QString("250100"));
        QTest::keyClick(nimBox(), Qt::Key_Return);
        QCOMPARE(lastMessage(), QString("nim harus 7 digit"));
        QVERIFY(label("LblNamaMhs").isEmpty());
        QCOMPARE(list()->count(), 0);
        // Only the 1 still fits: it makes the seventh digit, and the 2 after it is dropped.
        QTest::keyClicks(nimBox(), "12");
        QCOMPARE(nimBox()->text(), QString("2501001"));
        // Nothing more is typed; this only presses Enter on the complete 2501001.
        enterNim("");
        QCOMPARE(label("LblNamaMhs"), QString(" ANDI SAPUTRA"));
        QCOMPARE(label("LblKelas"), QString(" MI1A"));
        QCOMPARE(label("LblJurusan"), QString(" MANAJEMEN INFORMATIKA"));
        QStringList codes;
        for (int i = 0; i < list()->count(); ++i)
            codes << list()->item(i)->text();
        // Sorted first, so the order of the list is not part of what is checked.
        codes.sort();
        QCOMPARE(codes, QStringList({"1101", "1103"}));
        // After a look-up that finds failed courses the focus goes to the grid, to the code
        // column. The focus may move a little later, hence the waiting form of the check.
        QTRY_VERIFY(grid()->hasFocus());
        QCOMPARE(grid()->Col(), 1);

        // A short NIM once a student is shown leaves the student, the list
        // and the codes typed so far as they were.
        typeCell(grid(), 0, 1, "1101");
        nimBox()->clear();
        enterNim("250100");
        QCOMPARE(lastMessage(), QString("nim harus 7 digit"));
        QCOMPARE(label("LblNamaMhs"), QString(" ANDI SAPUTRA"));
        QCOMPARE(list()->count(), 2);
        QCOMPARE(cellText(grid(), 0, 1), QString("1101"));
        QCOMPARE(label("JmlKode"), QString("1"));
    }

    // The first look-up fills the labels and the list, so the failed one has something it could
    // wrongly wipe.
    void unknownNimKeepsTheLabels() {
        enterNim("2501001");
        nimBox()->clear();
        enterNim("2509999");
        QCOMPARE(lastMessage(), QString("Nim tidak terdaftar"));
        QCOMPARE(label("LblNamaMhs"), QString(" ANDI SAPUTRA"));
        QCOMPARE(list()->count(), 2);
        QTRY_VERIFY(nimBox()->hasFocus());
    }

    // The list is for reference only: a student who failed nothing is told so
    // and can still be registered.
    void studentWithoutFailedCourse() {
        // Another student is looked up first, so that the name and the empty list below show a
        // real change and not just the state at opening.
        enterNim("2501001");
        nimBox()->clear();
        enterNim("2501002");
        QCOMPARE(lastMessage(), QString("Nim ini sebenarnya tidak harus ikut remedial"));
        QCOMPARE(label("LblNamaMhs"), QString(" MA'RUF HAKIM"));
        QCOMPARE(label("LblKelas"), QString(" MI1B"));
        QCOMPARE(label("LblJurusan"), QString(" MANAJEMEN INFORMATIKA"));
        QCOMPARE(list()->count(), 0);
        // Unlike a student with failed courses, this one leaves the focus in the NIM box.
        QTRY_VERIFY(nimBox()->hasFocus());
        // A code the student has no grade for is accepted as well.
        typeCell(grid(), 0, 1, "1102");
        QCOMPARE(label("JmlKode"), QString("1"));
        click("CmdSimpan");
        QCOMPARE(registrations("2501002"), 1);
    }

    // The count stops at the first row without a code; saving stores every code.
    void countsLeadingRowsAndSavesEveryCode_data() {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("count");
        // Rows are counted from 0 here and from 1 in the names. With 0, 1 and 3 filled, the third
        // row is the first gap, so the count is 2; with only 2 filled, the very first row is a gap
        // and the count is 0.
        QTest::newRow("rows 1, 2 and 4") << QList<int>{0, 1, 3} << "2";
        QTest::newRow("row 3 only") << QList<int>{2} << "0";
        QTest::newRow("rows 1 and 2, the same code twice") << QList<int>{0, 1} << "2";
    }
    void countsLeadingRowsAndSavesEveryCode() {
        QFETCH(QList<int>, rows);
        QFETCH(QString, count);
        // The name of the data row selects the case, so renaming it without the word "twice" would
        // change the codes typed.
        const bool twice = QByteArray(QTest::currentDataTag()).contains("twice");
        enterNim("2501001");
        // Codes follow the order of typing, not the row: rows 0, 1 and 3 get 1101, 1102 and 1103.
        // Row rows[0] thus holds 1101 in each case, which the next two checks rely on.
        for (int i = 0; i < rows.size(); ++i)
            typeCell(grid(), rows[i], 1, twice ? "1101" : QString("110%1").arg(i + 1));
        QCOMPARE(cellText(grid(), rows[0], 2), QString("PENGANTAR TEKNOLOGI INFORMASI"));
        QCOMPARE(cellText(grid(), rows[0], 3), QString("3"));
        QCOMPARE(label("JmlKode"), count);
        click("CmdSimpan");
        QVERIFY(MessageBox::messages().isEmpty() ||
                lastMessage() == "Nim ini sebenarnya tidak harus ikut remedial");
        // Rows behind a gap are stored although the label left them out, and a code typed twice
        // gives two registrations instead of being merged.
        QCOMPARE(registrations("2501001"), int(rows.size()));
        QCOMPARE(scalar(*folder, "select count(*) from PesertaHer where KodeMK = '1101'").toInt(),
                 twice ? 2 : 1);

        verifyEmptyGrid();
        for (const char* name : {"LblNamaMhs", "LblKelas", "LblJurusan", "JmlKode"})
            QVERIFY2(label(name).isEmpty(), name);
        QCOMPARE(label("JmlList"), QString("0"));
        QCOMPARE(list()->count(), 0);
        QVERIFY(nimBox()->text().isEmpty());
        QTRY_VERIFY(nimBox()->hasFocus());
    }

    // A refused code stays in its row for the operator to see, but is never
    // registered: the save stores the rest and names the line left out.
    void unknownCodeStaysButIsLeftOut() {
        enterNim("2501001");
        typeCell(grid(), 0, 1, "9999");
        QCOMPARE(lastMessage(), QString("Kode Mata Kuliah Tidak Terdaftar"));
        QCOMPARE(cellText(grid(), 0, 1), QString("9999"));
        QCOMPARE(grid()->Col(), 1);
        // A refused code typed on its own does not make the counter appear.
        QVERIFY(label("JmlKode").isEmpty());
        click("CmdSimpan");
        // With no accepted code in the grid, the save ends as if nothing had been typed.
        QCOMPARE(lastMessage(), QString("Data Belum Lengkap"));
        QCOMPARE(registrations("2501001"), 0);

        typeCell(grid(), 1, 1, "1103");
        // The label counts filled leading rows, so the refused 9999 is included: it shows 2 while
        // only one code will be stored.
        QCOMPARE(label("JmlKode"), QString("2"));
        click("CmdSimpan");
        QCOMPARE(scalar(*folder, "select group_concat(KodeMK) from (select KodeMK from "
                                 "PesertaHer order by rowid) as t")
                     .toString(),
                 QString("1103"));
        // The message numbers lines from 1 as the grid does, so row 0 is No. 1.
        QCOMPARE(lastMessage(), QString("Baris berikut tidak disimpan:\r"
                                        "No. 1: kode mata kuliah 9999 tidak terdaftar"));
        QCOMPARE(cellText(grid(), 0, 1), QString()); // the grid is emptied as after any save
    }

    // The codes are registered for the student the window shows. A NIM
    // typed over after its look-up, another student's or nobody's, registers
    // no one; so does a student gone since. The codes stay for another try.
    void onlyTheStudentShownIsRegistered_data() {
        QTest::addColumn<QString>("typedOver"); // the NIM's last digit typed again
        QTest::addColumn<bool>("removed");      // the student removed meanwhile
        QTest::addColumn<QString>("told");
        const QString notLookedUp = "NIM 250100%1 belum dicari: tekan Enter di kotak NIM, lalu "
                                    "simpan lagi.";
        // The last digit of 2501001 is replaced, giving 2501002, a stored student, or 2501009,
        // which belongs to nobody. Both get the same message, because what counts is that the
        // number was not looked up.
        QTest::newRow("another student's NIM") << "2" << false << notLookedUp.arg(2);
        QTest::newRow("nobody's NIM") << "9" << false << notLookedUp.arg(9);
        QTest::newRow("the student removed") << "" << true << "Nim tidak terdaftar";
    }
    void onlyTheStudentShownIsRegistered() {
        QFETCH(QString, typedOver);
        QFETCH(bool, removed);
        QFETCH(QString, told);
        enterNim("2501001");
        typeCell(grid(), 0, 1, "1103");
        // No Enter follows, so the box holds the new number while the labels still show the
        // student looked up before.
        if (!typedOver.isEmpty()) {
            nimBox()->setFocus();
            QTest::keyClick(nimBox(), Qt::Key_Backspace);
            QTest::keyClicks(nimBox(), typedOver);
        }
        // Here the box and the labels still agree, so the save has to notice for itself that the
        // student is gone.
        if (removed)
            folder->exec("delete from Mahasiswa where NIM = '2501001'");
        click("CmdSimpan");
        QCOMPARE(lastMessage(), told);
        // Counts the whole table, so a registration under either number would show up.
        QCOMPARE(scalar(*folder, "select count(*) from PesertaHer").toInt(), 0);
        QCOMPARE(cellText(grid(), 0, 1), QString("1103"));
        QCOMPARE(label("LblNamaMhs"), QString(" ANDI SAPUTRA"));
        QTRY_VERIFY(nimBox()->hasFocus());

        // The NIM looked up again, the same codes register that student.
        if (removed)
            return;
        QTest::keyClick(nimBox(), Qt::Key_Return);
        typeCell(grid(), 0, 1, "1103");
        click("CmdSimpan");
        // 2501002 is found by the new look-up and gets the code; 2501009 still belongs to nobody,
        // so its count stays 0.
        QCOMPARE(registrations("250100" + typedOver), typedOver == "2" ? 1 : 0);
    }

    // The keyboard alone: Alt+S, Alt+B and Alt+T wherever the focus is, and
    // Escape closes the window, but not out of an open cell.
    void theKeyboardAlone_data() {
        QTest::addColumn<QString>("from"); // "box", "grid", "cell" (open), "button"
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("then"); // "saved", "emptied", "closed", "open"
        const int alt = int(Qt::AltModifier);
        const int none = int(Qt::NoModifier);
        QTest::newRow("Alt+S from the grid") << "grid" << int(Qt::Key_S) << alt << "saved";
        QTest::newRow("Alt+S from an open cell") << "cell" << int(Qt::Key_S) << alt << "saved";
        QTest::newRow("Alt+B from the NIM") << "box" << int(Qt::Key_B) << alt << "emptied";
        QTest::newRow("Alt+T from the grid") << "grid" << int(Qt::Key_T) << alt << "closed";
        QTest::newRow("Escape from the NIM") << "box" << int(Qt::Key_Escape) << none << "closed";
        QTest::newRow("Escape from the grid") << "grid" << int(Qt::Key_Escape) << none << "closed";
        QTest::newRow("Escape from a button")
            << "button" << int(Qt::Key_Escape) << none << "closed";
        QTest::newRow("Escape in an open cell") << "cell" << int(Qt::Key_Escape) << none << "open";
    }
    void theKeyboardAlone() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, then);
        enterNim("2501001");
        typeCell(grid(), 0, 1, "1103");
        // There is no branch for "grid": typeCell() has just worked there, and the focus is left
        // as it is.
        if (from == "box") {
            nimBox()->setFocus();
            QTRY_VERIFY(nimBox()->hasFocus());
        } else if (from == "button") {
            button("CmdBatal")->setFocus();
            QTRY_VERIFY(button("CmdBatal")->hasFocus());
        } else if (from == "cell") {
            // Leaves the editor open with 1101 typed but not yet confirmed, in the row below the
            // finished 1103.
            typeIntoOpenedCell(grid(), 1, 1, "1101");
        }
        // The key goes to whichever widget has the focus, as from a real keyboard, so the window
        // has to handle it from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
        // A button's letter clicks it as a click of the mouse shows, a moment later.
        QTRY_COMPARE(window->isVisible(), then != "closed");
        const QString registered = "select group_concat(KodeMK) from (select KodeMK from "
                                   "PesertaHer order by rowid) as t";
        // Alt+S from the open cell must also take the code still being typed, hence 1103,1101 in
        // the order stored. In the other cases nothing may be stored: the query then gives no
        // text, which equals an empty QString.
        QTRY_COMPARE(scalar(*folder, registered).toString(),
                     then == "saved" ? QString(from == "cell" ? "1103,1101" : "1103") : QString());
        if (then == "saved" || then == "emptied") {
            QTRY_COMPARE(cellText(grid(), 0, 1), QString());
            QCOMPARE(label("LblNamaMhs"), QString());
        }
        // Escape may not reach the window from an open cell, and the cell is still being edited
        // afterwards.
        if (then == "open")
            QVERIFY(grid()->isEditing());
    }

    // Coming back to the window leaves what was typed; only the count of
    // failed courses is shown again.
    void comingBackKeepsTheNimAndTheCodes() {
        enterNim("2501001");
        typeCell(grid(), 0, 1, "1101");
        activateFromAnotherWindow(window);
        QCOMPARE(nimBox()->text(), QString("2501001"));
        QCOMPARE(cellText(grid(), 0, 1), QString("1101"));
        QCOMPARE(label("JmlList"), QString::number(list()->count()));
        // Saving works without a new look-up, so the window still knows which student it shows.
        click("CmdSimpan");
        QCOMPARE(registrations("2501001"), 1);
    }

    // Covers two ways of being incomplete: nothing entered at all, and a student shown with a code
    // typed but the NIM box emptied. An empty box gets this message, not the one about a NIM that
    // was not looked up.
    void saveNeedsNimAndCodes() {
        click("CmdSimpan");
        QCOMPARE(lastMessage(), QString("Data Belum Lengkap"));
        QTRY_VERIFY(nimBox()->hasFocus());
        enterNim("2501001");
        typeCell(grid(), 0, 1, "1101");
        nimBox()->clear();
        click("CmdSimpan");
        QCOMPARE(lastMessage(), QString("Data Belum Lengkap"));
        QCOMPARE(registrations("2501001"), 0);
    }

    // Another window may have closed the shared connection in between.
    void savesOnAClosedConnection() {
        enterNim("2501001");
        typeCell(grid(), 0, 1, "1101");
        Module1::Conn->Close();
        // Cleared so that the count of 0 below speaks for the save alone: it has to open the
        // connection again without a word to the clerk.
        MessageBox::clearMessages();
        click("CmdSimpan");
        QCOMPARE(MessageBox::messages().size(), 0);
        QCOMPARE(registrations("2501001"), 1);
    }

    // A save the engine refuses stores nothing and keeps the rows for another try.
    void refusedSaveKeepsTheRows() {
        enterNim("2501001");
        typeCell(grid(), 0, 1, "1101");
        typeCell(grid(), 1, 1, "1103");
        // Only the second code is refused, at a point where 1101 may already have been inserted.
        // The 0 registrations below show that the first row does not stay behind on its own.
        folder->failOn("PesertaHer", "insert", "ditolak", "new.KodeMK = '1103'");
        MessageBox::clearMessages();
        click("CmdSimpan");
        QCOMPARE(MessageBox::messages().size(), 1);
        QVERIFY(lastMessage().contains("ditolak"));
        QCOMPARE(registrations("2501001"), 0);
        QCOMPARE(cellText(grid(), 0, 1), QString("1101"));
        QCOMPARE(cellText(grid(), 1, 1), QString("1103"));
        QCOMPARE(nimBox()->text(), QString("2501001"));
        QCOMPARE(label("JmlKode"), QString("2"));

        folder->stopFailing();
        // Saved again without retyping anything: both kept rows go in, which gives 2.
        click("CmdSimpan");
        QCOMPARE(registrations("2501001"), 2);
    }

    void batalEmptiesTheWindow() {
        enterNim("2501001");
        typeCell(grid(), 0, 1, "1101");
        // CmdBatal throws away the codes and the student shown without storing anything; the
        // window itself stays open until CmdTutup.
        click("CmdBatal");
        verifyEmptyGrid();
        QVERIFY(label("LblNamaMhs").isEmpty());
        QVERIFY(label("JmlKode").isEmpty());
        QCOMPARE(list()->count(), 0);
        QTRY_VERIFY(nimBox()->hasFocus());
        QCOMPARE(registrations("2501001"), 0);
        click("CmdTutup");
        QTRY_VERIFY(!window->isVisible());
    }

    // A working table that cannot be emptied after a save (the database
    // gone at that moment) is emptied before the next student: the saved
    // student's codes are never registered for anyone again. The clerk is
    // told that the registration is stored, never that nothing was.
    void savedCodesLeftInTheTableGoBeforeTheNextStudent_data() {
        QTest::addColumn<bool>("linkLost");
        QTest::newRow("emptying refused") << false;
        QTest::newRow("link lost while emptying") << true;
    }
    void savedCodesLeftInTheTableGoBeforeTheNextStudent() {
        QFETCH(bool, linkLost);
        // cutLinkOn() relies on PostgreSQL functions and a server session, so this row is skipped
        // where the tests do not run on a server.
        if (linkLost && !TestFolder::onServer())
            QSKIP("a link that can be lost is the server's");
        enterNim("2501001");
        typeCell(grid(), 0, 1, "1101");
        // Both ways hit the delete on TRDaftarher and leave PesertaHer alone, so the registration
        // itself succeeds and only the emptying after it fails.
        if (linkLost)
            cutLinkOn(*folder, "TRDaftarher", "delete");
        else
            folder->failOn("TRDaftarher", "delete", "ditolak");
        click("CmdSimpan");
        QCOMPARE(registrations("2501001"), 1);
        QVERIFY2(lastMessage().contains("Pendaftaran her telah tersimpan."),
                 qPrintable(lastMessage()));
        QVERIFY2(!lastMessage().contains("tidak ada yang disimpan", Qt::CaseInsensitive),
                 qPrintable(lastMessage()));
        // The refusal text appears only when the delete is refused; a lost link brings a message
        // of its own, whose wording is not checked.
        QVERIFY(linkLost || lastMessage().contains("ditolak"));
        // The NIM box is emptied in spite of the failure, so pressing save again does not register
        // the same student twice.
        QCOMPARE(nimBox()->text(), QString());
        // Must come before the next look-up, since that is when the leftover rows are deleted;
        // with the trigger or the refusal still in place it would fail again.
        if (linkLost)
            keepLinkOn(*folder, "TRDaftarher");
        else
            folder->stopFailing();
        MessageBox::clearMessages();
        enterNim("2501002");
        verifyEmptyGrid();
        // A different code from the 1101 left behind, so a leftover row would show up as a second
        // entry in the list compared below.
        typeCell(grid(), 0, 1, "1102");
        click("CmdSimpan");
        QCOMPARE(column(*folder, "select KodeMK from PesertaHer where Nim = '2501002'"),
                 QStringList{"1102"});
        QCOMPARE(registrations("2501001"), 1);
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the private slots. The moc
// file is included after it because a class with Q_OBJECT is defined in this .cpp and not in a
// header.
QTEST_MAIN(TestDaftarHer)
#include "test_daftarher.moc"
