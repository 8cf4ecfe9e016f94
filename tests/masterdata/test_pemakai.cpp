/*
 * Drives the Pemakai window by mouse and keyboard as a clerk would, then reads the Kasir table
 * with SQL to see what was stored. Before a test function or data row runs, init builds a fresh
 * folder with the user KS001 and opens the window on it; cleanup closes it again. Message boxes
 * are recorded, so the tests compare their texts and set the answer to a question in advance. The
 * cases cover adding a user, a code of the wrong length, what the password box does to the stored
 * hash on editing, and deleting after a question.
 */
#include "data/Connection.h"
#include "data/Password.h"
#include "data/Recordset.h"
#include "masterdata/Pemakai.h"
#include "support/TestFolder.h"
#include "support/WindowTest.h"
#include "toolkit/MessageBox.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

using tovarin::data::Connection;
using tovarin::data::Recordset;
using tovarin::data::verifyPassword;
using tovarin::test::TestFolder;
using tovarin::ui::MessageBox;

// What is done in the password box in edit mode: nothing, typing, Backspace
// (the stand-in is emptied) or Escape.
enum class PasswordKeys { None, Type, Backspace, Escape };
// Lets the enum travel in a QVariant, which addColumn and QFETCH need; it has to stand at
// namespace scope, outside the test class.
Q_DECLARE_METATYPE(PasswordKeys)

class TestPemakai : public tovarin::test::WindowTest {
    Q_OBJECT

    // The Kasir rows of a code: name and stored password, or nothing.
    QStringList stored(const QString& code) const {
        // A connection of its own, so the result is what the database holds and not what the
        // window still shows.
        Connection c;
        c.Open(folder->connectionString());
        Recordset rs;
        rs.Open("select * from Kasir where KodeKsr = ?", c, {code});
        QStringList row;
        // Two entries are added per row found, so a size of 2 also proves that the code was not
        // stored twice.
        for (; !rs.Eof(); rs.MoveNext())
            row << rs.Text("NamaKsr") << rs.Text("PasswordKsr");
        return row;
    }
    // A failed QVERIFY here returns from this helper alone: the test is marked as failed, but the
    // calling function runs on.
    void verifyIdle() const {
        verifyButtonsAtRest({"CmdInput", "CmdEdit", "CmdHapus", "CmdTutup"});
        for (const char* t : {"Text1", "Text2", "Text3"}) {
            QVERIFY2(!box(t)->isEnabled(), t);
            QVERIFY2(box(t)->text().isEmpty(), t);
        }
    }

private slots:
    void initTestCase() { MessageBox::setRecording(true); }

    void init() {
        folder = std::make_unique<TestFolder>();
        folder->exec("insert into Kasir (KodeKsr, NamaKsr, PasswordKsr) values (?, ?, ?)",
                     {"KS001", "SITI", tovarin::data::hashPassword("LAMA")});
        // The recorded messages outlive a test; without this, comparing the whole list or reading
        // entry 0 would meet those of an earlier one.
        MessageBox::clearMessages();
        showWindow(new Pemakai);
    }

    // QtTest calls this after a failed check too, so a window left in the middle of an edit does
    // not reach the next test.
    void cleanup() { closeWindow(); }

    void inputStoresAHashOfThePassword() {
        QCOMPARE(window->windowTitle(), QString("Data Pemakai Aplikasi"));
        verifyIdle();
        QTest::mouseClick(button("CmdInput"), Qt::LeftButton);
        QTRY_VERIFY(box("Text1")->hasFocus());
        // Typed in small letters on purpose: the row is looked up as KS002 and holds BUDI, so the
        // boxes must turn the text into capitals.
        enter("Text1", "ks002");
        QTRY_VERIFY(box("Text2")->hasFocus());
        enter("Text2", "budi");
        QTest::keyClicks(box("Text3"), "rahasia");
        // Seven letters typed, seven X shown; displayText is what the user sees, while text()
        // would give the real content.
        QCOMPARE(box("Text3")->displayText(), QString("XXXXXXX"));
        QTest::mouseClick(button("CmdInput"), Qt::LeftButton);
        QVERIFY(messages().isEmpty());
        const QStringList row = stored("KS002");
        QCOMPARE(row.size(), 2);
        QCOMPARE(row[0], QString("BUDI"));
        QVERIFY(!row[1].contains("RAHASIA", Qt::CaseInsensitive));
        // The password box capitalises as well, so the hash answers to RAHASIA, not to the typed
        // "rahasia".
        QVERIFY(verifyPassword(row[1], "RAHASIA"));
        verifyIdle();
    }

