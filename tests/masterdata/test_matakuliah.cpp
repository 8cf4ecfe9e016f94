/*
 * Drives the course window through key presses, mouse clicks and grid edits, then compares the
 * boxes, the grid and the recorded messages with the rows in the database. Each test starts from a
 * new folder with one course and a newly opened window. Command1, Command2 and Command3 start
 * input, edit and delete; in the first two modes the same button then saves, while delete acts as
 * soon as a code is entered. Command4 leaves a mode, or closes the window when none is active.
 */
#include "data/Connection.h"
#include "data/Recordset.h"
#include "masterdata/MataKuliah.h"
#include "support/Rows.h"
#include "support/TestFolder.h"
#include "support/WindowTest.h"
#include "support/Windows.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

using tovarin::test::TestFolder;
using tovarin::ui::MessageBox;

class TestMataKuliah : public tovarin::test::WindowTest {
    Q_OBJECT

    // Typed one character at a time, letters beyond ASCII included.
    static void type(QWidget* w, const QString& text) {
        // The character travels as the event's text, so letters such as é need no key code of
        // their own. Only '\b' becomes a real Backspace, which lets one string erase and type:
        // "\b2" turns 3 into 2.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, c == '\b' ? Qt::Key_Backspace : Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
    }
    // Nothing is cleared first, so the text adds to what the box holds: "231" and then "5" make
    // 2315. Return then triggers the box's own check and moves the focus on.
    void enter(QLineEdit* b, const QString& text) {
        type(b, text);
        QTest::keyClick(b, Qt::Key_Return);
    }
    // Writes straight to the database, past the window and its checks.
    void addCourse(const QString& code, const QString& name, int sks, const QString& smt) {
        folder->exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values (?, ?, ?, ?)",
                     {code, name, sks, smt});
    }
    // The stored rows, "code|name|sks|smt", in code order.
    QStringList stored() const {
        return tovarin::test::rows(
            *folder, "select KodeMK, NamaMK, SKS, SMT from MataKuliah order by KodeMK");
    }
    void open() {
        auto* w = new MataKuliah;
        // Closing must also destroy the window, since cancelInEveryMode waits for the window
        // pointer to become null.
        w->setAttribute(Qt::WA_DeleteOnClose);
        showWindow(w);
    }
    // The state between two actions: buttons at rest, all four boxes empty and locked. A failed
    // check returns from this helper only; the calling test is marked as failed but runs on.
    void expectIdle() {
        verifyButtonsAtRest();
        for (const char* b : {"Text1", "Text2", "Text3", "Text4"}) {
            QVERIFY(!box(b)->isEnabled());
            QCOMPARE(box(b)->text(), QString());
        }
    }