    // Every step of Enter in the code box runs: the length is refused, and the
    // input look-up still moves on to the name.
    void shortCodeIsAnsweredAndStillLookedUp() {
        QTest::mouseClick(button("CmdInput"), Qt::LeftButton);
        enter("Text1", "ks1");
        QCOMPARE(messages(), QStringList({"Kode Harus 5 Digit"}));
        QTRY_VERIFY(box("Text2")->hasFocus());
        QCOMPARE(box("Text1")->text(), QString("KS1"));
    }

    // A found user shows a masked stand-in; what saving does with it.
    void passwordInEditMode_data() {
        // What is done in the password box, and the text typed.
        QTest::addColumn<PasswordKeys>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Afterwards: the stored name, the stored password, whether the
        // stored hash is the one before, whether the screen is back at rest.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("sameHash");
        QTest::addColumn<bool>("saved");
        QTest::newRow("stand-in untouched") << PasswordKeys::None << ""
                                            << ""
                                            << "SITI AMINAH"
                                            << "LAMA" << true << true;
        QTest::newRow("typed password replaces it") << PasswordKeys::Type << "baru"
                                                    << ""
                                                    << "SITI AMINAH"
                                                    << "BARU" << false << true;
        // The refusal covers the whole record: " AMINAH" was typed into the name box before
        // saving, yet the stored name stays SITI.
        QTest::newRow("emptied box") << PasswordKeys::Backspace << ""
                                     << "Masih Ada Data Yang Kosong"
                                     << "SITI"
                                     << "LAMA" << true << false;
        QTest::newRow("escape types nothing") << PasswordKeys::Escape << ""
                                              << ""
                                              << "SITI AMINAH"
                                              << "LAMA" << true << true;
    }
    void passwordInEditMode() {
        QFETCH(PasswordKeys, keys);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, sameHash);
        QFETCH(bool, saved);
        // Taken before the window is touched. verifyPassword would also accept a new hash of LAMA;
        // comparing the strings shows that the old one was kept.
        const QString hashBefore = stored("KS001").value(1);
        QTest::mouseClick(button("CmdEdit"), Qt::LeftButton);
        QTRY_VERIFY(box("Text1")->hasFocus());
        enter("Text1", "ks001");
        QCOMPARE(box("Text2")->text(), QString("SITI"));
        QVERIFY(!box("Text1")->isEnabled());
        QTRY_VERIFY(box("Text2")->hasFocus());
        QVERIFY(!box("Text3")->text().isEmpty());
        QVERIFY(!box("Text3")->text().contains("LAMA"));
        QVERIFY(!box("Text3")->text().startsWith("$argon2"));
        QCOMPARE(box("Text3")->displayText(), QString(box("Text3")->text().size(), 'X'));

        // The keys are added behind the name already loaded: SITI becomes SITI AMINAH.
        QTest::keyClicks(box("Text2"), " AMINAH");
        switch (keys) {
        case PasswordKeys::None:
            break;
        case PasswordKeys::Type:
            QTest::keyClicks(box("Text3"), typed);
            QCOMPARE(box("Text3")->text(), typed.toUpper());
            break;
        case PasswordKeys::Backspace:
            box("Text3")->setFocus();
            QTest::keyClick(box("Text3"), Qt::Key_Backspace);
            QCOMPARE(box("Text3")->text(), QString());
            break;
        case PasswordKeys::Escape:
            QTest::keyClick(box("Text3"), Qt::Key_Escape);
            break;
        }
        // The button that began the edit now saves; it reads "&Simpan" in between, which is how a
        // refused save is recognised below.
        QTest::mouseClick(button("CmdEdit"), Qt::LeftButton);
        QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});
        const QStringList row = stored("KS001");
        QCOMPARE(row[0], name);
        QVERIFY(verifyPassword(row[1], password));
        if (sameHash)
            QCOMPARE(row[1], hashBefore);
        if (saved)
            verifyIdle();
        else
            QCOMPARE(button("CmdEdit")->text(), QString("&Simpan"));
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteAsksFirst() {
        QFETCH(bool, yes);
        QTest::mouseClick(button("CmdHapus"), Qt::LeftButton);
        QVERIFY(!button("CmdInput")->isEnabled());
        QCOMPARE(button("CmdTutup")->text(), QString("&Batal"));
        // Must come before the code is entered, because Enter in the code box raises the question
        // at once.
        MessageBox::setNextAnswer(yes ? MessageBox::Answer::Yes : MessageBox::Answer::No);
        enter("Text1", "ks001");
        QCOMPARE(messages(), QStringList({"Yakin akan dihapus"}));
        QCOMPARE(MessageBox::messages()[0].buttons, MessageBox::Buttons::YesNo);
        // One comparison serves both rows: after Yes no record may be left, after No it must still
        // be there.
        QCOMPARE(stored("KS001").isEmpty(), yes);
        verifyIdle();
        if (!yes)
            QTRY_VERIFY(button("CmdHapus")->hasFocus());
    }
};

QTEST_MAIN(TestPemakai)
#include "test_pemakai.moc"