private slots:
    // Set once for the whole class; init empties the recorded list before each test.
    void initTestCase() { MessageBox::setRecording(true); }

    // The order matters: addCourse needs the folder, and the course must be stored before the
    // window opens so that the grid shows one row from the start. Old messages are cleared because
    // tests check that the list is empty or holds exactly one.
    void init() {
        folder = std::make_unique<TestFolder>();
        addCourse("1101", "PENGANTAR TEKNOLOGI INFORMASI", 3, "1");
        MessageBox::clearMessages();
        open();
    }

    // Closes the window before the next init replaces the folder it works on. After
    // cancelInEveryMode the window is already gone when this runs.
    void cleanup() { closeWindow(); }

    void inputProposesTheSemesterAndSaves() {
        QCOMPARE(window->windowTitle(), QString("Data Mata Kuliah"));
        expectIdle();
        QCOMPARE(grid()->model()->rowCount(), 1);
        QTest::mouseClick(button("Command1"), Qt::LeftButton);
        QCOMPARE(button("Command1")->text(), QString("&Simpan"));
        QVERIFY(!button("Command2")->isEnabled());
        QVERIFY(!button("Command3")->isEnabled());
        QCOMPARE(button("Command4")->text(), QString("&Batal"));
        // Focus changes may need the event loop, so they are waited for rather than checked once.
        QTRY_VERIFY(box("Text1")->hasFocus());

        enter(box("Text1"), "231");
        QVERIFY(box("Text1")->hasFocus()); // three digits: Enter does nothing
        // The fourth digit completes the code 2315, and the semester proposed is 3, equal to the
        // code's second digit.
        enter(box("Text1"), "5");
        QCOMPARE(box("Text4")->text(), QString("3"));
        QTRY_VERIFY(box("Text2")->hasFocus());
        // The apostrophe must reach the table unchanged rather than end an SQL text, and é must be
        // upper-cased like the plain letters.
        enter(box("Text2"), "sistem d'informasi ékonomi");
        QCOMPARE(box("Text2")->text(), QString("SISTEM D'INFORMASI ÉKONOMI"));
        QTRY_VERIFY(box("Text3")->hasFocus());
        enter(box("Text3"), "2");
        QTRY_VERIFY(box("Text4")->hasFocus());
        // Without the Backspace the proposed 3 would stay and the box would hold 34.
        QTest::keyClick(box("Text4"), Qt::Key_Backspace);
        enter(box("Text4"), "4"); // the proposal can be changed
        QTRY_VERIFY(button("Command1")->hasFocus());
        QTest::keyClick(button("Command1"), Qt::Key_Return);

        QVERIFY(MessageBox::messages().isEmpty());
        QCOMPARE(stored(), (QStringList{"1101|PENGANTAR TEKNOLOGI INFORMASI|3|1",
                                        "2315|SISTEM D'INFORMASI ÉKONOMI|2|4"}));
        QCOMPARE(grid()->model()->rowCount(), 2);
        expectIdle();
    }

    // The semester is filled in from the code, so only the credits in Text3 are missing. The
    // refusal keeps input mode and the typed text, so the entry can be completed.
    void incompleteInputIsNotSaved() {
        QTest::mouseClick(button("Command1"), Qt::LeftButton);
        enter(box("Text1"), "2315");
        QTest::keyClicks(box("Text2"), "AUDITING");
        QTest::mouseClick(button("Command1"), Qt::LeftButton);
        QCOMPARE(lastMessage(), QString("Data Belum Lengkap...!"));
        QCOMPARE(button("Command1")->text(), QString("&Simpan"));
        QCOMPARE(box("Text2")->text(), QString("AUDITING"));
        QCOMPARE(stored().size(), 1);
    }

    // A code already in use is reported on Enter in Text1, before anything else is typed. The
    // boxes are emptied but input mode stays on, ready for another code.
    void storedCodeInInputMode() {
        QTest::mouseClick(button("Command1"), Qt::LeftButton);
        enter(box("Text1"), "1101");
        QCOMPARE(lastMessage(), QString("Kode MataKuliah Sudah Terdaftar"));
        QCOMPARE(MessageBox::messages().last().title, QString("Tovarin"));
        for (const char* b : {"Text1", "Text2", "Text3", "Text4"})
            QCOMPARE(box(b)->text(), QString());
        QTRY_VERIFY(box("Text1")->hasFocus());
        QCOMPARE(button("Command1")->text(), QString("&Simpan"));
    }

    void editChangesTheLookedUpCourse() {
        addCourse("1102", "ALGORITMA", 3, "1");
        QTest::mouseClick(button("Command2"), Qt::LeftButton);
        QVERIFY(!button("Command1")->isEnabled());
        QCOMPARE(button("Command2")->text(), QString("&Simpan"));
        // Before the look-up the boxes are open, and saving changes whatever
        // row has the code: none here.
        QVERIFY(box("Text2")->isEnabled());
        QTest::keyClicks(box("Text1"), "9999");
        QTest::keyClicks(box("Text2"), "X");
        QTest::keyClicks(box("Text3"), "1");
        QTest::keyClicks(box("Text4"), "1");
        // The update matches no row, so both courses stay as they were, yet the window returns to
        // rest as after a real save.
        QTest::mouseClick(button("Command2"), Qt::LeftButton);
        QCOMPARE(stored(),
                 (QStringList{"1101|PENGANTAR TEKNOLOGI INFORMASI|3|1", "1102|ALGORITMA|3|1"}));
        expectIdle();

        QTest::mouseClick(button("Command2"), Qt::LeftButton);
        enter(box("Text1"), "1103");
        QCOMPARE(lastMessage(), QString("Kode MataKuliah Tidak Terdaftar"));
        // An unknown code stays in the box, unlike a duplicate in input mode, so replacing its
        // last digit turns 1103 into 1102.
        QTest::keyClick(box("Text1"), Qt::Key_Backspace);
        enter(box("Text1"), "2");
        // Once the course is found its code is locked, so the save cannot land on another row.
        QVERIFY(!box("Text1")->isEnabled());
        QCOMPARE(box("Text2")->text(), QString("ALGORITMA"));
        QCOMPARE(box("Text3")->text(), QString("3"));
        QTRY_VERIFY(box("Text2")->hasFocus());
        enter(box("Text2"), " II");
        // The boxes now hold the stored values, so Backspace is needed to turn 3 into 2 here and 1
        // into 2 in the next box; the name above was simply extended.
        enter(box("Text3"), "\b2");
        enter(box("Text4"), "\b2");
        QTRY_VERIFY(button("Command2")->hasFocus());
        QTest::keyClick(button("Command2"), Qt::Key_Return);
        QCOMPARE(stored(),
                 (QStringList{"1101|PENGANTAR TEKNOLOGI INFORMASI|3|1", "1102|ALGORITMA II|2|2"}));
        QCOMPARE(grid()->model()->index(1, 1).data().toString(), QString("ALGORITMA II"));
        expectIdle();
    }

    // Each box is tried both ways because a filter on key presses alone would let pasted letters
    // through.
    void digitBoxesRefuseLetters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("paste");
        for (const char* name : {"Text1", "Text3", "Text4"}) {
            QTest::addRow("%s typed", name) << QString(name) << false;
            QTest::addRow("%s pasted", name) << QString(name) << true;
        }
    }
    void digitBoxesRefuseLetters() {
        QFETCH(QString, name);
        QFETCH(bool, paste);
        QTest::mouseClick(button("Command1"), Qt::LeftButton);
        // The temporary byte array lives until the end of this statement, long enough for box to
        // look the name up.
        QLineEdit* b = box(name.toLatin1().constData());
        b->setFocus();
        if (paste) {
            QGuiApplication::clipboard()->setText("a7b");
            QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(b, "a7b");
        }
        QVERIFY2(!b->text().contains(QRegularExpression("[^0-9]")), qPrintable(b->text()));
        // Typing must drop the letters and keep the 7. A paste may be refused as a whole, so there
        // an empty box is accepted too.
        QVERIFY(b->text().contains('7') || paste);
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteAsksFirst() {
        QFETCH(bool, yes);
        QTest::mouseClick(button("Command3"), Qt::LeftButton);
        QVERIFY(!button("Command1")->isEnabled());
        QVERIFY(!button("Command2")->isEnabled());
        QCOMPARE(button("Command4")->text(), QString("&Batal"));
        QVERIFY(!box("Text2")->isEnabled());
        QTRY_VERIFY(box("Text1")->hasFocus());
        // The answer must be set before Enter is pressed, because the question is asked and
        // answered while enter is still running.
        MessageBox::setNextAnswer(yes ? MessageBox::Answer::Yes : MessageBox::Answer::No);
        enter(box("Text1"), "1101");
        QCOMPARE(MessageBox::messages().size(), 1);
        QCOMPARE(lastMessage(), QString("Yakin data akan di hapus"));
        QCOMPARE(MessageBox::messages().last().title, QString("Konfirmasi"));
        QCOMPARE(MessageBox::messages().last().buttons, MessageBox::Buttons::YesNo);
        QCOMPARE(stored().size(), yes ? 0 : 1);
        QCOMPARE(grid()->model()->rowCount(), yes ? 0 : 1);
        // Either answer ends delete mode; No does not go back to the code box.
        expectIdle();
    }

    // A name changed in the grid is stored, also when a course is saved or
    // looked up next.
    void gridEditSurvivesTheNextSave_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("input") << "Command1";
        QTest::newRow("edit") << "Command2";
    }
    void gridEditSurvivesTheNextSave() {
        QFETCH(QString, command);
        addCourse("1102", "ALGORITMA", 3, "1");
        tovarin::test::editCell(grid(), 0, 1, "PTI");

        QTest::mouseClick(button(command.toLatin1().constData()), Qt::LeftButton);
        // The edit case looks up 1102, not the 1101 changed in the grid, so the new name PTI has
        // to be stored on its own and not through the boxes.
        enter(box("Text1"), command == "Command1" ? "2101" : "1102");
        box("Text2")->setText("AKUNTANSI");
        box("Text3")->setText("2");
        box("Text4")->setText("1");
        QTest::mouseClick(button(command.toLatin1().constData()), Qt::LeftButton);
        QVERIFY2(MessageBox::messages().isEmpty(), qPrintable(lastMessage()));
        QCOMPARE(stored().first(), QString("1101|PTI|3|1"));
        // Input adds a third course to the two stored ones; edit only changes one of them.
        QCOMPARE(stored().size(), command == "Command1" ? 3 : 2);
    }

    // A saved course is saved once: when the grid cannot be shown again after
    // the insert, the error is shown and the window still leaves input mode.
    void savedCourseIsNotOfferedForSavingAgain() {
        // Only updates fail. The insert of 2101 therefore succeeds, and the error comes from
        // writing the changed grid cell when the grid is shown again.
        folder->failOn("MataKuliah", "update", "ditolak");
        tovarin::test::editCell(grid(), 0, 1, " I", tovarin::test::CellText::Append);

        QTest::mouseClick(button("Command1"), Qt::LeftButton);
        box("Text1")->setText("2101");
        box("Text2")->setText("AKUNTANSI");
        box("Text3")->setText("2");
        box("Text4")->setText("1");
        QTest::mouseClick(button("Command1"), Qt::LeftButton);
        QVERIFY(lastMessage().contains("ditolak"));
        // The new course is stored once and the rejected " I" is missing from the first name.
        // Being back at rest, a further click on Command1 would start a new input instead of
        // inserting 2101 again.
        QCOMPARE(stored(),
                 (QStringList{"1101|PENGANTAR TEKNOLOGI INFORMASI|3|1", "2101|AKUNTANSI|2|1"}));
        expectIdle();
    }

    void cancelInEveryMode_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("input") << "Command1";
        QTest::newRow("edit") << "Command2";
        QTest::newRow("delete") << "Command3";
    }
    void cancelInEveryMode() {
        QFETCH(QString, command);
        QTest::mouseClick(button(command.toLatin1().constData()), Qt::LeftButton);
        // Typed without Enter, so no look-up, duplicate message or delete question comes before
        // the cancel.
        QTest::keyClicks(box("Text1"), "1101");
        QTest::mouseClick(button("Command4"), Qt::LeftButton);
        expectIdle();
        QVERIFY(window->isVisible());
        // The same button now closes the window, as no mode is active. Destruction may follow
        // later, hence the wait below.
        QTest::mouseClick(button("Command4"), Qt::LeftButton);
        QTRY_VERIFY(!window);
    }

    // A statement the engine rejects is shown; the table stays as it was.
    void engineErrorLeavesTheTable_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("event");
        QTest::newRow("insert") << "Command1"
                                << "insert";
        QTest::newRow("update") << "Command2"
                                << "update";
        QTest::newRow("delete") << "Command3"
                                << "delete";
    }
    void engineErrorLeavesTheTable() {
        QFETCH(QString, command);
        QFETCH(QString, event);
        folder->failOn("MataKuliah", event, "ditolak");
        QTest::mouseClick(button(command.toLatin1().constData()), Qt::LeftButton);
        // An insert needs a free code to get as far as the engine, while update and delete need a
        // stored one. For delete this Enter already runs the statement, so the boxes and the
        // second click are left out.
        enter(box("Text1"), event == "insert" ? "1201" : "1101");
        if (event != "delete") {
            box("Text2")->setText("BARU");
            box("Text3")->setText("2");
            box("Text4")->setText("2");
            QTest::mouseClick(button(command.toLatin1().constData()), Qt::LeftButton);
        }
        QVERIFY(lastMessage().contains("ditolak"));
        QCOMPARE(stored(), QStringList{"1101|PENGANTAR TEKNOLOGI INFORMASI|3|1"});
        // The grid must show the old row as well: a rejected change may not linger on screen.
        QCOMPARE(grid()->model()->rowCount(), 1);
        QCOMPARE(grid()->model()->index(0, 1).data().toString(),
                 QString("PENGANTAR TEKNOLOGI INFORMASI"));
    }
};

// Widgets, focus and the clipboard need a full QApplication, which this main creates.
QTEST_MAIN(TestMataKuliah)
#include "test_matakuliah.moc"
